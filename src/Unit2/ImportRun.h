#pragma once

#include <QString>
#include <QStringList>

class Progress;

// One catalogue import: MAME's -listsoftware and -listxml outputs captured
// into listsoftware.tmp and listxml.tmp in the program folder, then turned
// into softlists/_softlist.data, softlists/_master.csv and kestrelan.data.
// Both MAME runs go at once, and each output is read while MAME writes it.
namespace ImportRun {

struct Options {
    QString mameExe;
    QString programDir;
    bool softlist = true;
    QString previousVersion; // kept when MAME's output names no build
    int previousMachines = 0; // the catalogue's size, for the progress; 0: none yet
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

} // namespace ImportRun
