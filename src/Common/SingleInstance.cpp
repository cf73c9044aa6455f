#include "Common/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder is the user's own when it is a real folder (no link), owned by
// the user and closed to everyone else.
bool ownPrivateFolder(const QString &path)
{
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if (::lstat(p.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString safePart(QString text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return text.replace(unsafe, QStringLiteral("_"));
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server.nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            emit raiseRequested();
        }
    });
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && ownPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString own = QStringLiteral("/tmp/kestrelan-%1").arg(::getuid());
    const QByteArray p = QFile::encodeName(own);
    ::mkdir(p.constData(), 0700);
    return ownPrivateFolder(own) ? own : QString();
}

QString SingleInstance::sessionName()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) {
        display = qEnvironmentVariable("DISPLAY");
        // ":0" and ":0.0" are one display; the screen number does not count.
        static const QRegularExpression screen(QStringLiteral("(:\\d+)\\.\\d+$"));
        display.replace(screen, QStringLiteral("\\1"));
    }
    if (display.isEmpty())
        display = QStringLiteral("session-") + qEnvironmentVariable("XDG_SESSION_ID");
    return QStringLiteral("kestrelan-%1-%2").arg(::getuid()).arg(safePart(display));
}

QString SingleInstance::serverPath()
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(sessionName());
}

QString SingleInstance::folderInUseMessage(const QString &programFolder)
{
    return QStringLiteral("このフォルダは別のKestrelanが使用中です。\n%1").arg(QDir::toNativeSeparators(programFolder));
}

bool SingleInstance::askRunningCopy(const QString &path)
{
    // The copy may still be starting: it holds the lock before it listens.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(250)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

SingleInstance::Result SingleInstance::start(const QString &programFolder)
{
    const QString path = serverPath();
    if (!path.isEmpty()) {
        // The lock, not the socket, says whether the session has a copy: a
        // socket file outlives a copy that crashed.
        m_sessionLock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        m_sessionLock->setStaleLockTime(0);
        if (!m_sessionLock->tryLock(0)) {
            m_sessionLock.reset();
            return askRunningCopy(path) ? Result::OtherRaised : Result::Unavailable;
        }
    }
    m_folderLock = std::make_unique<QLockFile>(QDir(programFolder).filePath(QStringLiteral("kestrelan.lock")));
    m_folderLock->setStaleLockTime(0);
    if (!m_folderLock->tryLock(0) && m_folderLock->error() == QLockFile::LockFailedError) {
        m_folderLock.reset();
        m_sessionLock.reset();
        return Result::FolderInUse;
    }
    // A folder that cannot hold the lock (read-only) does not stop the start.
    if (!path.isEmpty()) {
        QLocalServer::removeServer(path);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        m_server.listen(path);
    }
    return Result::First;
}
