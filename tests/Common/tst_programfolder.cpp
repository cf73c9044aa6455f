#include "Common/ProgramFolder.h"
#include "TestUtil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestProgramFolder : public QObject {
    Q_OBJECT

private slots:
    // The executable's folder is the program folder when it holds one of the
    // program's own files, the old catalogue name among them (whose rename
    // the start then does); otherwise the per-user data folder.
    void theExecutablesFolderWhenItHoldsTheProgramsFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("portable");
        QTest::newRow("portable.txt") << QStringList{"portable.txt"} << true;
        QTest::newRow("settings") << QStringList{"kestrelan.ini"} << true;
        QTest::newRow("catalogue") << QStringList{"kestrelan.data"} << true;
        QTest::newRow("old catalogue only") << QStringList{"kestrelan.res"} << true;
        QTest::newRow("nothing of ours") << QStringList{"mame32j.lst", "readme.txt"} << false;
        QTest::newRow("a build tree") << QStringList{"kestrelan.res", "CMakeCache.txt"} << false;
    }
    void theExecutablesFolderWhenItHoldsTheProgramsFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, portable);
        QTemporaryDir exe, data;
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        for (const QString &f : files)
            TestUtil::writeFile(QDir(exe.path()).filePath(f), "x");
        TestUtil::writeFile(QDir(exe.path()).filePath("kestrelan"), "program");
        const QString chosen = ProgramFolder::resolve(exe.path());
        QCOMPARE(chosen, portable ? QDir(exe.path()).absolutePath() : QDir(data.path()).filePath("Kestrelan"));
        QVERIFY(QDir(chosen).exists());
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
