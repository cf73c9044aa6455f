// kestrelan: one running copy per user and display session; a second start raises the first one's window.
#include "Common/BigReadHeap.h"
#include "Common/Build.h"
#include "Common/ProgramFolder.h"
#include "Common/SingleInstance.h"
#include "Common/TextFile.h"
#include "Unit1/Form1.h"
#include "Unit1/KestrelanApplication.h"
#include "Unit1/WindowPlacement.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s Build No. %d\n", programName(), kBuildNumber);
            return 0;
        }
    }
    // The start reads the catalogue, its indexes and the software lists: a
    // heap of its own keeps that from faulting in page by page.
    reserveProgramHeap(std::size_t(256) << 20);
    KestrelanApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrelan"));
    // Ties the window to its menu entry and icon when installed.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kestrelan.Kestrelan"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kestrelan")));
    KestrelanApplication::installQtTranslations(&app);
    // The Japanese faces the interface names, mapped to the fonts installed here.
    QFont::insertSubstitutions(QStringLiteral("メイリオ"), {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")});
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                               {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("Noto Sans CJK JP")});
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"), {QStringLiteral("Noto Sans CJK JP")});
    QFont ui(QStringLiteral("メイリオ"));
    ui.setPixelSize(12);
    QApplication::setFont(ui);
    QApplication::setStyle(QStringLiteral("Fusion"));

    const QString programFolder = ProgramFolder::current();
    SingleInstance instance;
    switch (instance.start(programFolder)) {
    case SingleInstance::Result::First:
        break;
    case SingleInstance::Result::OtherRaised:
        return 0;
    case SingleInstance::Result::Unavailable:
        std::fprintf(stderr, "kestrelan: another copy runs in this session but does not answer\n");
        return 1;
    case SingleInstance::Result::FolderInUse:
        QMessageBox::critical(nullptr, QStringLiteral("Kestrelan"), SingleInstance::folderInUseMessage(programFolder));
        return 1;
    }

    TForm1 form(programFolder);
    app.mainWindow = &form;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &form, [&form] { WindowPlacement::bringForward(&form); });
    form.show();
    bool started = false;
    try {
        started = form.FormShow();
    } catch (const TextFile::ReadError &e) {
        // The start stops here; the window stays with what was loaded, and nothing is saved.
        form.unhandledError(e.message());
        started = true;
    }
    if (!started)
        return 1;
    return app.exec();
}
