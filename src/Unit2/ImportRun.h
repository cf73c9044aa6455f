#pragma once

#include <QString>
#include <QStringList>

class Progress;

// One catalogue import: MAME's -listsoftware and -listxml outputs captured
// into listsoftware.tmp and listxml.tmp in the program folder, then turned
// into softlists/_softlist.data, softlists/_master.csv and kestrelan.data.
namespace ImportRun {

struct Options {
    QString mameExe;
    QString programDir;
    bool softlist = true;
    QString previousVersion; // kept when MAME's output names no build
};

struct Outcome {
    bool ok = false;          // the dialog's result: OK (reload) or cancel
    bool stopped = false;     // ended by the stop request
    QStringList messages;     // to show, in order
    int machines = 0;
};

inline QString listSoftwareTmp() { return QStringLiteral("listsoftware.tmp"); }
inline QString listXmlTmp() { return QStringLiteral("listxml.tmp"); }

Outcome run(const Options &options, Progress *progress);

// Runs PROGRAM with ARGUMENTS in WORKDIR, its standard output into OUTPUTFILE.
// Waits for it, stopping it when the stop request is raised. Returns an error
// text, or an empty one when the program ran to its end.
QString capture(const QString &program, const QStringList &arguments, const QString &workDir,
                const QString &outputFile, Progress *progress, bool *stopped);

} // namespace ImportRun
