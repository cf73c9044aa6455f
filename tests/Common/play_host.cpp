// Stands in for the window in the play-history tests: starts EXE as the
// window starts MAME, its run recorded in the play history of DIR, prints
// "started" and then waits (to be killed) as long as its input stays open.
//   play_host DIR EXE MACHINE
#include "Common/PlayRecorder.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 64;
    PlayRecorder recorder(args[1]);
    const QString error = recorder.start({args[2], {}, args[1]}, {args[3], {}, QStringLiteral("MAME")});
    if (!error.isEmpty())
        return 1;
    std::printf("started\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    return app.exec();
}
