/*
 * Runs the tool's info --memo, shot, titles export and list --search commands against one
 * temporary program folder shared by all slots, and checks their output and exit codes.
 * initTestCase builds that folder once: a five-record catalogue in which pacman is a clone of
 * puckman, a title list with Japanese titles and readings, history and mameinfo files, and a blue
 * 224x288 snapshot of puckman only. Every later call goes through tool(), so it reads that same
 * folder; the title exports add new files to it and leave the inputs as they were. In these tests
 * exit code 64 is a usage error, 2 an unknown game and 1 a failed write.
 */
#include "Common/CatalogueFile.h"
#include "Common/TextFile.h"
#include "TestUtil.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// The memo, the screenshot and the title exports through kestrelan-tool.
class TestToolPanels : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The --dir option always comes first, ahead of the subcommand and its own arguments.
    TestUtil::ToolRun tool(const QStringList &args) { return TestUtil::runTool(QStringList{"--dir", m_dir.path()} + args); }

private slots:
    void initTestCase()
    {
        Catalogue c = TestUtil::catalogueOf({"galaga", "pacman", "puckman", "xevious", "zaxxon"});
        // MasterID 2 is puckman's position in the list given to catalogueOf, so pacman's master is
        // puckman.
        c[1].Master = false;
        c[1].CloneOf = "puckman";
        c[1].MasterID = 2;
        // Only puckman has a resolution and the vertical flag; the shot rows below expect pacman
        // to get puckman's picture and 3:4 shape, and galaga to get nothing.
        c[2].ResX = 224;
        c[2].ResY = 288;
        c[2].Vertical = true;
        c[2].NumScreens = 1;
        c[0].DescE = "Galaga";
        c[0].Source = "galaga.cpp";
        c[1].DescE = "Pac-Man (Midway)";
        c[2].DescE = "Puck Man";
        // For galaga and puckman, the exports below show the title list's entries rather than
        // these copies of the English name.
        for (TRecordset &r : c.records)
            r.DescJ = r.Kana = r.DescE;
        c.makers = QStringList{"Namco"};
        c.years = QStringList{"1980"};
        QVERIFY(CatalogueFile::write(m_dir.filePath("kestrelan.data"), c));
        // A UTF-8 title list with a byte-order mark and CRLF lines; galaga's line has no reading
        // column.
        TestUtil::writeFile(m_dir.filePath("mame32j.lst"),
                            QByteArray("\xEF\xBB\xBF")
                                + QStringLiteral("puckman\tパックマン\tぱっく-まん\r\ngalaga\tギャラガ\r\n").toUtf8());
        // The history entry names both puckman and pacman, so pacman's memo finds it; the mameinfo
        // entry names pacman only.
        TestUtil::writeFile(m_dir.filePath("dats/history.dat"),
                            "$info=puckman,pacman\r\n$bio\r\n\r\nPuck Man history\r\n\r\n$end\r\n");
        TestUtil::writeFile(m_dir.filePath("dats/mameinfo.dat"),
                            "$info=pacman\r\n$mame\r\nclone\r\n\r\nnotes\r\n$end\r\n");
        QDir().mkpath(m_dir.filePath("snap"));
        QImage shot(224, 288, QImage::Format_RGB32);
        shot.fill(Qt::blue);
        QVERIFY(shot.save(m_dir.filePath("snap/puckman.png")));
    }

    void memoIsTheWindowsText()
    {
        auto r = tool({"info", "pacman", "--memo"});
        QCOMPARE(r.exitCode, 0);
        // The history body and the mameinfo lines are joined by three CRLFs; galaga has neither
        // entry, so only that separator is left.
        QCOMPARE(r.out, QString("Puck Man history\r\n\r\n\r\nclone\r\nnotes"));
        r = tool({"info", "galaga", "--memo"});
        QCOMPARE(r.out, QString("\r\n\r\n\r\n"));
        // An unknown game exits with 2.
        QCOMPARE(tool({"info", "nosuch", "--memo"}).exitCode, 2);
    }

    void shotDecidesPathRatioAndSize_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("out");
        // The tool prints a cleaned path with native separators, so the expected text is built the
        // same way.
        const QString path = QDir::toNativeSeparators(QDir::cleanPath(m_dir.filePath("snap/puckman.png")));
        QTest::newRow("default view") << QStringList{"pacman"}
                                      << QString("path: %1\nratio: 3:4\ntarget: 180x240\n").arg(path);
        // A 320-high view gives a 3:4 width of 240, which fits inside 244, so the target is
        // 240x320.
        QTest::newRow("vertical preset's view") << QStringList{"puckman", "--view", "244x320"}
                                                << QString("path: %1\nratio: 3:4\ntarget: 240x320\n").arg(path);
        // Without aspect keeping, the 224x288 picture already fits in 400x300 and is not enlarged;
        // the printed ratio is still 3:4.
        QTest::newRow("own proportions, no enlargement") << QStringList{"puckman", "--no-keep-aspect", "--view", "400x300"}
                                                         << QString("path: %1\nratio: 3:4\ntarget: 224x288\n").arg(path);
        // Galaga has no snapshot: the three labels are still printed with empty values, and stderr
        // stays empty.
        QTest::newRow("none") << QStringList{"galaga"} << QString("path: \nratio: \ntarget: \n");
    }

    void shotDecidesPathRatioAndSize()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, out);
        const auto r = tool(QStringList{"shot"} + options);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, out);
    }

    void shotWritesTheScaledPicture()
    {
        const QString png = m_dir.filePath("out.png");
        // A 3:4 picture fitted into 100x100 becomes 75 wide by 100 high, and (37,50) is near its
        // centre.
        const auto r = tool({"shot", "pacman", "--filter", "5", "--view", "100x100", "--png", png});
        QCOMPARE(r.exitCode, 0);
        const QImage out(png);
        QCOMPARE(out.size(), QSize(75, 100));
        QCOMPARE(QColor(out.pixel(37, 50)), QColor(Qt::blue));
        // Filter 5 is accepted here, while filter 3 and a view that is not WxH are both usage
        // errors.
        QCOMPARE(tool({"shot", "pacman", "--filter", "3"}).exitCode, 64);
        QCOMPARE(tool({"shot", "pacman", "--view", "wide"}).exitCode, 64);
    }

    void titlesExportInThreeForms()
    {
        QCOMPARE(tool({"titles", "export", "--utf8", m_dir.filePath("u.lst")}).exitCode, 0);
        // The UTF-8 export keeps the byte-order mark, puts galaga before puckman, leaves a
        // trailing tab where there is no reading, and writes a tilde where the input reading had a
        // hyphen.
        QCOMPARE(TestUtil::readFile(m_dir.filePath("u.lst")),
                 QByteArray("\xEF\xBB\xBF") + QStringLiteral("galaga\tギャラガ\t\r\npuckman\tパックマン\tぱっく~まん\r\n").toUtf8());
        QCOMPARE(tool({"titles", "export", "--sjis", m_dir.filePath("s.lst")}).exitCode, 0);
        // The Shift-JIS export, decoded back, keeps the hyphen in the reading.
        QCOMPARE(TextFile::decodeAnsi(TestUtil::readFile(m_dir.filePath("s.lst"))),
                 QStringLiteral("galaga\tギャラガ\t\r\npuckman\tパックマン\tぱっく-まん\r\n"));
        QCOMPARE(tool({"titles", "export", "--english", m_dir.filePath("e.lst")}).exitCode, 0);
        // Each English line holds the zip name, the English title and the source file, followed by
        // an empty field; only the first line is checked, and it keeps its '\r' because the split
        // is on '\n'.
        QCOMPARE(TestUtil::readFile(m_dir.filePath("e.lst")).split('\n').first(), QByteArray("galaga\tGalaga\tgalaga.cpp\t\r"));
        // Choosing two encodings is a usage error; a path in a folder that does not exist fails
        // with exit code 1 and a message.
        QCOMPARE(tool({"titles", "export", "--utf8", "--sjis", m_dir.filePath("x.lst")}).exitCode, 64);
        const auto failed = tool({"titles", "export", "--utf8", m_dir.filePath("no/such/folder/u.lst")});
        QCOMPARE(failed.exitCode, 1);
        QVERIFY(!failed.err.isEmpty());
    }

    void listSearchesTheReadingWhenAsked()
    {
        // Keeps only the first tab field of each non-empty line; the last line is the "found /
        // total" count.
        auto zips = [this](const QStringList &options) {
            const auto r = tool(QStringList{"list", "--search", QStringLiteral("ぱっく")} + options);
            QStringList out;
            for (const QString &l : r.out.split('\n', Qt::SkipEmptyParts))
                out << l.section('\t', 0, 0);
            return out;
        };
        // The reading ぱっく matches puckman only; pacman, its clone, is not listed.
        QCOMPARE(zips({"--kana", "on"}), (QStringList{"puckman", "1 / 5"}));
        QCOMPARE(zips({"--kana", "off"}), (QStringList{"0 / 5"}));
        QCOMPARE(zips({}), (QStringList{"puckman", "1 / 5"})); // on by default
        // "yes" is refused: the tests accept only on and off.
        QCOMPARE(tool({"list", "--kana", "yes"}).exitCode, 64);
    }
};

QTEST_GUILESS_MAIN(TestToolPanels)
#include "tst_tool_panels.moc"
