/*
 * Tests how SoftlistImport turns MAME -listsoftware XML into softlists/_softlist.data under an
 * output folder. Each case writes or captures an XML file, calls ParseListSoftware and reads the
 * result back: a header line per list (name, translated description, item count), then that list's
 * items, seven tab-separated fields each, sorted by name without regard to case. Failing cases
 * first seed the output with "previous" and then check that ParseListSoftware returns false and
 * leaves those bytes untouched. The last case calls the text helpers directly.
 */
#include "Common/TextFile.h"
#include "TestUtil.h"
#include "Unit2/SoftlistImport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace SoftlistImport;

namespace {

// A -listsoftware file padded past the 20 KB the import requires.
QByteArray listSoftware(const QByteArray &lists)
{
    QByteArray out = "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelists [\n";
    // The loop stops only once the head reaches 21 KB, so even an empty `lists` gives a file above
    // the 20 KB that smallOrMissingFilesWriteNothing shows is rejected.
    while (out.size() < 21 * 1024)
        out += "\t<!ATTLIST padding name CDATA #IMPLIED>\n";
    // The caller supplies the closing </softwarelists> line; leaving it out makes a cut file.
    return out + "]>\n\n<softwarelists>\n" + lists;
}

// Returns the lines of the output file under `dir` as TextFile reads them.
QStringList outputLines(const QString &dir)
{
    return TextFile::readLines(QDir(dir).filePath("softlists/_softlist.data"));
}

} // namespace

class TestSoftlist : public QObject {
    Q_OBJECT

private slots:
    void readsRealMameOutput()
    {
        // The case runs only where a MAME binary exists at this path, because it checks real
        // output rather than a fixture.
        if (!QFileInfo::exists("/usr/games/mame"))
            QSKIP("Debian's MAME is not installed");
        QTemporaryDir dir;
        QProcess mame;
        // MAME's stdout goes straight to the input file that ParseListSoftware reads.
        mame.setStandardOutputFile(dir.filePath("listsoftware.tmp"));
        mame.start("/usr/games/mame", {"-listsoftware", "nes"});
        // Gives MAME up to 60 seconds to finish printing.
        QVERIFY(mame.waitForFinished(60000));
        QVERIFY(ParseListSoftware(dir.filePath("listsoftware.tmp"), dir.path(), nullptr));
        const QByteArray bytes = TestUtil::readFile(dir.filePath("softlists/_softlist.data"));
        // The raw bytes must begin with a UTF-8 byte order mark and then the first list's name and
        // a tab.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFnes\t"));
        // The file uses CRLF line ends.
        QVERIFY(bytes.contains("\r\n"));
        const QStringList lines = outputLines(dir.path());
        // The header holds the name, the translated description and the item count.
        QStringList header = lines[0].split('\t');
        QCOMPARE(header.size(), 3);
        QCOMPARE(header[1], QStringLiteral("任天堂ファミリーコンピュータカセット"));
        const int count = header[2].toInt();
        QVERIFY(count > 1000);
        // The items follow their header, sorted by name, seven fields each.
        QString previous;
        for (int i = 1; i <= count; ++i) {
            const QStringList f = lines[i].split('\t');
            QCOMPARE(f.size(), 7);
            // `previous` starts empty, so the first name always passes. After that, names must not
            // go down under a case-insensitive compare.
            QVERIFY(TextFile::compareAsciiCI(previous, f[0]) <= 0);
            previous = f[0];
        }
        // Fields run: name, cloneof, description, alt title, year, publisher, supported. This
        // item's alt title has gained the "(Japan)" of its description.
        QVERIFY(lines.contains(QStringLiteral("100mandk\tcasinok\t100 Man Dollar Kid - Maboroshi no Teiou Hen (Japan)\t"
                                              "100万$キッド 幻の帝王編 (Japan)\t1989\tSofel\tyes")));
        // A second list, with its description translated, appears elsewhere in the same file.
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
            return l.startsWith(QStringLiteral("nes_datach\t任天堂ファミリーコンピュータ - データックジョイントROMシステムミニカセット\t"));
        }));
    }

    void writesItemsOfAList()
    {
        QTemporaryDir dir;
        const QByteArray xml = listSoftware(
            "\t<softwarelist name=\"test\" description=\"Acme &amp; Co floppy disk images\">\n"
            "\t\t<software name=\"zeta\" cloneof=\"alpha\" supported=\"partial\">\n"
            "\t\t\t<description>Zeta &amp; \xEF\xBC\xA1\xEF\xBC\x91\xE3\x80\x80\xEF\xBD\x9B (Japan, Rev 1)</description>\n"
            "\t\t\t<year>1990</year>\n"
            "\t\t\t<publisher>Pub</publisher>\n"
            "\t\t\t<info name=\"alt_title\" value=\"\xE3\x82\xBC\xE3\x83\xBC\xE3\x82\xBF\"/>\n"
            "\t\t</software>\n"
            "\t\t<software name=\"Alpha\">\n"
            "\t\t\t<description>Alpha</description>\n"
            "\t\t\t<info name=\"alt_title\" value=\"\xE3\x82\xA2\"/>\n"
            "\t\t</software>\n"
            "\t\t<software name=\"beta\">\n"
            "\t\t\t<description>Beta (Prototype)</description>\n"
            "\t\t</software>\n"
            "\t</softwarelist>\n"
            "\t<softwarelist name=\"empty\" description=\"Widget hard disks\">\n"
            "\t</softwarelist>\n"
            "</softwarelists>\n");
        TestUtil::writeFile(dir.filePath("listsoftware.tmp"), xml);
        QVERIFY(ParseListSoftware(dir.filePath("listsoftware.tmp"), dir.path(), nullptr));
        const QStringList lines = outputLines(dir.path());
        // The expected lines show that entities are decoded, that "floppy disk images" and "hard
        // disks" are translated, and that items are sorted case-insensitively (Alpha, beta, zeta).
        // A missing cloneof, year or publisher leaves an empty field, and a missing supported
        // attribute gives "yes". Only an alt title next to a parenthesised description gets that
        // suffix. A list with no items still gets a header with count 0.
        QCOMPARE(lines, (QStringList{
                            QStringLiteral("test\tAcme & Co フロッピー\t3"),
                            "Alpha\t\tAlpha\t" + QStringLiteral("ア") + "\t\t\tyes",
                            "beta\t\tBeta (Prototype)\t\t\t\tyes",
                            QStringLiteral("zeta\talpha\tZeta & A1 ｛ (Japan, Rev 1)\t") + QStringLiteral("ゼータ (Japan, Rev 1)")
                                + "\t1990\tPub\tpartial",
                            QStringLiteral("empty\tWidget ハードディスク\t0"),
                        }));
    }

    // A TAB or a lone CR in any value MAME prints would split its line of
    // _softlist.data; each becomes a blank.
    void breaksInValuesBecomeBlanks_data()
    {
        QTest::addColumn<QByteArray>("brk");
        QTest::newRow("tab") << QByteArray("\t");
        QTest::newRow("lone cr") << QByteArray("\r");
    }
    void breaksInValuesBecomeBlanks()
    {
        QFETCH(QByteArray, brk);
        QTemporaryDir dir;
        // The break is placed in every attribute and in every element text, so each of the seven
        // item fields and both header fields are checked.
        const QByteArray xml = listSoftware(
            "\t<softwarelist name=\"l" + brk + "1\" description=\"Acme" + brk + "Widgets\">\n"
            "\t\t<software name=\"a" + brk + "1\" cloneof=\"p" + brk + "1\" supported=\"no\">\n"
            "\t\t\t<description>Desc" + brk + "A (Japan)</description>\n"
            "\t\t\t<year>19" + brk + "85</year>\n"
            "\t\t\t<publisher>Pub" + brk + "A</publisher>\n"
            "\t\t\t<info name=\"alt_title\" value=\"Alt" + brk + "A\"/>\n"
            "\t\t</software>\n"
            "\t</softwarelist>\n"
            "</softwarelists>\n");
        TestUtil::writeFile(dir.filePath("listsoftware.tmp"), xml);
        QVERIFY(ParseListSoftware(dir.filePath("listsoftware.tmp"), dir.path(), nullptr));
        QCOMPARE(outputLines(dir.path()),
                 (QStringList{"l 1\tAcme Widgets\t1", "a 1\tp 1\tDesc A (Japan)\tAlt A (Japan)\t19 85\tPub A\tno"}));
    }

    // An output that stops before MAME's closing line lacks the lists after
    // the cut: the previous file stays, and the reader does not loop.
    void cutOutputKeepsThePreviousFile_data()
    {
        QTest::addColumn<QByteArray>("lists");
        const QByteArray item = "\t\t<software name=\"one\">\n\t\t\t<description>One</description>\n";
        const QByteArray list = "\t<softwarelist name=\"cut\" description=\"Cut\">\n" + item + "\t\t</software>\n";
        // The item is never closed.
        QTest::newRow("inside an item") << QByteArray("\t<softwarelist name=\"cut\" description=\"Cut\">\n" + item);
        // `list` ends right after a closed item, so the list itself stays open.
        QTest::newRow("inside a list") << list;
        // The list is closed, but </softwarelists> never comes.
        QTest::newRow("without the closing line") << list + "\t</softwarelist>\n";
        QTest::newRow("nothing after the head") << QByteArray();
    }
    void cutOutputKeepsThePreviousFile()
    {
        QFETCH(QByteArray, lists);
        QTemporaryDir dir;
        // Seeds an old output so that the check below can tell whether it was overwritten.
        TestUtil::writeFile(dir.filePath("softlists/_softlist.data"), "previous");
        TestUtil::writeFile(dir.filePath("listsoftware.tmp"), listSoftware(lists));
        QVERIFY(!ParseListSoftware(dir.filePath("listsoftware.tmp"), dir.path(), nullptr));
        // The compare is byte for byte, so even a rewrite with the same text would show up only if
        // it changed the bytes.
        QCOMPARE(TestUtil::readFile(dir.filePath("softlists/_softlist.data")), QByteArray("previous"));
    }

    void smallOrMissingFilesWriteNothing()
    {
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("softlists/_softlist.data"), "previous");
        QVERIFY(!ParseListSoftware(dir.filePath("missing.tmp"), dir.path(), nullptr));
        // Exactly 20 * 1024 bytes is still too small, so the threshold is strictly above 20 KB.
        TestUtil::writeFile(dir.filePath("small.tmp"), QByteArray(20 * 1024, ' '));
        QVERIFY(!ParseListSoftware(dir.filePath("small.tmp"), dir.path(), nullptr));
        // A FIFO in place of the output would block a reader that opened it.
        QVERIFY(::mkfifo(dir.filePath("fifo.tmp").toLocal8Bit().constData(), 0600) == 0);
        QVERIFY(!ParseListSoftware(dir.filePath("fifo.tmp"), dir.path(), nullptr));
        // A folder in place of the input must fail as well.
        QDir(dir.path()).mkpath("folder.tmp");
        QVERIFY(!ParseListSoftware(dir.filePath("folder.tmp"), dir.path(), nullptr));
        QCOMPARE(TestUtil::readFile(dir.filePath("softlists/_softlist.data")), QByteArray("previous"));
    }

    void fullDiskKeepsThePreviousFile()
    {
        TestUtil::SmallDisk disk;
        // Needs a small mounted filesystem. If none is available, the case reports why and is
        // skipped.
        if (!disk.mounted())
            QSKIP(qPrintable(disk.reason()));
        // The input sits outside the small disk, so only writing the output can run out of space.
        QTemporaryDir input;
        TestUtil::writeFile(input.filePath("listsoftware.tmp"),
                            listSoftware("\t<softwarelist name=\"l\" description=\"L\">\n"
                                         "\t\t<software name=\"a\">\n\t\t\t<description>A</description>\n\t\t</software>\n"
                                         "\t</softwarelist>\n</softwarelists>\n"));
        TestUtil::writeFile(disk.filePath("softlists/_softlist.data"), "previous");
        // Fills the disk so the new output cannot be written; the old file is already in place.
        disk.fill();
        QVERIFY(!ParseListSoftware(input.filePath("listsoftware.tmp"), disk.path(), nullptr));
        QCOMPARE(TestUtil::readFile(disk.filePath("softlists/_softlist.data")), QByteArray("previous"));
        // fill() leaves its bytes in .filler. Removing it frees space so that the same input now
        // succeeds.
        QVERIFY(QFile::remove(disk.filePath(".filler")));
        QVERIFY(ParseListSoftware(input.filePath("listsoftware.tmp"), disk.path(), nullptr));
        // After the success, the new lines replace "previous" in full.
        QCOMPARE(outputLines(disk.path()), (QStringList{"l\tL\t1", "a\t\tA\t\t\t\tyes"}));
    }

    void decodesAndTranslatesTexts()
    {
        // Fullwidth letters and "！" become ASCII, while "～" and "｛" stay as they are.
        QCOMPARE(ToHalfWidth(QStringLiteral("ＡＢＣｚ！～｛")), QStringLiteral("ABCz!～｛"));
        // Decoding also turns the fullwidth space into a blank and "Ｘ" into "X".
        QCOMPARE(DecodeSoftlistText(QStringLiteral("&lt;a&gt; &amp;quot; &quot;　Ｘ")), QStringLiteral("<a> \" \" X")); // "&amp;" comes before "&quot;"
        // This description is translated as a whole.
        QCOMPARE(TranslateSoftlistDesc("Nintendo Entertainment System - Datach Joint ROM System mini-cartridges"),
                 QStringLiteral("任天堂ファミリーコンピュータ - データックジョイントROMシステムミニカセット"));
        // Only the trailing "floppy disk images" is replaced, and the platform name is kept.
        QCOMPARE(TranslateSoftlistDesc("Commodore 64 floppy disk images"), QStringLiteral("Commodore 64 フロッピー"));
        QCOMPARE(TranslateSoftlistDesc("IBM PC hard disks"), QStringLiteral("IBM PC ハードディスク"));
        // The trailing parenthesised group of the description is appended to the alt title.
        QCOMPARE(altWithDescSuffix(QStringLiteral("スーパーフー"), "Super Foo (Japan, Rev 1)"),
                 QStringLiteral("スーパーフー (Japan, Rev 1)"));
        // Text after the last group means there is no trailing group, so nothing is appended.
        QCOMPARE(altWithDescSuffix(QStringLiteral("フー"), "Foo (a) b"), QStringLiteral("フー"));
        // Consecutive trailing groups are all appended.
        QCOMPARE(altWithDescSuffix(QStringLiteral("フー"), "Foo (a) (b)"), QStringLiteral("フー (a) (b)"));
        // An empty alt title stays empty rather than becoming just the suffix.
        QCOMPARE(altWithDescSuffix(QString(), "Foo (a)"), QString());
    }
};

// Runs every private slot under a QCoreApplication; the moc include below is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSoftlist)
#include "tst_softlist.moc"
