#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <optional>

// Which MAME the catalogue came from, and whether the current profile's MAME
// is still that one. An upgrade of MAME under the user's feet leaves a
// catalogue that lists machines the new MAME renamed or dropped; this notices it.
namespace MameOrigin {

// The file beside the catalogue.
QString fileName(); // "kestrelan.mame"

// How long MAME may take to tell its version.
constexpr int kVersionTimeoutMs = 15000;

// An executable as it was seen: same stamp, same file, so MAME need not be asked.
struct Stamp {
    QString path;         // canonical; for a missing file the absolute path, empty for none at all
    qint64 size = -1;     // -1 when there is no such file
    qint64 modified = -1; // milliseconds since the epoch, UTC
    bool exists() const { return size >= 0; }
    bool operator==(const Stamp &o) const { return path == o.path && size == o.size && modified == o.modified; }
    bool operator!=(const Stamp &o) const { return !(*this == o); }
};
Stamp stampOf(const QString &exe);

struct Record {
    Stamp exe;                // what the import ran; none when only a put-off notice is kept
    QString build;            // the build text of its -listxml; empty when it named none
    qint64 catalogueSize = -1; // kestrelan.data as the import wrote it
    Stamp later;              // the executable whose notice "後で" put off
};

// The record of the catalogue there now; none when the file is missing or
// damaged, or was written for another catalogue file (a crash between the
// two writes, a catalogue built from a saved list, a copied folder).
std::optional<Record> read(const QString &programDir);
bool write(const QString &programDir, const Record &record);
// After an import has written the catalogue: the executable it ran and its list's build.
bool recordImport(const QString &programDir, const Stamp &ran, const QString &build);
QString writeFailedMessage(const QString &programDir);
// The build text of a saved -listxml output, whole ("0.251 (unknown)"); empty when it names none.
QString listBuild(const QString &xmlPath);
// The version alone, as the catalogue keeps it: the text before "(", trimmed.
QString versionPart(const QString &build);
// "後で": no notice for this executable until it changes.
bool putOff(const QString &programDir, const Stamp &exe);

enum class Verdict {
    NoProfile, // no executable to compare
    Agree,
    Stale,     // the current MAME is another version than the catalogue's
    Missing,   // the profile's executable does not exist
    NoAnswer,  // MAME told no version (printed nothing, failed, timed out)
    Unknown,   // the catalogue's MAME is not known (a catalogue made before the record)
};

struct Check {
    Verdict verdict = Verdict::NoProfile;
    QString catalogueBuild; // empty when unknown
    bool wholeBuild = false; // catalogueBuild is the list's whole build text, not only the catalogue's version
    QString catalogueExe;   // the executable the import ran; empty when not recorded
    QString mameBuild;      // the current MAME's answer to -version
    QString exe;            // the current profile's executable, resolved
    Stamp stamp;
    bool putOff = false;    // "後で" was pressed for exactly this executable
    bool askMame = false;   // plan's result: -version must be run to decide
};

// What is known without running MAME. EXEPATH is the profile's executable
// resolved (empty for no profile); CATALOGUEVERSION the catalogue's own
// version text, which stands in for a missing record.
Check plan(const QString &programDir, const QString &exePath, const QString &catalogueVersion);
// The verdict once MAME answered -version (none: no answer).
Check finish(Check planned, const std::optional<QString> &answer);
// MAME's -version output: its first line that is not blank.
std::optional<QString> versionAnswer(const QByteArray &output);
// The whole check, waiting for MAME up to TIMEOUTMS.
Check checkNow(const QString &programDir, const QString &exePath, const QString &catalogueVersion,
               int timeoutMs = kVersionTimeoutMs);

// The text for the status bar (and the tool); empty when there is nothing to say.
QString statusText(const Check &check);
// Whether the bar above the list offers the import.
bool offersImport(const Check &check);

} // namespace MameOrigin

// MAME's -version in the background: answered once, with the version or
// none when MAME could not start, printed nothing, or ran past the time-out.
class MameVersionQuery : public QObject {
    Q_OBJECT

public:
    explicit MameVersionQuery(QObject *parent = nullptr);
    ~MameVersionQuery() override;
    void start(const QString &program, int timeoutMs = MameOrigin::kVersionTimeoutMs);
    // Drops a run still going; it answers nothing.
    void cancel();
    bool running() const { return m_process != nullptr; }

signals:
    void answered(bool ok, const QString &version);

private:
    void end(bool ok, const QString &version);

    QProcess *m_process = nullptr;
    QTimer m_timer;
};
