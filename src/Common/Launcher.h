#pragma once

#include "Common/Records.h"
#include "Common/Settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// How MAME is started: the command text of each launch, the profile it uses,
// the process it becomes. No widgets; the main window's controller and
// kestrelan-tool share it. Relative paths are taken under the program folder,
// which the start makes the current folder.
namespace Launcher {

// One process to start detached.
struct Process {
    QString program;
    QStringList arguments;
    QString workDir;
};

// What a launch request comes to.
struct Plan {
    enum Kind {
        Start,   // start `process`
        Nothing, // the executable is missing: silently nothing
        Fail,    // show `message`, start nothing
    };
    Kind kind = Nothing;
    Process process;
    QString message;
};

inline QString fileNotFoundMessage() { return QStringLiteral("ファイルが見つかりません。"); }
inline QString consoleFailedMessage() { return QStringLiteral("起動失敗。通常の起動方法を試してください。"); }
inline QString badInpMessage() { return QStringLiteral("INPファイルが正しくありません。"); }
inline QString badInpCaption() { return QStringLiteral("エラー"); }

// PATH resolved under BASE unless it is absolute.
QString resolve(const QString &path, const QString &base);

// The absolute canonical path of PATH (the base folder itself when PATH is blank);
// empty when it does not exist.
QString canonicalPath(const QString &path, const QString &base);

// ExePath names an existing file and WorkDir is empty or an existing folder.
bool usable(const TMameExe &profile, const QString &base);

// The profile's Option when its options are enabled, else empty.
QString enabledOptions(const TMameExe &profile);

// The parameter text: ARGUMENTS, one blank, OPTIONS (the blank stays when OPTIONS is empty).
QString parameters(const QString &arguments, const QString &options);

// TEXT in double quotes as QProcess::splitCommand reads it back as one argument.
QString quoted(const QString &text);

// The terminal that keeps a console open: x-terminal-emulator, else xterm; empty when neither.
QString findTerminal();

// The launch primitive. KEEPCONSOLE runs MAME in a terminal that stays open afterwards.
Plan RunMame(const QString &arguments, const QString &exePath, const QString &workDir, const QString &options,
             bool keepConsole, const QString &programDir);

// Starts the plan's process detached. Empty on success, else the message to show.
QString start(const Process &process, qint64 *pid = nullptr);

// The current profile, or null when there is none.
const TMameExe *currentProfile(const Settings &s);

// The launches: the current profile playing ZIP; profile INDEX playing ZIP with its
// Option always; the current profile playing SOFTNAME on ZIP.
Plan playPlan(const Settings &s, const QString &zip, const QString &programDir);
Plan otherProfilePlan(const Settings &s, int index, const QString &zip, const QString &programDir);
Plan softPlan(const Settings &s, const QString &zip, const QString &softName, const QString &programDir);

// The name the record dialog proposes: a full path inside the input folder when it
// exists, else a path in the program folder. inputFolderExists tells which.
struct RecordProposal {
    QString path;
    bool inputFolderExists = false;
};
RecordProposal proposedRecordName(const Settings &s, const QString &zip, const QString &programDir);

// The folder the playback dialog starts in: the input folder when it exists, else the program folder.
QString playbackStartFolder(const Settings &s, const QString &programDir);

// The options of a recording or a playback: O, " -VERB ", the quoted file name,
// " -input_directory " and the quoted folder.
QString inpOptions(const QString &verb, const QString &o, const QString &fileName, const QString &folder);

// Recording into FILE (the chosen path) with the current profile.
Plan recordPlan(const Settings &s, const QString &zip, const QString &file, const QString &programDir);

// The profile title a recording's file name names: after the first "@" up to the first ".inp".
QString inpProfileTitle(const QString &fileName);
// Index of the profile that plays FILE back: the one titled by its name, else the current one.
int playbackProfile(const Settings &s, const QString &file);

// The machine name in a recording's header: 12 bytes at offset 20, ANSI up to the first
// zero, trimmed. Empty when the file cannot be read or holds none.
QString ReadInpGameName(const QString &file);

// Playing FILE back; the machine name from its header. The name must be a
// machine of CATALOGUE, and it reaches MAME as one argument: a header can
// neither name something else nor slip options onto the command line.
Plan playbackPlan(const Settings &s, const Catalogue &catalogue, const QString &file, const QString &programDir);

// The main window's caption for the current profile and the catalogue's version text.
QString caption(const Settings &s, const QString &versionText);

// actPlay's caption and the enabled states its update rule gives.
struct PlayState {
    QString caption;
    bool playEnabled = false;
    bool playExEnabled = false;
};
PlayState playState(const Settings &s, const QString &currentZip, const QString &programDir);

// The profile of the first start: when there is no profile and MAME was found at EXE,
// a profile "mame_01" for it becomes the current one. False when nothing was added.
bool addFirstProfile(Settings &s, const QString &exe);

} // namespace Launcher
