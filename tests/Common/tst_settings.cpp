/*
 * Tests the settings file and the favorites list. SaveSettings writes the Settings fields and each
 * machine's ROM and sample flags as text lines in five labelled sections. lines gives the same
 * text without a file, so whole files can be compared. LoadSettings and parse read the text back,
 * holding per-machine flags in romTemp and sampleTemp until applyStoredFlags copies them into a
 * catalogue and empties both. LoadSettingsHead reads everything but those flags, bad values throw
 * TextFile::ReadError, and Favorites reads back at most 128 lines.
 */
#include "Common/Favorites.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "TestUtil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace SettingsFile;

namespace {

// parse sets only what the lines name, so every other field keeps the default of a new Settings.
Settings parsed(const QStringList &lines)
{
    Settings s;
    parse(lines, s);
    return s;
}

// Interface keys are read only after this label.
QStringList withInterface(const QStringList &interfaceLines)
{
    return QStringList{"### interface ###"} + interfaceLines;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void writeThenReadRestoresEveryValue()
    {
        // Nearly every field is set away from its default, including negative numbers, spaces and
        // Japanese text, so a field lost on writing or reading shows in the comparison.
        Settings s;
        s.profiles = {{"MAME 0.251 (Debian)", "/usr/games/mame", "/home/u/mame", "-window -nomax", false},
                      {"Second", "C:/mame/mame.exe", "", "", true}};
        s.profileNo = 1;
        s.romPaths = {"roms", "/mnt/roms two"};
        s.swPaths = {"sw"};
        s.samplePath = "smp"; s.cfgDirectory = "c"; s.nvramDirectory = "n"; s.inputDirectory = "i";
        s.statusDirectory = "st"; s.snapshotDirectory = "sn"; s.datDirectory = "d d"; s.langDirectory = "l";
        s.lastPath = "/tmp/x"; s.lastExePath = "/usr/games"; s.versionIniDirectory = "f";
        s.defaultGame = "pacman"; s.searchWord = QStringLiteral("パック マン"); s.searchMode = 3; s.searchEtc = 15;
        s.searchYear = "198?"; s.searchMaker = "Namco"; s.searchCpu = "Z80"; s.searchSound = "AY-3-8910";
        s.searchVersion = "0.37b5";
        s.sortKeys = {-4, 1, 2, 3, 5, 6};
        s.windowX = -5; s.windowY = 7; s.windowWidth = 900; s.windowHeight = 700; s.windowState = 1;
        s.editVisible = true; s.editHeight = 300; s.infoPanel = false; s.infoVisible = false; s.searchBar = true;
        s.searchBarWidth = 200; s.hideMechanical = true; s.hideGambling = true; s.hideMess = true; s.listTree = true;
        s.joystickInInterface = false; s.usePov = true; s.joyRepeat = 30; s.keepAspect = false; s.shotFilter = 5;
        s.subpaneWidth = 400; s.shotHeight = 300; s.englishDesc = true;
        s.listFont = {1, 255, 11, true, false, true, false, QStringLiteral("ＭＳ ゴシック")};
        s.historyFont = {1, -16777208, 10, false, true, false, true, "Noto Sans"};
        s.columnWidths = {1, 2, 3, 4, 5, 6}; s.columnOrder = {5, 4, 3, 2, 1, 0};
        s.slColumnWidths = {1, 2, 3, 4, 5, 6, 7}; s.slColumnOrder = {6, 5, 4, 3, 2, 1, 0};
        s.etagMame32j = "\"abc\""; s.etagVersion = "v"; s.etagMameinfo = "m"; s.etagHistory = "h"; s.etagMessflt = "f";
        s.userAltExe = true;
        s.cvVisible = false; s.cvTop = 1; s.cvLeft = 2; s.cvWidth = 3; s.cvHeight = 4; s.cvP2 = true;
        s.cvAutoResize = true; s.cvZenToHan = true; s.cvAlwaysOnTop = false; s.cvIndex = 3;
        s.swVisible = true; s.swTop = 10; s.swLeft = 20; s.swWidth = 30; s.swHeight = 40; s.swAlwaysOnTop = false;
        s.swColumnWidths = {5, 4, 3, 2, 1}; s.swColumnOrder = {1, 0, 2, 3, 4}; s.swColumnSort = -3;
        s.swSearch = "mario"; s.swHistory = {"nes", "snes"};

        // galaga and puckman are found as ROMs; pacman has a SampleOf and its sample found, but no
        // ROM.
        Catalogue c = TestUtil::catalogueOf({"galaga", "pacman", "puckman"});
        c[0].ROM = true;
        c[1].SampleOf = "pacman";
        c[1].Sample = true;
        c[2].ROM = true;

        QTemporaryDir tmp;
        QVERIFY(SaveSettings(tmp.path(), s, c));
        const QByteArray bytes = TestUtil::readFile(tmp.filePath("kestrelan.ini"));
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF### profiles and directories ###\r\n\r\nprofile MAME 0.251 (Debian)\t"));
        // Flags are written as -1 for true and 0 for false. Every record gets an r* line, and only
        // pacman, the one with a SampleOf, also gets an s* line, right after its r* line.
        QVERIFY(bytes.contains("\r\n\r\n### game variables ###\r\n\r\nr*galaga -1\r\nr*pacman 0\r\ns*pacman -1\r\nr*puckman -1\r\n"));

        Settings r;
        QVERIFY(LoadSettings(tmp.path(), r));
        // The three ROM flags and one sample flag wait in r until applyStoredFlags moves them into
        // d.
        QCOMPARE(r.romTemp.size(), size_t(3));
        QCOMPARE(r.sampleTemp.size(), size_t(1));
        Catalogue d = TestUtil::catalogueOf({"galaga", "pacman", "puckman"});
        applyStoredFlags(d, r.romTemp, r.sampleTemp);
        QVERIFY(d[0].ROM && !d[1].ROM && d[2].ROM && d[1].Sample);
        QVERIFY(r.romTemp.empty() && r.sampleTemp.empty());
        // Both sides are left without stored flags, and the per-machine lines come from c on both
        // sides. Equal line lists therefore mean every other value survived the round trip, and a
        // few fields are then compared directly.
        s.romTemp.clear();
        s.sampleTemp.clear();
        // Everything else compares by the lines it writes.
        QCOMPARE(lines(r, c), lines(s, c));
        QCOMPARE(r.profiles, s.profiles);
        QCOMPARE(r.listFont, s.listFont);
        QCOMPARE(r.sortKeys, s.sortKeys);
        QCOMPARE(r.swHistory, s.swHistory);
        QCOMPARE(r.cvLeft, s.cvLeft);
        QCOMPARE(r.searchYear, s.searchYear);

        // The head alone: every value but the per-machine lines.
        Settings h;
        // The head read leaves the stored flags empty while every other value matches. A folder
        // with no settings file makes it return false.
        QVERIFY(LoadSettingsHead(tmp.path(), h));
        QVERIFY(h.romTemp.empty() && h.sampleTemp.empty());
        QCOMPARE(lines(h, c), lines(s, c));
        QCOMPARE(h.windowX, -5);
        QCOMPARE(h.searchWord, QStringLiteral("パック マン"));
        Settings none;
        QVERIFY(!LoadSettingsHead(tmp.filePath("elsewhere"), none));
    }

    // A TAB or a line break inside a profile field or a folder would shift
    // the fields of its line or split the file's lines; each is written as a blank.
    void breaksInFieldsAreWrittenAsBlanks()
    {
        Settings s;
        // The TAB in the title, the CR in the work folder and the LF in the options each come back
        // as one space, and the profile keeps its five fields and its place.
        s.profiles = {{"MAME\t0.251", "/usr/games/mame", "/home/u\rmame", "-window\n-nomax", false}};
        s.profileNo = 0;
        s.romPaths = {"roms\tone", "two"};
        QTemporaryDir dir;
        QVERIFY(SaveSettings(dir.path(), s, Catalogue()));
        Settings r;
        QVERIFY(LoadSettings(dir.path(), r));
        QCOMPARE(r.profiles.size(), size_t(1));
        QCOMPARE(r.profiles[0].Title, QString("MAME 0.251"));
        QCOMPARE(r.profiles[0].ExePath, QString("/usr/games/mame"));
        QCOMPARE(r.profiles[0].WorkDir, QString("/home/u mame"));
        QCOMPARE(r.profiles[0].Option, QString("-window -nomax"));
        QVERIFY(!r.profiles[0].OptEnbld);
        QCOMPARE(r.profileNo, 0);
        QCOMPARE(r.romPaths, (QStringList{"roms one", "two"}));
    }

    // No value, whatever it holds, can end its line and start one of its own:
    // every control character is written as a blank, and the file reads back.
    void controlCharactersNeverBreakTheFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        // Without blanking, the CR in this row would start a line cv_top notanumber; cvTop is set
        // to 77 and must read back unchanged.
        QTest::newRow("an entity tag with a bare CR") << "ETag_history" << "abc\rcv_top notanumber"
                                                      << "abc cv_top notanumber";
        // CR LF gives two blanks, while NUL, ESC, DEL and the form feed each give one.
        QTest::newRow("an entity tag with CR LF") << "ETag_mame32j" << "\"x\"\r\n### game variables ###"
                                                  << "\"x\"  ### game variables ###";
        QTest::newRow("the search word with LF") << "search_word" << "pac\nwindow_x abc" << "pac window_x abc";
        QTest::newRow("a folder with a TAB and an escape") << "dat_directory" << "da\tts\x1b[1m" << "da ts [1m";
        QTest::newRow("a web address with DEL and a form feed") << "cloud_site_url" << "http://a\x7f\x0c/" << "http://a  /";
        QTest::newRow("the default game with a NUL") << "default_game" << QString::fromLatin1("pac\0man", 7) << "pac man";
        // A font face is written inside the quoted font record after the default numbers, and each
        // software-list name after a TAB.
        QTest::newRow("a font face with LF") << "list_font" << "Noto\nSans" << "\"1,-16777208,9,0,0,0,0,Noto Sans\"";
        QTest::newRow("a software list name with a TAB") << "sw_history" << "ne\ts" << "\tne s";
    }
    void controlCharactersNeverBreakTheFile()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, written);
        Settings s;
        s.cvTop = 77;
        if (key == "ETag_history") s.etagHistory = value;
        else if (key == "ETag_mame32j") s.etagMame32j = value;
        else if (key == "search_word") s.searchWord = value;
        else if (key == "dat_directory") s.datDirectory = value;
        else if (key == "cloud_site_url") s.cloudSiteUrl = value;
        else if (key == "default_game") s.defaultGame = value;
        else if (key == "list_font") s.listFont.face = value;
        else if (key == "sw_history") s.swHistory = {value};
        QTemporaryDir dir;
        const Catalogue c = TestUtil::catalogueOf({"pacman"});
        QVERIFY(SaveSettings(dir.path(), s, c));
        // The file has exactly as many lines as lines produces, so no value split a line in two.
        QCOMPARE(TextFile::readLines(dir.filePath("kestrelan.ini")).size(), lines(s, c).size());
        QVERIFY(TextFile::readLines(dir.filePath("kestrelan.ini")).contains(key + u' ' + written));
        Settings r;
        QVERIFY(LoadSettings(dir.path(), r));
        QCOMPARE(r.cvTop, 77);
        // pacman's game-variables line is still read, so the section stayed where it was.
        QCOMPARE(r.romTemp.size(), size_t(1));
        // Read back and written once more, it stays as it is.
        QCOMPARE(lines(r, c), TextFile::readLines(dir.filePath("kestrelan.ini")));
    }

    void writesTheSectionsInOrder()
    {
        Settings s;
        const QStringList l = lines(s, Catalogue());
        // Each label must follow the one before it, with an empty line after it and, unless it
        // opens the file, one before it.
        const QStringList labels{"### profiles and directories ###", "### interface ###", "### command.dat viewer ###",
                                 "### Software List ###", "### game variables ###"};
        qsizetype last = -1;
        for (const QString &label : labels) {
            const qsizetype at = l.indexOf(label);
            QVERIFY2(at > last, qPrintable(label));
            if (at > 0)
                QCOMPARE(l[at - 1], QString());
            QCOMPARE(l[at + 1], QString());
            last = at;
        }
        // Conditional lines are left out at their defaults; an empty current game is still written.
        QVERIFY(l.contains("default_game "));
        for (const char *absent : {"search_word ", "search_mode ", "search_etc ", "search_yer ", "search_ver ", "cv_left ",
                                   "sw_top ", "sw_left "}) {
            QVERIFY2(std::none_of(l.begin(), l.end(), [&](const QString &x) { return x.startsWith(absent); }), absent);
        }
        // Some defaults are still written: the ROM path roms, sort order 1 to 6 and the default
        // list font.
        QVERIFY(l.contains("rompath roms"));
        QVERIFY(l.contains("sort_history 1,2,3,4,5,6"));
        QVERIFY(l.contains(QStringLiteral("list_font \"1,-16777208,9,0,0,0,0,メイリオ\"")));
    }

    void readsValueForms()
    {
        // Forms differ per key. keep_aspect and english_desc read -1 as false, and hide_mess and
        // hide_gambling read 1 and True as true; keep_aspect True is a read error. Filter 3
        // becomes 1, joy_repeat 0 becomes 45, search_bar_width 0 becomes 155, search_etc 16
        // becomes 0, and the window position reads as 0, 0.
        Settings s = parsed(withInterface({"keep_aspect -1", "english_desc -1", "hide_mess 1", "hide_gambling True",
                                           "shot_filter 3", "joy_repeat 0", "search_bar_width 0", "search_etc 16",
                                           "window_x 50", "window_y 60", "window_state 2", "use_pov 1"}));
        QVERIFY(!s.keepAspect);
        QVERIFY(!s.englishDesc);
        QVERIFY(s.hideMess);
        QVERIFY(s.hideGambling);
        QCOMPARE(s.shotFilter, 1);
        QCOMPARE(s.joyRepeat, 45);
        QCOMPARE(s.searchBarWidth, 155);
        QCOMPARE(s.searchEtc, 0);
        QCOMPARE(s.windowState, 2);
        QCOMPARE(s.windowX, 0);
        QCOMPARE(s.windowY, 0);
        QVERIFY(s.usePov);
    }

    void readsProfilesAndDirectories()
    {
        // Profile fields split on TABs as title, program, work folder, options and an optional
        // flag. Four fields read as enabled, and two leave the work folder empty. profile_no 3
        // points past the two profiles and becomes -1.
        Settings s = parsed({"profile Four\t/usr/games/mame\t/tmp\t-window", "profile Two\tmame",
                             "profile_no 3", "rompath ", "swpath a\t\tb\t", "dat_directory my dats",
                             "dat_directoryX ignored", "samplepath"});
        QCOMPARE(s.profiles.size(), size_t(2));
        QCOMPARE(s.profiles[0].Option, QString("-window"));
        QVERIFY(s.profiles[0].OptEnbld);
        QCOMPARE(s.profiles[1].WorkDir, QString());
        QCOMPARE(s.profileNo, -1);
        // An empty rompath falls back to roms, and empty TAB fields in swpath are skipped. A value
        // keeps its inner spaces, a longer key such as dat_directoryX matches nothing, and a key
        // with no value reads as empty.
        QCOMPARE(s.romPaths, QStringList{"roms"});
        QCOMPARE(s.swPaths, (QStringList{"a", "b"}));
        QCOMPARE(s.datDirectory, QString("my dats"));
        QCOMPARE(s.samplePath, QString());
    }

    void keysOutsideTheirSectionAreIgnored()
    {
        // default_game counts only after the interface label and rompath only before it.
        // hide_gambling is ignored under game variables, where the r* line is read.
        Settings s = parsed({"default_game pacman", "### interface ###", "rompath x", "hide_mess -1",
                             "### game variables ###", "hide_gambling -1", "r*pacman -1"});
        QCOMPARE(s.defaultGame, QString());
        QCOMPARE(s.romPaths, QStringList{"roms"});
        QVERIFY(s.hideMess);
        QVERIFY(!s.hideGambling);
        QCOMPARE(s.romTemp.size(), size_t(1));

        // Without the interface marker, everything after section 1 is ignored.
        s = parsed({"rompath x", "hide_mess -1", "### game variables ###", "r*pacman -1"});
        QCOMPARE(s.romPaths, QStringList{"x"});
        QVERIFY(!s.hideMess);
        // Without the interface label, the game-variables label is not taken either, so the r*
        // line is dropped.
        QVERIFY(s.romTemp.empty());
    }

    void badValuesAreReadErrors_data()
    {
        // Each row must throw TextFile::ReadError. The rows hold a word where a number belongs,
        // lists shorter than their fixed length, a font without quotes, a word as font size, True
        // where keep_aspect reads numbers, and a profile flag, profile number or ROM flag that is
        // not a number.
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("window_x") << withInterface({"window_x abc"});
        QTest::newRow("column_order short") << withInterface({"column_order 0,1,2,3,4"});
        QTest::newRow("sort_history short") << withInterface({"sort_history 1,2,3"});
        QTest::newRow("font without quotes") << withInterface({"list_font 1,2,3"});
        QTest::newRow("font size") << withInterface({"list_font \"1,0,big,0,0,0,0,x\""});
        QTest::newRow("Bool(1) word") << withInterface({"keep_aspect True"});
        QTest::newRow("profile flag") << QStringList{"profile a\tb\tc\td\tmaybe"};
        QTest::newRow("profile_no") << QStringList{"profile_no x"};
        QTest::newRow("rom flag") << QStringList{"### interface ###", "### game variables ###", "r*pacman x"};
    }
    void badValuesAreReadErrors()
    {
        QFETCH(QStringList, lines);
        Settings s;
        QVERIFY_THROWS_EXCEPTION(TextFile::ReadError, parse(lines, s));
    }

    void readsFontsAndLists()
    {
        // The face is cut at the first comma, and the character set reads back as 1 whatever is
        // written. A bold field of 2 reads as bold. Extra entries are dropped: seven sort keys
        // keep six and eight widths keep seven. sw_history splits on TABs, skipping empty fields.
        Settings s = parsed(withInterface({"list_font \"128,255,12,2,0,1,0,Face, With Comma\"", "sort_history 3,-1,2,4,5,6,7",
                                           "column_widths 10,20,30,40,50,60,70,80", "sw_history \tnes\tsnes\t"}));
        QCOMPARE(s.listFont.face, QString("Face"));
        QCOMPARE(s.listFont.charset, 1); // the character set is not used
        QCOMPARE(s.listFont.size, 12);
        QVERIFY(s.listFont.bold && s.listFont.underline && !s.listFont.italic);
        QCOMPARE(s.sortKeys, (std::array<qint8, 6>{3, -1, 2, 4, 5, 6}));
        QCOMPARE(s.columnWidths, (QList<int>{10, 20, 30, 40, 50, 60, 70})); // as many as the list has columns
        QCOMPARE(s.swHistory, (QStringList{"nes", "snes"}));
    }

    // Every line is kept, in file order, well past 50000 ROM and 10000 sample entries.
    void gameVariablesGrowPastTheOldCapacity()
    {
        QStringList l{"### interface ###", "### game variables ###"};
        for (int i = 0; i < 50010; ++i)
            l << QString("r*g%1 -1").arg(i);
        for (int i = 0; i < 10010; ++i)
            l << QString("s*g%1 0").arg(i);
        Settings s = parsed(l);
        QCOMPARE(s.romTemp.size(), size_t(50010));
        QCOMPARE(s.sampleTemp.size(), size_t(10010));
        QCOMPARE(s.romTemp.back().Zip, QString("g50009"));
    }

    // applyStoredFlags walks the catalogue with a forward-only cursor. "x" matches nothing, and
    // the later ("a", false) is skipped because the cursor has passed "a", so a stays true. b is
    // never listed for ROMs and stays false.
    void storedFlagsFollowTheCatalogueWithACursor()
    {
        Catalogue c = TestUtil::catalogueOf({"a", "b", "c", "d"});
        // "x" is not in the catalogue; "a" comes again after the cursor has passed it.
        std::vector<TROMTemp> roms{{"a", true}, {"x", true}, {"c", true}, {"a", false}, {"d", true}};
        std::vector<TSampleTemp> samples{{"d", true}, {"b", true}};
        applyStoredFlags(c, roms, samples);
        QVERIFY(c[0].ROM);
        QVERIFY(!c[1].ROM);
        QVERIFY(c[2].ROM);
        QVERIFY(c[3].ROM);
        // "d" is taken first, which moves the cursor past "b".
        QVERIFY(c[1].Sample);
        QVERIFY(!c[3].Sample);
        // Both lists are emptied once applied.
        QVERIFY(roms.empty() && samples.empty());
    }

    void favoritesKeepAtMost128Lines()
    {
        QTemporaryDir tmp;
        // A folder without favorites.ini reports that no file existed.
        QVERIFY(!Favorites::read(tmp.path()).existed);
        // 130 lines go in: one folder line, one game line and 128 more.
        QStringList many{"f\tShooting", "0\tgalaga"};
        for (int i = 0; i < 128; ++i)
            many << QString("-1\tgame%1").arg(i);
        // Lines end in CR LF. Reading back returns only the first 128 lines and sets truncated.
        QVERIFY(Favorites::write(tmp.path(), many));
        QVERIFY(TestUtil::readFile(tmp.filePath("favorites.ini")).startsWith("\xEF\xBB\xBF" "f\tShooting\r\n0\tgalaga\r\n"));
        const Favorites::ReadResult r = Favorites::read(tmp.path());
        QVERIFY(r.truncated);
        QCOMPARE(r.lines.size(), 128);
        QCOMPARE(r.lines, many.mid(0, 128));
        QCOMPARE(Favorites::tooManyMessage(),
                 QStringLiteral("お気に入りの最大数は 128 件です。\r\nそれ以上の項目は削除されます。"));

        // Four lines stay under the cap and come back whole, with truncated unset.
        QVERIFY(Favorites::write(tmp.path(), many.mid(0, 4)));
        const Favorites::ReadResult small = Favorites::read(tmp.path());
        QVERIFY(!small.truncated);
        QCOMPARE(small.lines, many.mid(0, 4));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
