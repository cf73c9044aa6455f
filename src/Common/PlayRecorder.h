#pragma once

#include "Common/Launcher.h"
#include "Common/PlayHistory.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;

// What a start of MAME runs, for the play history.
struct PlayRun {
    QString machine;
    QString soft;
    QString profile;
};

// Starts MAME with its start recorded, and records its end. The start is on
// disk before MAME runs; the process is started detached (it outlives the
// program) and watched through a process descriptor, so nothing waits for it.
class PlayRecorder : public QObject {
    Q_OBJECT

public:
    explicit PlayRecorder(const QString &programDir, QObject *parent = nullptr);
    ~PlayRecorder() override;

    // At the program's start: reads the history; runs left open by an earlier
    // session become runs of unknown length; a damaged file is kept aside.
    // The message for the user, or empty.
    QString open();

    const PlayHistory &history() const { return m_history; }

    // Starts PROCESS as Launcher::start does. WATCH false records a run whose
    // end cannot be seen (MAME inside a terminal) as of unknown length.
    // Empty on success, else the message to show. A history that cannot be
    // written does not stop the start; it is reported through failed().
    QString start(const Launcher::Process &process, const PlayRun &run, bool watch = true);

    // Runs being watched.
    int watching() const { return static_cast<int>(m_runs.size()); }

signals:
    // The history changed (a start or an end).
    void changed();
    void ended(const QString &machine, qint64 seconds);
    void failed(const QString &message);

private:
    struct Watched {
        QString id;
        QString machine;
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
        QElapsedTimer clock;
    };
    void watchPid(const QString &id, const QString &machine, qint64 pid);
    void finish(const QString &id, const QString &machine, qint64 seconds);
    void report(bool ok);

    PlayHistory m_history;
    QHash<int, Watched> m_runs; // by descriptor
};
