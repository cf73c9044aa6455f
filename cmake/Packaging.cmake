# What `cmake --install` puts where, and the Debian package CPack builds from it.

set(KESTRELAN_APP_ID io.github.kestrelan.Kestrelan)
set(DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)

# The 48 px bitmap is drawn from the SVG at build time, so the two never disagree.
add_executable(makeAppIcon ${PROJECT_SOURCE_DIR}/resources/makeAppIcon.cpp)
target_link_libraries(makeAppIcon PRIVATE Qt6::Gui Qt6::Svg)
set(APPICON_PNG ${CMAKE_BINARY_DIR}/kestrelan-48.png)
add_custom_command(OUTPUT ${APPICON_PNG}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:makeAppIcon> ${DESKTOP_DIR}/kestrelan.svg 48 ${APPICON_PNG}
  DEPENDS makeAppIcon ${DESKTOP_DIR}/kestrelan.svg
  COMMENT "Drawing the 48 px program icon")
add_custom_target(appicon ALL DEPENDS ${APPICON_PNG})

install(TARGETS kestrelan kestrelan-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DESKTOP_DIR}/${KESTRELAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DESKTOP_DIR}/${KESTRELAN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${DESKTOP_DIR}/kestrelan.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${APPICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME kestrelan.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrelan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kestrelan developers <kestrelan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MAME front-end with a Japanese interface")
set(CPACK_PACKAGE_DESCRIPTION "Kestrelan keeps a catalogue of the machines MAME supports, shows it as a list\n to search, filter and sort by Japanese and English titles, and starts MAME\n on the game picked. kestrelan-tool does the same from scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries come from dpkg-shlibdeps; what it cannot see (fonts the interface
# names, the SVG image plugin for the icon, Qt's Japanese texts) is listed by hand,
# and so are the archive library the picture archives are read with and the two
# libraries loaded when first needed (SDL for the joystick, libswscale for screenshots).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libarchive13, libsdl2-2.0-0, libswscale6, fonts-noto-cjk, fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mame")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xterm")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
