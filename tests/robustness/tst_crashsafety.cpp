// A program killed while it saves leaves each of its files whole: the old one
// or the new one, never a mixture and never none.
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

namespace {

// The files compared after every kill; initTestCase requires each one to be non-empty in the "old"
// save and different in the "new" save.
const QStringList kFiles = {"kestrelan.ini", "favorites.ini", "mame32j.lst", "kestrelan.data"};
// With 200 rounds, the final check needs each file to have come out new in at least one round and
// old in at least one other.
constexpr int kRounds = 200;

// Runs the SAVE_LOOP helper once with a mode and a folder. It is true only when the helper ends
// normally with exit code 0 within 60 seconds; a timeout, a crash or a nonzero code all give
// false.
bool runSaver(const QString &mode, const QString &dir)
{
    QProcess p;
    p.start(TestUtil::built(SAVE_LOOP), {mode, dir});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir m_old, m_new;
    QHash<QString, QByteArray> m_oldBytes, m_newBytes;

private slots:
    // Builds the two reference snapshots. Because each old file must differ from its new
    // counterpart, the later test can tell the two apart; if they were equal, any surviving file
    // would count as both.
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

    void aKillDuringSavingLeavesTheOldOrTheNewFile()
    {
        QHash<QString, int> newSeen;
        int roundsBetweenFiles = 0;
        for (int round = 0; round < kRounds; ++round) {
            // Each round gets a fresh folder seeded with the old files, so a file holding the new
            // bytes can only have been written during this round.
            QTemporaryDir work;
            for (const QString &f : kFiles)
                QVERIFY(QFile::copy(m_old.filePath(f), work.filePath(f)));

            QProcess saver;
            saver.start(TestUtil::built(SAVE_LOOP), {"loop", work.path()});
            QVERIFY(saver.waitForStarted());
            // Waits for a whole "writing" line, so the random delay is timed from the helper's own
            // report that it has begun, not from process start.
            while (!saver.canReadLine())
                QVERIFY2(saver.waitForReadyRead(30000), "the saver never started writing");
            QCOMPARE(saver.readLine(), QByteArray("writing\n"));
            // The experiment: a random moment within the first few saves.
            ::usleep(QRandomGenerator::global()->bounded(60000));
            // SIGKILL cannot be caught or handled, so the helper gets no chance to finish the save
            // it is in; that is why the exit status must be CrashExit and not a normal exit.
            QCOMPARE(::kill(static_cast<pid_t>(saver.processId()), SIGKILL), 0);
            QVERIFY(saver.waitForFinished(30000));
            QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

            int fromNew = 0;
            for (const QString &f : kFiles) {
                const QString path = work.filePath(f);
                QVERIFY2(QFile::exists(path), qPrintable(QStringLiteral("round %1: %2 is missing").arg(round).arg(f)));
                const QByteArray bytes = TestUtil::readFile(path);
                const bool isNew = bytes == m_newBytes[f];
                QVERIFY2(isNew || bytes == m_oldBytes[f],
                         qPrintable(QStringLiteral("round %1: %2 is neither the old nor the new file (%3 bytes)")
                                        .arg(round).arg(f).arg(bytes.size())));
                // A bool adds as 0 or 1, so newSeen counts the rounds in which each file was
                // already new.
                newSeen[f] += isNew;
                fromNew += isNew;
            }
            // Counts rounds where some files were new and others still old, meaning the kill fell
            // between two files of one save. With four files, fromNew of 1, 2 or 3 counts; 0 or 4
            // does not.
            roundsBetweenFiles += fromNew != 0 && fromNew != kFiles.size();
        }
        qInfo("%d rounds; killed between two files in %d; new settings %d, favourites %d, titles %d, catalogue %d",
              kRounds, roundsBetweenFiles, newSeen["kestrelan.ini"], newSeen["favorites.ini"], newSeen["mame32j.lst"],
              newSeen["kestrelan.data"]);
        // Kills landed at varied moments, not all before the first save or after a whole cycle.
        for (const QString &f : kFiles)
            QVERIFY2(newSeen[f] > 0 && newSeen[f] < kRounds, qPrintable(f));
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
