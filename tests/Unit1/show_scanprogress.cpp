// Starts the main window on a program folder, runs a split scan and saves a
// picture of the screen while the progress dialog shows, to look at it:
// show_scanprogress DIR OUT.png (not a test).
#include "Unit1/Form1.h"
#include "Unit1/ScanController.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("メイリオ"), {QStringLiteral("Noto Sans CJK JP")});
    const QStringList args = app.arguments();
    TForm1 f(args.value(1));
    f.show();
    if (!f.FormShow())
        return 1;
    QObject::connect(f.scanner(), &ScanController::started, &f, [&] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1500)
            QApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(args.value(2, QStringLiteral("scan.png")));
    });
    f.action("actFRSplit")->trigger();
    return 0;
}
