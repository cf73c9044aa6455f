#pragma once

// kestrelan-tool's commands: one row each in the table of Commands.cpp, one
// file per group of commands, each parsing its own options.
#include "Common/Progress.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class Catalogue;
class Library;
struct Settings;

namespace Tool {

// The exit statuses.
enum Status { Ok = 0, Failed = 1, NotFound = 2, Usage = 64 };

// Results on stdout as they are; messages on stderr, each ending with a line end.
void writeOut(const QString &text);
void writeErr(QString text);

struct Command;

// One run of a command: its program folder, its parsed options and its other arguments.
struct Call {
    const Command &command;
    QString dir;
    const QCommandLineParser &options;
    QStringList args;

    bool isSet(const char *name) const { return options.isSet(QString::fromLatin1(name)); }
    QString value(const char *name) const { return options.value(QString::fromLatin1(name)); }
    // A usage error of this command: the message, the command's synopsis; Usage.
    int usageError(const QString &message = QString()) const;
};

struct Command {
    const char *name;
    const char *synopsis; // what follows the name
    const char *summary;  // what it does, for --help
    QList<QCommandLineOption> (*options)();
    bool needsGui; // draws text or pictures with fonts: a QGuiApplication
    int (*run)(const Call &);
};

// "usage: kestrelan-tool [--dir DIR] NAME SYNOPSIS", no line end.
QString usageLine(const Command &command);

// The table, in the order --help lists it.
const std::vector<Command> &commands();

// Option builders for the tables of options.
QCommandLineOption flag(const char *name, const char *description);
QCommandLineOption valued(const char *name, const char *valueName, const char *description);

// Loads the program folder as the window's start does; false (message on
// stderr) when the catalogue cannot be used. Optional files that cannot be
// read are reported and the load goes on, as in the window.
bool loadLibrary(Library &library, Settings &settings);

// The catalogue of DIR as it is, or an empty one when there is none or it
// cannot be read (its version text is kept when MAME names no build).
Catalogue previousCatalogue(const QString &dir);

// kestrelan.ini of DIR; false (message on stderr) when it cannot be read.
bool loadSettings(const QString &dir, Settings &settings);

// Progress as lines on stderr: each new text, and the share done in steps of ten per cent.
class StderrProgress : public Progress {
public:
    void setText(const QString &text) override;
    void setAmount(qint64 done, qint64 total) override;

private:
    QString m_text;
    int m_tenth = -1;
};

// The groups' commands.
int runList(const Call &);
QList<QCommandLineOption> listOptions();
int runInfo(const Call &);
QList<QCommandLineOption> infoOptions();
int runShot(const Call &);
QList<QCommandLineOption> shotOptions();
int runTitles(const Call &);
QList<QCommandLineOption> titlesOptions();
int runImport(const Call &);
QList<QCommandLineOption> importOptions();
int runParseListXml(const Call &);
QList<QCommandLineOption> parseListXmlOptions();
int runParseListSoftware(const Call &);
int runLaunch(const Call &);
QList<QCommandLineOption> launchOptions();
int runProfiles(const Call &);
int runClean(const Call &);
QList<QCommandLineOption> cleanOptions();
int runShots(const Call &);
int runScan(const Call &);
QList<QCommandLineOption> scanOptions();
int runAudit(const Call &);
QList<QCommandLineOption> auditOptions();
int runFavorites(const Call &);
int runSoftlist(const Call &);
QList<QCommandLineOption> softlistOptions();
int runCommandViewer(const Call &);
QList<QCommandLineOption> commandViewerOptions();
int runUpdate(const Call &);
int runHistory(const Call &);
QList<QCommandLineOption> historyOptions();
QList<QCommandLineOption> updateOptions();
int runStatus(const Call &);
QList<QCommandLineOption> noOptions();

} // namespace Tool
