// kestrelan-tool: the headless companion of Kestrelan for scripts and cabinets.
// The global options come before the command word; each command parses the rest.
#include "app/tool/Tool.h"

#include "Common/Build.h"
#include "Common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSet>

#include <cstdio>
#include <memory>

using namespace Tool;

namespace {

const Command *findCommand(const QString &name)
{
    for (const Command &c : commands()) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

int printVersion()
{
    std::printf("kestrelan-tool (%s) Build No. %d\n", programName(), kBuildNumber);
    return Ok;
}

QString overview()
{
    QString text = QStringLiteral(
        "usage: kestrelan-tool [--dir DIR] COMMAND [ARGUMENTS] [OPTIONS]\n"
        "       kestrelan-tool --version | --help | COMMAND --help\n"
        "\n"
        "  --dir DIR   use DIR as the program folder (also taken after the command word)\n"
        "  --version   print the build number\n"
        "  --help      print this help, or with a command that command's options\n"
        "\n"
        "commands:\n");
    for (const Command &c : commands()) {
        text += QStringLiteral("  ") + QString::fromLatin1(c.name);
        if (*c.synopsis)
            text += u' ' + QString::fromLatin1(c.synopsis);
        text += u'\n';
        text += QStringLiteral("      ") + QString::fromUtf8(c.summary) + u'\n';
    }
    return text;
}

// Options of any command that take a value: before the command word their
// values are not taken for it.
bool takesValue(const QString &arg)
{
    static const QSet<QString> names = [] {
        QSet<QString> out{QStringLiteral("dir")};
        for (const Command &c : commands()) {
            for (const QCommandLineOption &o : c.options()) {
                if (o.valueName().isEmpty())
                    continue;
                for (const QString &n : o.names())
                    out.insert(n);
            }
        }
        return out;
    }();
    return arg.startsWith(QLatin1String("--")) && !arg.contains(u'=') && names.contains(arg.mid(2));
}

int runCommand(const Command &command, const QString &globalDir, const QStringList &args, bool help)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(command.summary));
    const QList<QCommandLineOption> own = command.options();
    bool ownVersion = false;
    for (const QCommandLineOption &o : own) {
        parser.addOption(o);
        ownVersion = ownVersion || o.names().contains(QStringLiteral("version"));
    }
    parser.addOption(valued("dir", "DIR", "use DIR as the program folder"));
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("print this help")));
    // Scripts written before the command word came first put --version anywhere.
    if (!ownVersion) {
        QCommandLineOption version(QStringLiteral("version"), QStringLiteral("print the build number"));
        version.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(version);
    }
    const bool parsed = parser.parse(QStringList{QStringLiteral("kestrelan-tool")} + args);
    const Call call{command, QString(), parser, parser.positionalArguments()};
    if (!parsed)
        return call.usageError(parser.errorText());
    if (help || parser.isSet(QStringLiteral("help"))) {
        // Qt's first line names the executable by its path; ours says what the command takes.
        QString text = parser.helpText();
        const qsizetype nl = text.indexOf(u'\n');
        writeOut(usageLine(command) + (nl >= 0 ? text.mid(nl) : QStringLiteral("\n")));
        return Ok;
    }
    if (!ownVersion && parser.isSet(QStringLiteral("version")))
        return printVersion();
    QString dir = parser.isSet(QStringLiteral("dir")) ? parser.value(QStringLiteral("dir")) : globalDir;
    if (dir.isEmpty())
        dir = ProgramFolder::current();
    const Call run{command, dir, parser, parser.positionalArguments()};
    return command.run(run);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList argsIn;
    for (int i = 1; i < argc; ++i)
        argsIn << QString::fromLocal8Bit(argv[i]);

    // The global options, up to the command word. Another command option
    // there is handed to the command, as it always was.
    QString dir;
    bool help = false;
    QStringList early;
    qsizetype i = 0;
    for (; i < argsIn.size(); ++i) {
        const QString &a = argsIn[i];
        if (a == QLatin1String("--dir")) {
            if (i + 1 >= argsIn.size()) {
                writeErr(QStringLiteral("kestrelan-tool: --dir needs a folder\n") + overview());
                return Usage;
            }
            dir = argsIn[++i];
        } else if (a.startsWith(QLatin1String("--dir="))) {
            dir = a.mid(6);
        } else if (a == QLatin1String("--version")) {
            return printVersion();
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            help = true;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            early << a;
            if (takesValue(a) && i + 1 < argsIn.size())
                early << argsIn[++i];
        } else {
            break;
        }
    }
    if (i >= argsIn.size()) {
        if (help && early.isEmpty()) {
            writeOut(overview());
            return Ok;
        }
        writeErr(QStringLiteral("kestrelan-tool: no command\n") + overview());
        return Usage;
    }
    const Command *command = findCommand(argsIn[i]);
    if (!command) {
        writeErr(QStringLiteral("unknown command: ") + argsIn[i] + u'\n' + overview());
        return Usage;
    }

    std::unique_ptr<QCoreApplication> app;
    if (command->needsGui) {
        // Fonts and pictures need a GUI application; a display does not.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Kestrelan"));
    return runCommand(*command, dir, early + argsIn.mid(i + 1), help);
}
