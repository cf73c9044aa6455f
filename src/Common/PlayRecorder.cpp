/*
 * Records each start of MAME through PlayHistory before launching it, then watches the detached
 * process through a pid descriptor and a QSocketNotifier, and records its rounded length when it
 * ends. Watched runs live in m_runs keyed by descriptor; changed, ended and failed tell the window
 * what happened.
 */
#include "Common/PlayRecorder.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A descriptor that becomes readable when the process ends; works for a
// process that is not our child (a detached start is re-parented).
int openPidDescriptor(qint64 pid)
{
#ifdef SYS_pidfd_open
    // Returns -1 with errno set on failure; ESRCH means the process no longer exists.
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

PlayRecorder::PlayRecorder(const QString &programDir, QObject *parent) : QObject(parent), m_history(programDir) {}

PlayRecorder::~PlayRecorder()
{
    // The processes go on; only our descriptors close.
    for (const Watched &w : std::as_const(m_runs)) {
        delete w.notifier;
        ::close(w.fd);
    }
}

QString PlayRecorder::open()
{
    if (!m_history.load())
        return m_history.error();
    QString message = m_history.repairDamage();
    // A closeOpen failure is reported only when repairDamage gave no message of its own.
    if (m_history.closeOpen() < 0 && message.isEmpty())
        message = m_history.error();
    return message;
}

void PlayRecorder::report(bool ok)
{
    if (!ok)
        emit failed(m_history.error());
    emit changed();
}

QString PlayRecorder::start(const Launcher::Process &process, const PlayRun &run, bool watch)
{
    // Recorded before Launcher::start, so the start is on disk before MAME runs.
    const QString id = m_history.begin(run.machine, run.soft, run.profile);
    if (id.isEmpty())
        emit failed(m_history.error());
    else if (const QString repaired = m_history.takeRepairMessage(); !repaired.isEmpty())
        emit failed(repaired);
    qint64 pid = 0;
    const QString error = Launcher::start(process, &pid);
    if (!error.isEmpty()) {
        // A launch that failed removes the entry just recorded.
        if (!id.isEmpty())
            report(m_history.forget(id));
        return error;
    }
    if (id.isEmpty())
        return QString();
    if (watch)
        watchPid(id, run.machine, pid);
    else
        report(m_history.finish(id, PlayEntry::Unknown));
    if (watch)
        emit changed();
    return QString();
}

void PlayRecorder::watchPid(const QString &id, const QString &machine, qint64 pid)
{
    const int fd = openPidDescriptor(pid);
    if (fd < 0) {
        // errno is read at once, before any other call can change it.
        const bool gone = errno == ESRCH;
        // Ended before it could be watched, or cannot be watched at all.
        QTimer::singleShot(0, this, [this, id, machine, gone] {
            finish(id, machine, gone ? 0 : PlayEntry::Unknown);
        });
        return;
    }
    Watched w;
    w.id = id;
    w.machine = machine;
    w.fd = fd;
    w.clock.start();
    w.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(w.notifier, &QSocketNotifier::activated, this, [this, fd] {
        // Erased before closing, so a repeated activation finds nothing and returns.
        const auto at = m_runs.find(fd);
        if (at == m_runs.end())
            return;
        const Watched done = *at;
        m_runs.erase(at);
        done.notifier->setEnabled(false);
        // deleteLater because this runs inside the notifier's own signal.
        done.notifier->deleteLater();
        ::close(done.fd);
        // Milliseconds rounded to the nearest second: 1499 gives 1, 1500 gives 2.
        finish(done.id, done.machine, (done.clock.elapsed() + 500) / 1000);
    });
    m_runs.insert(fd, w);
}

void PlayRecorder::finish(const QString &id, const QString &machine, qint64 seconds)
{
    const bool ok = m_history.finish(id, seconds);
    report(ok);
    emit ended(machine, seconds);
}
