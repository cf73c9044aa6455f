// kestrelan: one running copy per user; a second start raises the first one's window.
#include "Common/Build.h"
#include "Common/ProgramFolder.h"
#include "Common/TextFile.h"
#include "Unit1/Form1.h"
#include "Unit1/KestrelanApplication.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>

#include <cstdio>
#include <cstring>

namespace {

const QString kInstanceName = QStringLiteral("Kestrelan");

// Asks a running copy to come forward; true when one answered.
bool raiseRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(kInstanceName);
    if (!socket.waitForConnected(500))
        return false;
    socket.write("raise\n");
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s Build No. %d\n", programName(), kBuildNumber);
            return 0;
        }
    }
    KestrelanApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrelan"));
    // Ties the window to its menu entry and icon when installed.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kestrelan.Kestrelan"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kestrelan")));
    if (raiseRunningCopy())
        return 0;
    QLocalServer server;
    if (!server.listen(kInstanceName)) {
        // A name left behind by a copy that crashed.
        QLocalServer::removeServer(kInstanceName);
        server.listen(kInstanceName);
    }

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

    TForm1 form(ProgramFolder::current());
    app.mainWindow = &form;
    QObject::connect(&server, &QLocalServer::newConnection, &form, [&] {
        while (QLocalSocket *s = server.nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (form.isMinimized())
                form.showNormal();
            form.show();
            form.raise();
            form.activateWindow();
        }
    });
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
