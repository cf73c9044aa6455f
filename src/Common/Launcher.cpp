/*
 * Turns each launch request (play, play with another profile, software, record, playback) into a
 * Plan without starting anything. Each public plan function picks a profile from Settings and
 * hands its paths and options to RunMame. RunMame checks the executable, splits the parameter text
 * into arguments, and either targets MAME directly with canonical paths or wraps it in a terminal
 * running /bin/sh. Callers then pass the Plan's Process to start(), which starts it detached.
 * Recording and playback add inpOptions, whose quoted file name and folder each stay one argument
 * after splitting.
 */
#include "Common/Launcher.h"

#include "Common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Launcher {

QString resolve(const QString &path, const QString &base)
{
    // absoluteFilePath keeps an absolute PATH as it is and otherwise joins it to BASE; cleanPath
    // then folds "." and ".." away, so "bin/../mame" under "/opt/k" gives "/opt/k/mame".
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

QString canonicalPath(const QString &path, const QString &base)
{
    // canonicalFilePath also resolves symbolic links, and its empty result for a missing path is
    // what callers treat as not found.
    const QString p = TextFile::trimmed(path).isEmpty() ? base : resolve(path, base);
    return QFileInfo(p).canonicalFilePath();
}

bool usable(const TMameExe &profile, const QString &base)
{
    if (profile.ExePath.isEmpty() || !QFileInfo(resolve(profile.ExePath, base)).isFile())
        return false;
    return profile.WorkDir.isEmpty() || QFileInfo(resolve(profile.WorkDir, base)).isDir();
}

QString enabledOptions(const TMameExe &profile)
{
    return profile.OptEnbld ? profile.Option : QString();
}

QString parameters(const QString &arguments, const QString &options)
{
    return arguments + u' ' + options;
}

QString quoted(const QString &text)
{
    // Inside quotes splitCommand reads three quotes as one literal quote.
    QString inner = text;
    // For example a"b becomes "a"""b" in quotes, which splitCommand reads back as the single
    // argument a"b.
    inner.replace(u'"', QLatin1String("\"\"\""));
    return u'"' + inner + u'"';
}

QString findTerminal()
{
    // The order of the list is the order of preference.
    for (const char *name : {"x-terminal-emulator", "xterm"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

namespace {

bool exeMissing(const QString &exePath, const QString &programDir)
{
    return exePath.isEmpty() || !QFileInfo(resolve(exePath, programDir)).isFile();
}

Plan fail(const QString &message)
{
    Plan p;
    p.kind = Plan::Fail;
    p.message = message;
    return p;
}

Plan startPlan(const QString &program, const QStringList &arguments, const QString &workDir)
{
    Plan p;
    p.kind = Plan::Start;
    p.process = {program, arguments, workDir};
    return p;
}

} // namespace

Plan RunMame(const QString &arguments, const QString &exePath, const QString &workDir, const QString &options,
             bool keepConsole, const QString &programDir)
{
    // A missing executable yields a Nothing plan with no message; every later failure yields a
    // Fail plan with its message.
    if (exeMissing(exePath, programDir))
        return Plan();
    // The text is split once, before either branch, so MAME gets the same argument list whether it
    // is started directly or through the terminal.
    const QStringList args = QProcess::splitCommand(parameters(arguments, options));
    if (!keepConsole) {
        // An empty workDir canonicalizes to the program folder itself, so a profile without a work
        // folder runs there.
        const QString dir = canonicalPath(workDir, programDir);
        const QString file = canonicalPath(exePath, programDir);
        if (dir.isEmpty() || file.isEmpty())
            return fail(fileNotFoundMessage());
        return startPlan(file, args, dir);
    }
    // In the console branch the paths are only resolved, not canonicalized, so the folder's
    // existence is checked by hand below.
    const QString exe = resolve(exePath, programDir);
    const QString dir = workDir.isEmpty() ? QDir::cleanPath(programDir) : resolve(workDir, programDir);
    const QString terminal = findTerminal();
    if (terminal.isEmpty() || !QFileInfo(dir).isDir())
        return fail(consoleFailedMessage());
    // MAME runs, then the user's shell keeps the window open. The script is fixed;
    // the executable and its arguments reach it as positional parameters.
    QStringList termArgs{QStringLiteral("-e"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                         QStringLiteral("\"$@\"; exec \"${SHELL:-/bin/sh}\""), QStringLiteral("kestrelan"), exe};
    // The split MAME arguments follow exe, so "$@" in the script expands to the executable and
    // then each argument unchanged; "kestrelan" only fills $0.
    termArgs += args;
    return startPlan(terminal, termArgs, dir);
}

QString start(const Process &process, qint64 *pid)
{
    if (QProcess::startDetached(process.program, process.arguments, process.workDir, pid))
        return QString();
    return QStringLiteral("「%1」を起動できませんでした。").arg(QDir::toNativeSeparators(process.program));
}

const TMameExe *currentProfile(const Settings &s)
{
    // A profileNo of -1 or one past the list gives null instead of indexing out of range.
    if (s.profileNo < 0 || s.profileNo >= static_cast<int>(s.profiles.size()))
        return nullptr;
    return &s.profiles[static_cast<size_t>(s.profileNo)];
}

Plan playPlan(const Settings &s, const QString &zip, const QString &programDir)
{
    const TMameExe *p = currentProfile(s);
    if (!p)
        return Plan();
    // userAltExe is what selects the console launch for every plan here.
    return RunMame(zip, p->ExePath, p->WorkDir, enabledOptions(*p), s.userAltExe, programDir);
}

Plan otherProfilePlan(const Settings &s, int index, const QString &zip, const QString &programDir)
{
    if (index < 0 || index >= static_cast<int>(s.profiles.size()))
        return Plan();
    const TMameExe &p = s.profiles[static_cast<size_t>(index)];
    return RunMame(zip, p.ExePath, p.WorkDir, p.Option, s.userAltExe, programDir);
}

Plan softPlan(const Settings &s, const QString &zip, const QString &softName, const QString &programDir)
{
    const TMameExe *p = currentProfile(s);
    if (!p)
        return Plan();
    // The software name follows one blank, so "zip soft" splits into two arguments.
    return RunMame(zip + u' ' + softName, p->ExePath, p->WorkDir, enabledOptions(*p), s.userAltExe, programDir);
}

RecordProposal proposedRecordName(const Settings &s, const QString &zip, const QString &programDir)
{
    const TMameExe *p = currentProfile(s);
    const QString name = zip + u'@' + (p ? p->Title : QString()) + QStringLiteral(".inp");
    const QString input = resolve(s.inputDirectory, programDir);
    RecordProposal r;
    // An empty setting counts as no input folder, even though resolving it would give the program
    // folder.
    r.inputFolderExists = !s.inputDirectory.isEmpty() && QFileInfo(input).isDir();
    r.path = QDir(r.inputFolderExists ? input : programDir).filePath(name);
    return r;
}

QString playbackStartFolder(const Settings &s, const QString &programDir)
{
    const QString input = resolve(s.inputDirectory, programDir);
    return !s.inputDirectory.isEmpty() && QFileInfo(input).isDir() ? input : QDir::cleanPath(programDir);
}

namespace {

// The name is quoted so that a name with blanks stays one argument.
Plan inpPlan(const char *verb, const QString &machine, const TMameExe &exe, const QString &o, const QString &file,
             bool keepConsole, const QString &programDir)
{
    if (exeMissing(exe.ExePath, programDir))
        return Plan();
    const QFileInfo info(file);
    // The folder is canonicalized and given through -input_directory, while only the bare file
    // name follows -record or -playback.
    const QString folder = canonicalPath(info.absolutePath(), programDir);
    if (folder.isEmpty())
        return fail(fileNotFoundMessage());
    return RunMame(machine, exe.ExePath, exe.WorkDir, inpOptions(QLatin1String(verb), o, info.fileName(), folder),
                   keepConsole, programDir);
}

} // namespace

QString inpOptions(const QString &verb, const QString &o, const QString &fileName, const QString &folder)
{
    // With verb "record", o "-x", fileName "a b.inp" and folder "/in" this gives: -x -record "a
    // b.inp" -input_directory "/in".
    return o + QStringLiteral(" -") + verb + u' ' + quoted(fileName) + QStringLiteral(" -input_directory ")
        + quoted(folder);
}

Plan recordPlan(const Settings &s, const QString &zip, const QString &file, const QString &programDir)
{
    const TMameExe *p = currentProfile(s);
    if (!p)
        return Plan();
    return inpPlan("record", zip, *p, enabledOptions(*p), file, s.userAltExe, programDir);
}

QString inpProfileTitle(const QString &fileName)
{
    const qsizetype at = fileName.indexOf(u'@');
    const QString rest = at < 0 ? fileName : fileName.mid(at + 1);
    const qsizetype inp = rest.indexOf(QLatin1String(".inp"));
    return inp < 0 ? rest : rest.left(inp);
}

int playbackProfile(const Settings &s, const QString &file)
{
    const QString title = inpProfileTitle(QFileInfo(file).fileName());
    for (size_t i = 0; i < s.profiles.size(); ++i) {
        if (s.profiles[i].Title == title)
            return static_cast<int>(i);
    }
    // Falls back to profileNo only when it is in range, else -1, which playbackPlan turns into a
    // Nothing plan.
    return currentProfile(s) ? s.profileNo : -1;
}

QString ReadInpGameName(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(20))
        return QString();
    // A file shorter than 32 bytes reads fewer bytes, and so a shorter or empty name.
    QByteArray bytes = f.read(12);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return TextFile::trimmed(TextFile::decodeAnsi(bytes)).toString();
}

Plan playbackPlan(const Settings &s, const Catalogue &catalogue, const QString &file, const QString &programDir)
{
    const TMameExe *current = currentProfile(s);
    const int p = playbackProfile(s, file);
    if (p < 0)
        return Plan();
    // A header naming no machine of the catalogue gives the bad-INP failure; the name reaching
    // MAME is the catalogue's own ZipName, not the header's text.
    const int id = catalogue.FindZip(ReadInpGameName(file));
    if (id < 0)
        return fail(badInpMessage());
    // The options are the current profile's, even when the file's name picked another profile for
    // the executable, and empty without a current profile.
    const QString o = current ? enabledOptions(*current) : QString();
    return inpPlan("playback", quoted(catalogue[id].ZipName), s.profiles[static_cast<size_t>(p)], o, file,
                   s.userAltExe, programDir);
}

QString caption(const Settings &s, const QString &versionText)
{
    QString c = QStringLiteral("Kestrelan");
    // For example "Kestrelan - mame_01 (/usr/bin/mame -x) - 0.250"; the part in brackets appears
    // only when the current profile has an executable path.
    if (const TMameExe *p = currentProfile(s); p && !p->ExePath.isEmpty()) {
        c += QStringLiteral(" - ") + p->Title + QStringLiteral(" (") + p->ExePath;
        if (!p->Option.isEmpty() && p->OptEnbld)
            c += u' ' + p->Option;
        c += u')';
    }
    if (!versionText.isEmpty())
        c += QStringLiteral(" - ") + versionText;
    return c;
}

PlayState playState(const Settings &s, const QString &currentZip, const QString &programDir)
{
    PlayState st;
    // Without a selected game both actions stay disabled.
    if (currentZip.isEmpty()) {
        st.caption = QStringLiteral("起動(&P)");
        return st;
    }
    st.caption = QStringLiteral("「") + currentZip + QStringLiteral("」を起動(&P)");
    const TMameExe *p = currentProfile(s);
    // Play needs a usable current profile; the other launch action is enabled for any selected
    // game.
    st.playEnabled = p && usable(*p, programDir);
    st.playExEnabled = true;
    return st;
}

bool addFirstProfile(Settings &s, const QString &exe)
{
    // Any existing profile, an empty path, or a path that is no file leaves the settings
    // untouched.
    if (!s.profiles.empty() || exe.isEmpty() || !QFileInfo(exe).isFile())
        return false;
    TMameExe p;
    p.Title = QStringLiteral("mame_01");
    p.ExePath = exe;
    // The work folder is the executable's own folder, with a trailing slash.
    p.WorkDir = QFileInfo(exe).absolutePath() + u'/';
    p.OptEnbld = true;
    s.profiles.push_back(p);
    s.profileNo = 0;
    return true;
}

} // namespace Launcher
