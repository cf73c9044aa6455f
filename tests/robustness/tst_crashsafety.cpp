// A program killed while it saves leaves each of its files whole: the old one
// or the new one, never a mixture and never none.
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

namespace {

// In the order the saver writes them.
const QStringList kFiles = {"kestrelan.ini", "favorites.ini", "mame32j.lst", "kestrelan.data"};
// Two whole cycles: each file written new over old, then old over new.
constexpr int kSteps = 8;

bool runSaver(const QString &mode, const QString &dir)
{
    QProcess p;
    p.start(SAVE_LOOP, {mode, dir});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The saver's next line without its line end; "(none)" when it wrote none.
QByteArray nextLine(QProcess &p)
{
    while (!p.canReadLine()) {
        if (!p.waitForReadyRead(30000))
            return QByteArrayLiteral("(none)");
    }
    return p.readLine().chopped(1);
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir m_old, m_new;
    QHash<QString, QByteArray> m_oldBytes, m_newBytes;

    // What step STEP writes: its file and the bytes it holds afterwards.
    QString fileOf(int step) const { return kFiles[step % kFiles.size()]; }
    QByteArray bytesOf(int step) const
    {
        return (step / kFiles.size()) % 2 == 0 ? m_newBytes[fileOf(step)] : m_oldBytes[fileOf(step)];
    }

private slots:
    void initTestCase()
    {
        QVERIFY(runSaver("old", m_old.path()));
        QVERIFY(runSaver("new", m_new.path()));
        for (const QString &f : kFiles) {
            m_oldBytes[f] = TestUtil::readFile(m_old.filePath(f));
            m_newBytes[f] = TestUtil::readFile(m_new.filePath(f));
            QVERIFY2(!m_oldBytes[f].isEmpty() && m_oldBytes[f] != m_newBytes[f], qPrintable(f));
        }
    }

    // The saver is killed after each of its lines in turn: right after it
    // began a file (the kill lands in the write or just after it) and right
    // after it finished one (between two files).
    void aKillDuringSavingLeavesTheOldOrTheNewFile_data()
    {
        QTest::addColumn<int>("killStep");
        QTest::addColumn<bool>("afterStart");
        for (int step = 0; step < kSteps; ++step) {
            for (bool afterStart : {true, false}) {
                const QString name = QStringLiteral("%1 %2 (%3)")
                                         .arg(QLatin1String(afterStart ? "writing" : "wrote"), fileOf(step),
                                              QLatin1String(step < kFiles.size() ? "old to new" : "new to old"));
                QTest::newRow(qPrintable(name)) << step << afterStart;
            }
        }
    }

    void aKillDuringSavingLeavesTheOldOrTheNewFile()
    {
        QFETCH(int, killStep);
        QFETCH(bool, afterStart);
        QTemporaryDir work;
        QHash<QString, QByteArray> expected;
        for (const QString &f : kFiles) {
            QVERIFY(QFile::copy(m_old.filePath(f), work.filePath(f)));
            expected[f] = m_oldBytes[f];
        }
        QProcess saver;
        saver.start(SAVE_LOOP, {"steps", work.path()});
        QVERIFY(saver.waitForStarted());
        QCOMPARE(nextLine(saver), QByteArray("ready"));
        // Each step runs when asked, so the saver is never further than the line just read.
        for (int step = 0;; ++step) {
            QCOMPARE(saver.write("go\n"), qint64(3));
            saver.waitForBytesWritten(30000);
            QCOMPARE(nextLine(saver), "start " + fileOf(step).toUtf8());
            if (step == killStep && afterStart)
                break;
            QCOMPARE(nextLine(saver), "done " + fileOf(step).toUtf8());
            expected[fileOf(step)] = bytesOf(step);
            if (step == killStep)
                break;
        }
        QCOMPARE(::kill(static_cast<pid_t>(saver.processId()), SIGKILL), 0);
        QVERIFY(saver.waitForFinished(30000));
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        for (const QString &f : kFiles) {
            const QString path = work.filePath(f);
            QVERIFY2(QFile::exists(path), qPrintable(f + " is missing"));
            const QByteArray bytes = TestUtil::readFile(path);
            // The file in the write may be either whole one; every other is as last written.
            const bool inWrite = afterStart && f == fileOf(killStep);
            QVERIFY2(bytes == expected[f] || (inWrite && bytes == bytesOf(killStep)),
                     qPrintable(QStringLiteral("%1 is not the file last written (%2 bytes)").arg(f).arg(bytes.size())));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
