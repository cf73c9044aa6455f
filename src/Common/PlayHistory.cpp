/*
 * Keeps the play history in a tab-separated text file: a format line, then one line per run giving
 * id, UTC start, length, machine, software and profile. toLines and fromLines convert between
 * entries and lines, and load reads the file. Every change (begin, finish, forget, closeOpen,
 * repairDamage) goes through change(), which takes a lock file, re-reads the file, edits a copy of
 * the entries and writes the whole file back. m_entries, m_problems and m_figures are refreshed
 * together after a read or a successful write, so the per-machine figures and recent lists match
 * the last state seen.
 */
#include "Common/PlayHistory.h"

#include "Common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>

#include <algorithm>

namespace {

// First line of every written file; fromLines compares it exactly, tab included.
const QString kPlaysFormat = QStringLiteral("kestrelan-plays\t1");

// Waits this long for another writer (the window or kestrelan-tool) to finish.
constexpr int kPlaysLockWaitMs = 5000;

// Encodes a length for the file: Open as "-", Unknown as "?", anything else as its decimal digits.
QString playsSeconds(qint64 seconds)
{
    if (seconds == PlayEntry::Open)
        return QStringLiteral("-");
    if (seconds == PlayEntry::Unknown)
        return QStringLiteral("?");
    return QString::number(seconds);
}

bool readPlaysSeconds(QStringView text, qint64 &seconds)
{
    if (text == u"-") {
        seconds = PlayEntry::Open;
        return true;
    }
    if (text == u"?") {
        seconds = PlayEntry::Unknown;
        return true;
    }
    // Digits only, so no sign is accepted and negatives come only from the two codes above; at
    // most 12 digits keeps the value far inside qint64.
    if (text.isEmpty() || text.size() > 12)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    seconds = text.toLongLong();
    return true;
}

bool playNewerFirst(const PlayEntry &a, const PlayEntry &b)
{
    // Strictly greater, so runs with equal starts count as equivalent and a stable sort keeps
    // their order.
    return a.start > b.start;
}

} // namespace

QString PlayHistory::fileName()
{
    return QStringLiteral("kestrelan.plays");
}

QString PlayHistory::damagedFileName()
{
    return QStringLiteral("kestrelan.plays.bad");
}

PlayHistory::PlayHistory(const QString &programDir) : m_dir(programDir) {}

QString PlayHistory::filePath() const
{
    return QDir(m_dir).filePath(fileName());
}

QStringList PlayHistory::toLines(const std::vector<PlayEntry> &entries)
{
    QStringList lines{kPlaysFormat};
    for (const PlayEntry &e : entries) {
        // The start is written in UTC to ISO precision, which has no milliseconds; begin() drops
        // them to match.
        lines << TextFile::joinFields({e.id, e.start.toUTC().toString(Qt::ISODate), playsSeconds(e.seconds),
                                       e.machine, e.soft, e.profile});
    }
    return lines;
}

std::vector<PlayEntry> PlayHistory::fromLines(const QStringList &lines, QStringList *problems)
{
    std::vector<PlayEntry> out;
    // Reports a 1-based line number; a null problems pointer means the caller wants only the
    // entries.
    auto bad = [problems](int line) {
        if (problems)
            problems->append(QStringLiteral("%1行目").arg(line));
    };
    // Without its format line the file is damaged, but its lines may still be runs.
    const bool formatLine = !lines.isEmpty() && lines.first() == kPlaysFormat;
    if (!lines.isEmpty() && !formatLine)
        bad(1);
    for (int i = formatLine ? 1 : 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QStringList f = TextFile::splitTab(lines[i]);
        PlayEntry e;
        bool ok = f.size() == 6;
        if (ok) {
            e.id = f[0];
            e.start = QDateTime::fromString(f[1], Qt::ISODate);
            e.machine = f[3];
            e.soft = f[4];
            e.profile = f[5];
            // A run needs an id, a valid start, a machine and a readable length; soft and profile
            // may be empty.
            ok = !e.id.isEmpty() && e.start.isValid() && !e.machine.isEmpty() && readPlaysSeconds(f[2], e.seconds);
        }
        if (!ok) {
            if (i > 0)
                bad(i + 1);
            continue;
        }
        // A start written with another offset is normalised, so comparisons and figures use UTC
        // only.
        e.start = e.start.toUTC();
        out.push_back(std::move(e));
    }
    return out;
}

bool PlayHistory::load()
{
    // Cleared first so a failed read leaves an empty history rather than stale entries; m_error
    // keeps its old text until a new failure.
    m_problems.clear();
    m_entries.clear();
    const QString path = filePath();
    bool ok = true;
    // A missing file is an empty history and counts as success.
    if (QFileInfo::exists(path)) {
        try {
            m_entries = fromLines(TextFile::readLines(path, TextFile::Fallback::Utf8), &m_problems);
        } catch (const TextFile::ReadError &e) {
            m_error = e.message();
            ok = false;
        }
    }
    // Rebuilt even after a failure, so the figures match the now empty entries.
    computeFigures();
    return ok;
}

bool PlayHistory::write(const std::vector<PlayEntry> &entries)
{
    if (TextFile::writeLines(filePath(), toLines(entries), TextFile::Encoding::Utf8))
        return true;
    m_error = QStringLiteral("再生履歴ファイル「%1」に書き込めません。").arg(QDir::toNativeSeparators(filePath()));
    return false;
}

// Reads the file as it is now, applies the change and writes it back, all
// under the folder's lock. A damaged file is kept aside before it is rewritten.
template <typename Change> bool PlayHistory::change(Change &&apply)
{
    QLockFile lock(filePath() + QStringLiteral(".lock"));
    // LockFailedError means another process still holds the lock after the wait; any other lock
    // error is reported as a write failure.
    if (!lock.tryLock(kPlaysLockWaitMs)) {
        m_error = lock.error() == QLockFile::LockFailedError
            ? QStringLiteral("再生履歴ファイル「%1」が使用中です。").arg(QDir::toNativeSeparators(filePath()))
            : QStringLiteral("再生履歴ファイル「%1」に書き込めません。").arg(QDir::toNativeSeparators(filePath()));
        return false;
    }
    // Re-reading under the lock makes the edit apply to what other writers saved, not to this
    // object's older copy.
    if (!load())
        return false;
    std::vector<PlayEntry> next = m_entries;
    // The edit returning false means nothing changed: success without writing, and a damaged file
    // is left untouched.
    if (!apply(next))
        return true;
    QString repaired;
    if (!m_problems.isEmpty()) {
        const QString kept = QDir(m_dir).filePath(damagedFileName());
        // QFile::copy does not overwrite, so an older kept copy is removed first; only the latest
        // damaged file is kept.
        QFile::remove(kept);
        if (!QFile::copy(filePath(), kept)) {
            m_error = QStringLiteral("再生履歴ファイル「%1」を保存できません。").arg(QDir::toNativeSeparators(kept));
            return false;
        }
        repaired = QStringLiteral("再生履歴ファイル「%1」の%2が読めません。読めた記録は残し、元のファイルは「%3」に保存しました。")
                       .arg(fileName(), m_problems.join(QStringLiteral("、")), damagedFileName());
    }
    if (!write(next))
        return false;
    // Set only once the rewrite succeeded, so a failed write leaves no message claiming the file
    // was repaired.
    if (!repaired.isEmpty())
        m_repaired = repaired;
    m_entries = std::move(next);
    // The written file holds only readable entries, so no problems remain.
    m_problems.clear();
    computeFigures();
    return true;
}

QString PlayHistory::begin(const QString &machine, const QString &soft, const QString &profile,
                           const QDateTime &start)
{
    PlayEntry e;
    e.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.machine = machine;
    e.soft = soft;
    e.profile = profile;
    e.start = start.toUTC();
    // Stored to the second, as the file keeps it.
    e.start.setTime(QTime(e.start.time().hour(), e.start.time().minute(), e.start.time().second()));
    const bool ok = change([&e](std::vector<PlayEntry> &entries) {
        entries.push_back(e);
        return true;
    });
    return ok ? e.id : QString();
}

bool PlayHistory::finish(const QString &id, qint64 seconds)
{
    return change([&](std::vector<PlayEntry> &entries) {
        for (PlayEntry &e : entries) {
            if (e.id == id) {
                // Any negative length, Open included, is stored as Unknown; an id not in the file
                // changes nothing and the call still returns true.
                e.seconds = seconds < 0 ? PlayEntry::Unknown : seconds;
                return true;
            }
        }
        return false;
    });
}

bool PlayHistory::forget(const QString &id)
{
    return change([&](std::vector<PlayEntry> &entries) {
        const auto at = std::find_if(entries.begin(), entries.end(), [&](const PlayEntry &e) { return e.id == id; });
        // An id not in the file leaves it unwritten and the call returns true.
        if (at == entries.end())
            return false;
        entries.erase(at);
        return true;
    });
}

int PlayHistory::closeOpen()
{
    int closed = 0;
    const bool ok = change([&closed](std::vector<PlayEntry> &entries) {
        for (PlayEntry &e : entries) {
            if (e.seconds == PlayEntry::Open) {
                e.seconds = PlayEntry::Unknown;
                ++closed;
            }
        }
        // With no open runs the file is not rewritten and 0 is returned.
        return closed > 0;
    });
    return ok ? closed : -1;
}

QString PlayHistory::repairDamage()
{
    // The edit changes no entry; returning true when lines were unreadable makes change() keep the
    // damaged file aside and rewrite it from the readable entries. With no problems nothing is
    // written and the returned message is empty.
    const bool ok = change([this](std::vector<PlayEntry> &) { return !m_problems.isEmpty(); });
    return ok ? takeRepairMessage() : m_error;
}

void PlayHistory::computeFigures()
{
    m_figures.clear();
    for (const PlayEntry &e : m_entries) {
        Figures &f = m_figures[e.machine];
        ++f.count;
        // Open and Unknown are both negative, so both count as unknown; Open runs count as running
        // as well.
        if (e.seconds >= 0)
            f.seconds += e.seconds;
        else
            ++f.unknown;
        if (e.seconds == PlayEntry::Open)
            ++f.running;
        // last ends as the latest start among the machine's runs.
        if (!f.last.isValid() || e.start > f.last)
            f.last = e.start;
    }
}

QStringList PlayHistory::top(int n) const
{
    QStringList names = m_figures.keys();
    // Most runs first, then most known seconds, then name; two machines with 3 runs each are
    // ordered by total time.
    std::sort(names.begin(), names.end(), [this](const QString &a, const QString &b) {
        const Figures &fa = m_figures[a], &fb = m_figures[b];
        if (fa.count != fb.count)
            return fa.count > fb.count;
        if (fa.seconds != fb.seconds)
            return fa.seconds > fb.seconds;
        return a < b;
    });
    // A negative n keeps every machine.
    if (n >= 0 && names.size() > n)
        names.resize(n);
    return names;
}

std::vector<PlayEntry> PlayHistory::recentRuns(int n) const
{
    std::vector<PlayEntry> runs = m_entries;
    // Runs of the same second keep the file's order, the later one first.
    std::reverse(runs.begin(), runs.end());
    // File order A then B with the same start: reversed to B, A, which the stable sort keeps.
    std::stable_sort(runs.begin(), runs.end(), playNewerFirst);
    if (n >= 0 && runs.size() > size_t(n))
        runs.resize(size_t(n));
    return runs;
}

QStringList PlayHistory::recentMachines(int n) const
{
    QStringList out;
    // Walks every run newest first, so each machine is placed by its latest run; a negative n
    // means no limit.
    for (const PlayEntry &e : recentRuns(-1)) {
        if (n >= 0 && out.size() >= n)
            break;
        if (!out.contains(e.machine))
            out << e.machine;
    }
    return out;
}

QString PlayHistory::duration(qint64 seconds)
{
    // Negative lengths show as 0:00:00. Hours are neither padded nor wrapped: 3725 gives 1:02:05
    // and 90000 gives 25:00:00.
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString PlayHistory::summary(const Figures &f)
{
    // No runs show a fixed text instead of a zero count.
    if (f.count == 0)
        return QStringLiteral("なし");
    QString text = QStringLiteral("%1回 / %2").arg(f.count).arg(duration(f.seconds));
    if (f.running > 0)
        text += QStringLiteral("（プレイ中）");
    // unknown includes running runs, so only the excess is shown: unknown 2 with running 1 appends
    // a count of 1.
    if (f.unknown > f.running)
        text += QStringLiteral("（時間不明 %1回）").arg(f.unknown - f.running);
    return text;
}
