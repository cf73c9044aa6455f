// Shows the settings dialog with a few profiles and saves a picture of the
// screen, to look at its layout: show_frmsetting PAGE OUT.png (not a test).
#include "unitSetting/frmSetting.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("メイリオ"), {QStringLiteral("Noto Sans CJK JP")});
    const QStringList args = app.arguments();
    const int page = args.value(1).toInt();
    const QString out = args.value(2, QStringLiteral("frmsetting.png"));
    Settings s;
    s.profiles.push_back({"mame_01", "/usr/games/mame", "/usr/games/", "-window -nomax", true});
    s.profiles.push_back({"テスト用 & 0.251", "/usr/games/mame", "", "", false});
    s.profiles.push_back({"mame_01のコピー", "/usr/games/mame", "/tmp/", "-skip_gameinfo", true});
    s.profileNo = 1;
    s.romPaths = QStringList{"roms", "/home/user/MAME ROM"};
    TfrmSetting dialog(QStringLiteral("/tmp"));
    dialog.FormShow(s, page);
    dialog.show();
    if (args.contains(QStringLiteral("--drag"))) {
        dialog.Dragging = true;
        dialog.OldIndex = 0;
    }
    QTimer::singleShot(1500, &app, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(out);
        app.quit();
    });
    return app.exec();
}
