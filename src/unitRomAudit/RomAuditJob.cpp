/*
 * Runs one audit at a time on a QThread created for each start. The worker writes into m_running
 * through a pointer until QThread::finished triggers collect, which moves that result into m_last.
 * The loaded ROM table is kept across runs and reused only when the file's modification time and
 * size match those recorded at the previous start. Stopping goes through the shared
 * SignalProgress: cancel and the destructor request a stop, and the worker marks the outcome
 * incomplete when one was requested.
 */
#include "unitRomAudit/RomAuditJob.h"

#include "Common/SignalProgress.h"
#include "Common/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

RomAuditJob::RomAuditJob(const QString &programDir, QObject *parent)
    : QObject(parent), m_path(QDir(programDir).filePath(RomTable::fileName()))
{
    m_progress = new SignalProgress(this);
}

RomAuditJob::~RomAuditJob()
{
    // The worker writes into m_running, a member, so the destructor must stop it and wait before
    // the object goes away.
    if (m_thread) {
        m_progress->requestStop();
        m_thread->wait();
        delete m_thread;
    }
}

QString RomAuditJob::missingTableMessage()
{
    return QStringLiteral("ROMの情報がありません。  \r\n「ゲームリスト更新」でMAMEからゲームリストを読み込み直してください。  ");
}

bool RomAuditJob::start(const QStringList &names, const RomAudit::Options &options)
{
    // m_running is the only output slot, so a second start is refused while a run is under way.
    if (m_thread)
        return false;
    // Without clearing, a stop requested for the previous run would end this one at once.
    m_progress->clearStop();
    m_running = Outcome();
    m_running.options = options;
    m_running.names = names;
    m_running.when = QDateTime::currentDateTime();

    // The table is read again only when an import replaced it.
    const QFileInfo info(m_path);
    std::shared_ptr<const RomTable::Table> cached;
    // The new time and size are recorded in any case, so the next start compares against the file
    // as it is now.
    if (m_table && info.exists() && info.lastModified() == m_tableTime && info.size() == m_tableSize)
        cached = m_table;
    m_tableTime = info.lastModified();
    m_tableSize = info.size();

    const QString path = m_path;
    SignalProgress *progress = m_progress;
    Outcome *out = &m_running;
    // The lambda captures copies of the path, the table pointer and the progress; out points into
    // this object, which stays alive until the thread has ended.
    m_thread = QThread::create([path, cached, progress, out] {
        try {
            std::shared_ptr<const RomTable::Table> table = cached;
            if (!table) {
                progress->setText(QStringLiteral("ROMの情報を読み込んでいます..."));
                progress->setAmount(0, 0);
                std::optional<RomTable::Table> loaded = RomTable::load(path);
                if (!loaded) {
                    // A missing table leaves table null and complete false, so collect drops the
                    // cache.
                    out->error = missingTableMessage();
                    return;
                }
                table = std::make_shared<const RomTable::Table>(std::move(*loaded));
            }
            out->table = table;
            out->results = RomAudit::run(*table, out->names, out->options, progress);
            // A run that a stop cut short counts as incomplete, even though its partial results
            // are kept.
            out->complete = !progress->stopRequested();
        } catch (const TextFile::ReadError &e) {
            out->error = e.message();
        } catch (const std::exception &e) {
            out->error = QString::fromLocal8Bit(e.what());
        }
    });
    connect(m_thread, &QThread::finished, this, &RomAuditJob::collect);
    m_thread->start();
    emit started();
    return true;
}

void RomAuditJob::cancel()
{
    m_progress->requestStop();
}

void RomAuditJob::collect()
{
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // A run that got no table clears the cache; a size of -1 matches no file, so the next start
    // reloads.
    if (m_running.table) {
        m_table = m_running.table;
    } else {
        m_table.reset();
        m_tableSize = -1;
    }
    m_last = std::move(m_running);
    // After the reset, runningNames is empty between runs.
    m_running = Outcome();
    m_hasOutcome = true;
    emit finished();
}
