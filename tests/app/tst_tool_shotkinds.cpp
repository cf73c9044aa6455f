/*
 * Checks the shot command's --kind option for each picture kind counted by PictureKinds.
 * initTestCase writes a catalogue whose first three records are vertical 224x288 games, and one
 * red 200x300 picture of puckman for each kind. The storage rotates with the kind's index: a loose
 * file in the kind's folder, a zip member under a puckman subfolder, or a 7z member. The
 * data-driven test expects pacman, a clone of puckman, to resolve to that picture, with a path
 * form that matches where it is stored. Other tests cover the default kind, a game with no
 * picture, writing a picture out and an unknown kind name.
 */
#include "Common/CatalogueFile.h"
#include "Common/PictureKinds.h"
#include "PictureArchiveWriter.h"
#include "TestUtil.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// kestrelan-tool shot --kind: every kind of picture, from its folder or the archives beside it.
class TestToolShotKinds : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Puts --dir to the shared folder ahead of the caller's arguments.
    TestUtil::ToolRun tool(const QStringList &args) { return TestUtil::runTool(QStringList{"--dir", m_dir.path()} + args); }
    // Builds the cleaned, native-separator path that the tool prints.
    QString native(const QString &relative) const
    {
        return QDir::toNativeSeparators(QDir::cleanPath(m_dir.filePath(relative)));
    }

private slots:
    void initTestCase()
    {
        // Five records: a shorter catalogue file is refused.
        Catalogue c = TestUtil::catalogueOf({"galaga", "pacman", "puckman", "xevious", "zaxxon"});
        c[1].Master = false;
        c[1].CloneOf = "puckman";
        c[1].MasterID = 2;
        for (int i = 0; i < 3; ++i) {
            c[i].ResX = 224;
            c[i].ResY = 288;
            c[i].Vertical = true;
            c[i].NumScreens = 1;
        }
        c.makers = QStringList{"Namco"};
        c.years = QStringList{"1980"};
        QVERIFY(CatalogueFile::write(m_dir.filePath("kestrelan.data"), c));
        // Each kind's picture of puckman in turn in the folder, in KIND.zip (in the game's
        // subfolder) and in KIND.7z; a 2:3 picture, so that the kinds' rules tell apart.
        const QByteArray png = PictureArchiveWriter::picture(QSize(200, 300), Qt::red);
        for (int k = 0; k < PictureKinds::kCount; ++k) {
            const QString dir = m_dir.filePath(PictureKinds::name(k));
            // k % 3 chooses one of three storage forms, so each kind has its picture in exactly
            // one place.
            switch (k % 3) {
            case 0: TestUtil::writeFile(dir + "/puckman.png", png); break;
            case 1: QVERIFY(PictureArchiveWriter::writeZip(dir + ".zip", {{"puckman/0000.png", png}})); break;
            default: QVERIFY(PictureArchiveWriter::write7z(dir + ".7z", {{"puckman.png", png}})); break;
            }
        }
    }

    void everyKindAnswers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("out");
        for (int k = 0; k < PictureKinds::kCount; ++k) {
            const QString name = PictureKinds::name(k);
            // A member of an archive is printed as the archive's path, then '/', then the member
            // name.
            const QString path = k % 3 == 0 ? native(name + "/puckman.png")
                               : k % 3 == 1 ? native(name + ".zip") + "/puckman/0000.png"
                                            : native(name + ".7z") + "/puckman.png";
            // Screens at the vertical game's 3:4; the others in their own 2:3, fitted.
            const QString sized = PictureKinds::isScreen(k) ? "ratio: 3:4\ntarget: 180x240\n" : "ratio: 2:3\ntarget: 160x240\n";
            QTest::newRow(qPrintable(name)) << name << QString("path: %1\n%2").arg(path, sized);
        }
    }

    void everyKindAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, out);
        const auto r = tool({"shot", "pacman", "--kind", kind});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, out);
    }

    void theDefaultIsTheSnapshotAndNoneIsEmpty()
    {
        // Leaving out --kind gives the same answer as asking for snap.
        QCOMPARE(tool({"shot", "pacman"}).out, tool({"shot", "pacman", "--kind", "snap"}).out);
        // Galaga has no picture of any kind: the fields are empty and the exit code is still 0.
        const auto r = tool({"shot", "galaga", "--kind", "flyers"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QString("path: \nratio: \ntarget: \n"));
    }

    void aPictureFromAnArchiveIsWritten()
    {
        const QString png = m_dir.filePath("flyer.png");
        const auto r = tool({"shot", "puckman", "--kind", "flyers", "--view", "100x100", "--png", png});
        QCOMPARE(r.exitCode, 0);
        const QImage out(png);
        // 2:3 fitted into 100x100 is 100 high and 66.7 wide, which rounds to 67; (33,50) is near
        // its centre.
        QCOMPARE(out.size(), QSize(67, 100));
        QCOMPARE(QColor(out.pixel(33, 50)), QColor(Qt::red));
    }

    void anUnknownKindIsAUsageError()
    {
        const auto r = tool({"shot", "pacman", "--kind", "flyer"});
        QCOMPARE(r.exitCode, 64);
        // The error for an unknown kind names the valid kinds, for example "flyers"; a --kind with
        // no value is also a usage error.
        QVERIFY2(r.err.contains("flyers"), qPrintable(r.err));
        QCOMPARE(tool({"shot", "pacman", "--kind"}).exitCode, 64);
    }
};

QTEST_GUILESS_MAIN(TestToolShotKinds)
#include "tst_tool_shotkinds.moc"
