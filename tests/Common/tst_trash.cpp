/*
 * Checks Trash::move against a temporary HOME with XDG_DATA_HOME unset, so that the home trash
 * resolves under HOME/.local/share/Trash. A file or folder that moves must appear under files/
 * with a matching .trashinfo under info/, and the trash must not be readable by group or others. A
 * HOME that is a plain file must make the move fail and leave the item where it was.
 */
#include "Common/Trash.h"
#include "TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestTrash : public QObject {
    Q_OBJECT

private slots:
    // A fresh HOME has no ~/.local/share: the home trash is made there,
    // private to the user, and nothing lands in the current folder.
    void aFreshHomeGetsItsTrash_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }
    void aFreshHomeGetsItsTrash()
    {
        QFETCH(bool, folder);
        QTemporaryDir home, program;
        // The environment change lasts for the rest of the process; each test sets HOME for
        // itself.
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_DATA_HOME");
        const QString old = QDir::currentPath();
        // The current folder is the program folder, so anything created relative to it shows up in
        // the listing checks.
        QVERIFY(QDir::setCurrent(program.path()));
        const QString victim = program.filePath(folder ? "snap/galaga" : "snap/galaga.png");
        TestUtil::writeFile(folder ? victim + "/0000.png" : victim, "png");
        const bool moved = Trash::move(victim);
        // Restores the folder before any check runs, since a failing QVERIFY returns from the test
        // at once.
        QDir::setCurrent(old);
        QVERIFY(moved);
        QVERIFY(!QFileInfo::exists(victim));
        const QString trash = home.filePath(".local/share/Trash");
        QVERIFY(QFileInfo::exists(trash + (folder ? "/files/galaga/0000.png" : "/files/galaga.png")));
        QVERIFY(QFileInfo(trash + (folder ? "/info/galaga.trashinfo" : "/info/galaga.png.trashinfo")).isFile());
        QCOMPARE(QFileInfo(trash).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
        // The snap folder itself remains, now empty, and no stray trash folders appear beside it.
        QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"snap"});
        QCOMPARE(QDir(program.filePath("snap")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // A trash that cannot be made (HOME is a file) fails, and the file stays.
    void noTrashLeavesTheFile()
    {
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("home"), "not a folder");
        qputenv("HOME", dir.filePath("home").toLocal8Bit());
        qunsetenv("XDG_DATA_HOME");
        const QString victim = dir.filePath("galaga.png");
        TestUtil::writeFile(victim, "png");
        QVERIFY(!Trash::move(victim));
        QVERIFY(QFileInfo::exists(victim));
        // No trash folders may be created beside the victim as a fallback.
        QVERIFY(!QFileInfo::exists(dir.filePath("files")));
    }
};

QTEST_GUILESS_MAIN(TestTrash)
#include "tst_trash.moc"
