#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// One running copy per user and display session, as the Windows program has
// one per logon session: a second start in the same session asks the first
// to come forward and ends; a start on another display is a copy of its own.
// Two copies never share one program folder, whatever their sessions.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Result {
        First,          // this copy runs: the session's server listens, the folder is held
        OtherRaised,    // a copy of this session was asked to come forward; end quietly
        FolderInUse,    // another session's copy works on this program folder
        Unavailable     // the session's copy holds the lock but did not answer
    };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    Result start(const QString &programFolder);

    // The folder that holds the session's socket and lock: XDG_RUNTIME_DIR
    // when it is the user's own, otherwise a folder only the user can open
    // (created in /tmp, never in TMPDIR, which differs between starts).
    // Empty when neither can be had.
    static QString runtimeFolder();
    // The session's name: user and display (X11 or Wayland; the login
    // session without either).
    static QString sessionName();
    // The socket's full path, empty when there is no runtime folder.
    static QString serverPath();

    static QString folderInUseMessage(const QString &programFolder);

signals:
    // A later start of this session asked for the window.
    void raiseRequested();

private:
    bool askRunningCopy(const QString &path);

    std::unique_ptr<QLockFile> m_sessionLock;
    std::unique_ptr<QLockFile> m_folderLock;
    QLocalServer m_server;
};
