#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// One start of MAME: what it ran, with which profile, when, and for how long.
struct PlayEntry {
    static constexpr qint64 Open = -1;    // started, its end not seen yet
    static constexpr qint64 Unknown = -2; // its end was never seen (or cannot be)

    QString id;
    QString machine;
    QString soft;
    QString profile;
    QDateTime start; // UTC
    qint64 seconds = Open;

    bool operator==(const PlayEntry &o) const
    {
        return id == o.id && machine == o.machine && soft == o.soft && profile == o.profile && start == o.start
            && seconds == o.seconds;
    }
};

// The play history of a program folder, kept in a file of its own beside the
// catalogue. Every change re-reads the file under a lock and replaces it
// atomically, so the window and kestrelan-tool never undo each other's
// entries, and an import (which never touches the file) loses none of them.
class PlayHistory {
public:
    static QString fileName(); // "kestrelan.plays"
    // Where the lines of a damaged file are kept before the file is rewritten.
    static QString damagedFileName(); // "kestrelan.plays.bad"

    explicit PlayHistory(const QString &programDir);

    QString filePath() const;

    // Reads the file (a missing one is an empty history). Lines that cannot be
    // read are left out and reported in problems(); false when the file
    // exists but cannot be read at all.
    bool load();
    const std::vector<PlayEntry> &entries() const { return m_entries; }
    const QStringList &problems() const { return m_problems; }

    // The changes. Each returns false (error() says why) when the file cannot
    // be written; the old file then stays as it was.
    // A new run started now; its id, or empty on failure.
    QString begin(const QString &machine, const QString &soft, const QString &profile,
                  const QDateTime &start = QDateTime::currentDateTimeUtc());
    bool finish(const QString &id, qint64 seconds);
    // A run that never started.
    bool forget(const QString &id);
    // Runs still open from an earlier session become runs of unknown length;
    // how many there were, -1 on failure.
    int closeOpen();
    // A damaged file is kept as damagedFileName() and replaced by the lines
    // that could be read. Empty when there was nothing to do, else the message
    // for the user (or the failure).
    QString repairDamage();
    QString error() const { return m_error; }
    // After a change that had to keep a damaged file aside (any change does):
    // the message for the user, once; else empty.
    QString takeRepairMessage() { return std::exchange(m_repaired, QString()); }

    // The figures of one machine.
    struct Figures {
        int count = 0;
        qint64 seconds = 0; // the known lengths only
        int unknown = 0;    // runs without a known length (running ones included)
        int running = 0;    // runs whose end has not been seen yet
        QDateTime last;
    };
    const QHash<QString, Figures> &figures() const { return m_figures; }
    Figures figuresOf(const QString &machine) const { return m_figures.value(machine); }
    // The N most played machines: by count, then time, then name.
    QStringList top(int n) const;
    // The N machines played last, newest first, each once.
    QStringList recentMachines(int n) const;
    // The N runs started last, newest first.
    std::vector<PlayEntry> recentRuns(int n) const;

    // "H:MM:SS".
    static QString duration(qint64 seconds);
    // Count and time as the information panel shows them.
    static QString summary(const Figures &f);

    // The file's lines for ENTRIES, and the entries of LINES (problems appended
    // to PROBLEMS as messages naming the line). Exposed for the tests.
    static QStringList toLines(const std::vector<PlayEntry> &entries);
    static std::vector<PlayEntry> fromLines(const QStringList &lines, QStringList *problems);

private:
    template <typename Change> bool change(Change &&apply);
    bool write(const std::vector<PlayEntry> &entries);
    void computeFigures();

    QString m_dir;
    std::vector<PlayEntry> m_entries;
    QStringList m_problems;
    QHash<QString, Figures> m_figures;
    QString m_error;
    QString m_repaired;
};
