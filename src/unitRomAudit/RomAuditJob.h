#pragma once

#include "Common/RomAudit.h"
#include "Common/RomTable.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QThread;
class SignalProgress;

// An audit run on a worker thread: it reads the ROM table of the program
// folder (again only when the file changed), audits the named sets and
// reports progress through signals, so the windows stay responsive and a
// stop request ends it early.
class RomAuditJob : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        std::shared_ptr<const RomTable::Table> table; // the results point into it
        std::vector<RomAudit::SetResult> results;
        RomAudit::Options options;
        QStringList names;                             // as asked; empty for every set
        QDateTime when;
        bool complete = false;                         // false: cancelled, or it failed
        QString error;                                 // the message when it could not run
    };

    explicit RomAuditJob(const QString &programDir, QObject *parent = nullptr);
    ~RomAuditJob() override;

    // Starts an audit of NAMES (every set when empty); false while one runs.
    bool start(const QStringList &names, const RomAudit::Options &options);
    void cancel();
    bool running() const { return m_thread != nullptr; }
    // The sets the running audit was asked for (empty: every set).
    const QStringList &runningNames() const { return m_running.names; }
    SignalProgress *progress() const { return m_progress; }
    // The last finished audit.
    const Outcome &last() const { return m_last; }
    bool hasOutcome() const { return m_hasOutcome; }

    // The message for a program folder without the table.
    static QString missingTableMessage();

signals:
    void started();
    void finished();

private:
    void collect();

    QString m_path;
    SignalProgress *m_progress = nullptr;
    QThread *m_thread = nullptr;
    Outcome m_running;
    Outcome m_last;
    bool m_hasOutcome = false;
    // The table read last, and the file's state it was read from.
    std::shared_ptr<const RomTable::Table> m_table;
    QDateTime m_tableTime;
    qint64 m_tableSize = -1;
};
