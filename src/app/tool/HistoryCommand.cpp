// history: how often and how long each machine was played, and the last runs.
#include "app/tool/Tool.h"

#include "Common/Catalogue.h"
#include "Common/PlayHistory.h"
#include "Common/TextFile.h"

namespace Tool {

namespace {

// Leaves n at -1 and succeeds when the option is absent; otherwise it succeeds only for a whole
// number of zero or more. For example, "--top 5" gives 5, while "--top x" or "--top -2" fails and
// the caller reports a usage error.
bool historyCount(const Call &call, const char *name, int &n)
{
    n = -1;
    if (!call.isSet(name))
        return true;
    bool ok = false;
    n = call.value(name).toInt(&ok);
    return ok && n >= 0;
}

// Converts to local time before formatting, so each time prints in the user's zone to the second.
QString historyTime(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QList<QCommandLineOption> historyOptions()
{
    return {
        valued("top", "N", "only the N most played machines"),
        valued("recent", "N", "the N runs started last, newest first (after the machines when --top is given too)"),
    };
}

int runHistory(const Call &call)
{
    if (!call.args.isEmpty())
        return call.usageError(QStringLiteral("unexpected argument: ") + call.args.first());
    int top = -1, recent = -1;
    if (!historyCount(call, "top", top))
        return call.usageError(QStringLiteral("--top takes a number"));
    if (!historyCount(call, "recent", recent))
        return call.usageError(QStringLiteral("--recent takes a number"));
    PlayHistory history(call.dir);
    if (!history.load()) {
        writeErr(history.error());
        return Failed;
    }
    // A damaged file is reported; what could be read is printed.
    for (const QString &line : history.problems())
        writeErr(QStringLiteral("%1: %2が読めません。").arg(PlayHistory::fileName(), line));
    Catalogue catalogue = previousCatalogue(call.dir);
    // The index must be built before FindZip is called in the lambda below.
    catalogue.BuildZipIndex();
    auto title = [&catalogue](const QString &zip) {
        const int id = catalogue.FindZip(zip);
        // A machine that is no longer in the catalogue prints with an empty title instead of being
        // dropped.
        return id >= 0 ? catalogue[id].DescJ : QString();
    };
    QString out;
    // The machine table is printed unless --recent is given alone. When --top is absent, top is
    // still -1 and is passed to history.top unchanged.
    if (!call.isSet("recent") || call.isSet("top")) {
        for (const QString &zip : history.top(top)) {
            const PlayHistory::Figures f = history.figuresOf(zip);
            out += TextFile::joinFields({zip, QString::number(f.count), PlayHistory::duration(f.seconds),
                                         QString::number(f.unknown), historyTime(f.last), title(zip)})
                + u'\n';
        }
    }
    // A blank line separates the two tables only when both are printed.
    if (call.isSet("recent") && call.isSet("top"))
        out += u'\n';
    if (call.isSet("recent")) {
        for (const PlayEntry &e : history.recentRuns(recent)) {
            // A negative length is shown as "running" for PlayEntry::Open and as "?" for any other
            // value.
            const QString length = e.seconds >= 0 ? PlayHistory::duration(e.seconds)
                : e.seconds == PlayEntry::Open   ? QStringLiteral("running")
                                                 : QStringLiteral("?");
            out += TextFile::joinFields({historyTime(e.start), length, e.machine, e.soft, e.profile, title(e.machine)})
                + u'\n';
        }
    }
    writeOut(out);
    return Ok;
}

} // namespace Tool
