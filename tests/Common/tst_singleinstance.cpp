#include "Common/SingleInstance.h"
#include "TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void setDisplay(const char *display)
{
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", display);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime;

private slots:
    void init()
    {
        // Private to the user, as a login session's runtime folder is.
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }

    // A start in the same session raises the first copy; a start on
    // another display is a copy of its own; no two copies share a folder.
    void copiesPerSession()
    {
        QTemporaryDir a, b;
        setDisplay(":7");
        SingleInstance first;
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QCOMPARE(first.start(a.path()), SingleInstance::Result::First);
        {
            SingleInstance second; // another program folder or HOME counts the same
            QCOMPARE(second.start(b.path()), SingleInstance::Result::OtherRaised);
        }
        QVERIFY(raised.wait(10000));
        {
            setDisplay(":7.0"); // the same display
            SingleInstance again;
            QCOMPARE(again.start(a.path()), SingleInstance::Result::OtherRaised);
        }
        setDisplay(":8");
        {
            SingleInstance sameFolder;
            QCOMPARE(sameFolder.start(a.path()), SingleInstance::Result::FolderInUse);
        }
        SingleInstance other;
        QSignalSpy otherRaised(&other, &SingleInstance::raiseRequested);
        QCOMPARE(other.start(b.path()), SingleInstance::Result::First);
        // Each session's copy answers its own later starts only.
        {
            SingleInstance third;
            QCOMPARE(third.start(a.path()), SingleInstance::Result::OtherRaised);
        }
        QVERIFY(otherRaised.wait(10000));
        QCOMPARE(raised.size(), 2);
    }

    // The socket lives in the user's runtime folder, named for user and
    // session; without one, in a folder only the user can open, whatever
    // TMPDIR says.
    void theSocketIsTheUsers()
    {
        setDisplay("localhost:10.0");
        const QString name = QStringLiteral("kestrelan-%1-localhost_10").arg(::getuid());
        QCOMPARE(SingleInstance::serverPath(), QDir(m_runtime.path()).filePath(name));

        QTemporaryDir open;
        QVERIFY(QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::ExeOther));
        for (const QByteArray &runtime : {QByteArray(), open.path().toLocal8Bit(), QByteArray("relative")}) {
            if (runtime.isEmpty())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", runtime);
            QTemporaryDir tmp;
            qputenv("TMPDIR", tmp.path().toLocal8Bit());
            const QString path = SingleInstance::serverPath();
            qunsetenv("TMPDIR");
            const QString folder = QStringLiteral("/tmp/kestrelan-%1").arg(::getuid());
            QCOMPARE(path, folder + "/" + name);
            struct stat st {};
            QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
            QVERIFY(S_ISDIR(st.st_mode));
            QCOMPARE(st.st_uid, ::getuid());
            QCOMPARE(st.st_mode & 077, 0u);
        }
    }

    // The real program: a second start in its session ends at once and the
    // first keeps running; once the first has died (killed, leaving its lock
    // and socket behind), a start is the session's copy again.
    void theProgramKeepsOneCopyPerSession()
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("DISPLAY", ":7");
        env.remove("WAYLAND_DISPLAY");
        setDisplay(":7");
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(TestUtil::built(KESTRELAN_GUI), {});
        QVERIFY(first.waitForStarted());
        // It listens once it holds the session.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::serverPath()), 20000);
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(TestUtil::built(KESTRELAN_GUI), {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        {
            // Another program: the running copy is found by its lock all the same.
            SingleInstance guard;
            QCOMPARE(guard.start(home.filePath("other")), SingleInstance::Result::OtherRaised);
        }
        first.kill();
        QVERIFY(first.waitForFinished());
        QVERIFY(QFileInfo::exists(SingleInstance::serverPath()));
        SingleInstance after;
        QCOMPARE(after.start(home.filePath("data/Kestrelan")), SingleInstance::Result::First);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
