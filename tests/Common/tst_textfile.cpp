/*
 * Tests the TextFile helpers and the writers built on them: decoding by byte-order mark with a
 * fallback, cutting lines and tab fields, writing UTF-8 with a mark or CP932 with CR LF ends, and
 * strict reading of files, numbers and booleans. Several cases fill a TestUtil::SmallDisk to its
 * last byte to show that a failed write returns false and leaves the old file and no other file;
 * these skip when no such disk can be mounted. PreparedFile is driven in the order start, append,
 * finish, commit, and LineReader is checked against a plain split of the same bytes.
 */
#include "Common/CatalogueFile.h"
#include "Common/Favorites.h"
#include "Common/LineReader.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "Common/TitleList.h"
#include "TestUtil.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <random>
#include <thread>

#include <sys/stat.h>

using namespace TextFile;

class TestTextFile : public QObject {
    Q_OBJECT

private slots:
    // Each row gives raw bytes, the fallback used when no mark is found, and the text expected;
    // the fallback travels as an int and is cast back to Fallback in decodesByMark.
    void decodesByMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<QString>("expected");
        const QString jp = QStringLiteral("パックマン");
        QTest::newRow("utf8 mark") << (QByteArray("\xEF\xBB\xBF") + jp.toUtf8()) << int(Fallback::Ansi) << jp;
        QTest::newRow("utf8 without mark") << jp.toUtf8() << int(Fallback::Utf8) << jp;
        // The UTF-16 rows are built from the same five characters: each code unit goes low byte
        // then high byte after the little-endian mark, and high byte then low byte after the
        // big-endian one.
        QByteArray le("\xFF\xFE");
        QByteArray be("\xFE\xFF");
        for (QChar c : jp) {
            le += char(c.unicode() & 0xFF);
            le += char(c.unicode() >> 8);
            be += char(c.unicode() >> 8);
            be += char(c.unicode() & 0xFF);
        }
        QTest::newRow("utf16 le") << le << int(Fallback::Ansi) << jp;
        QTest::newRow("utf16 be") << be << int(Fallback::Ansi) << jp;
        // With no mark and the Ansi fallback, the bytes must be read as CP932 to give the same
        // text as the marked rows.
        QTest::newRow("cp932 without mark") << QByteArray("\x83\x70\x83\x62\x83\x4E\x83\x7D\x83\x93")
                                            << int(Fallback::Ansi) << jp;
        // NEC special characters exist only in the Windows form of Shift_JIS.
        QTest::newRow("cp932 extension") << QByteArray("\x87\x40") << int(Fallback::Ansi) << QStringLiteral("①");
    }
    void decodesByMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, fallback);
        QFETCH(QString, expected);
        QCOMPARE(decode(bytes, Fallback(fallback)), expected);
    }

    void cutsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lf, no final end") << QStringLiteral("a\nb") << QStringList{"a", "b"};
        QTest::newRow("cr") << QStringLiteral("a\rb\r") << QStringList{"a", "b"};
        // CR LF counts as one line end, then LF and CR each end a line of their own, so
        // "a\r\n\n\rb" gives a, "", "", b.
        QTest::newRow("mixed with empty lines") << QStringLiteral("a\r\n\n\rb") << QStringList{"a", "", "", "b"};
        // Empty text gives no line at all, while a lone line end gives one empty line.
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("only a line end") << QStringLiteral("\r\n") << QStringList{""};
    }
    void cutsLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(splitLines(text), lines);
    }

    void splitsAtTabs_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        // Unlike splitLines, an empty line yields no field, yet a single tab yields two empty
        // fields, and quotes get no special handling.
        QTest::newRow("empty line has no field") << QString() << QStringList{};
        QTest::newRow("one tab, two empty fields") << QStringLiteral("\t") << QStringList{"", ""};
        QTest::newRow("quotes are ordinary") << QStringLiteral("\"a\t\"b\"") << QStringList{"\"a", "\"b\""};
        QTest::newRow("blank is a field") << QStringLiteral(" ") << QStringList{" "};
    }
    void splitsAtTabs()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(splitTab(line), fields);
    }

    void writesUtf8WithMarkAndCrLf()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("out.txt");
        QVERIFY(writeLines(path, {QStringLiteral("ゲーム"), QString(), QStringLiteral("b")}, Encoding::Utf8Bom));
        // Every line, the empty one and the last included, ends with CR LF after the mark; reading
        // back drops the mark and the line ends.
        QCOMPARE(TestUtil::readFile(path), QByteArray("\xEF\xBB\xBF") + QStringLiteral("ゲーム").toUtf8() + "\r\n\r\nb\r\n");
        QCOMPARE(readLines(path), (QStringList{QStringLiteral("ゲーム"), QString(), "b"}));
    }

    void writesAnsiWithQuestionMarks()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("out.lst");
        // "한" (Hangul) and the emoji are not in CP932.
        QVERIFY(writeLines(path, {QStringLiteral("パ한ク😀~")}, Encoding::Ansi));
        // Each character with no CP932 form becomes one '?', the emoji included even though it
        // takes two UTF-16 code units.
        QCOMPARE(TestUtil::readFile(path), QByteArray("\x83\x70?\x83\x4E?~\r\n"));
    }

    void replacesAtomically_data()
    {
        QTest::addColumn<int>("size");
        // Under the write buffer the bytes only reach the disk at the flush.
        QTest::newRow("under the write buffer") << 100;
        // 40 KiB is past the write buffer, so the bytes reach the disk before the flush and the
        // failure appears during writing rather than at the end.
        QTest::newRow("past the write buffer") << 40 * 1024;
    }
    void replacesAtomically()
    {
        QFETCH(int, size);
        TestUtil::SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath("keep.txt");
        TestUtil::writeFile(path, "old\r\n");
        disk.fill();
        // The old file's page is all a writer that truncates in place would
        // need for the small text, and not enough for the large one: either
        // way it is caught, by its success or by the old text gone.
        const QStringList lines{QString(size, u'n')};
        // Both writeLines and writeBytes must fail and keep the old contents.
        QVERIFY(!writeLines(path, lines, Encoding::Utf8Bom));
        QCOMPARE(TestUtil::readFile(path), QByteArray("old\r\n"));
        QVERIFY(!writeBytes(path, QByteArray(size, 'n')));
        QCOMPARE(TestUtil::readFile(path), QByteArray("old\r\n"));
        // Only keep.txt remains, so a failed write leaves no temporary file behind.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{"keep.txt"});

        // Removing the file made by fill() frees the space, and the same write then succeeds.
        QVERIFY(QFile::remove(disk.filePath(".filler")));
        QVERIFY(writeLines(path, lines, Encoding::Utf8Bom));
        QCOMPARE(readLines(path), lines);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{"keep.txt"});
    }

    // Each file the program writes for itself, small enough to stay in the
    // write buffer, on a disk with no byte left: the writer says so and the
    // old file stays.
    void everyWriterReportsAFullDisk()
    {
        TestUtil::SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.reason()));
        const QString dir = disk.path();
        Catalogue c = TestUtil::catalogueOf({"alpha", "beta", "gamma", "delta"});
        c.records[0].DescJ = QStringLiteral("アルファ");
        c.records[0].Kana = QStringLiteral("あるふぁ");
        // Each entry pairs the name of the file a writer produces with a call to it; Favorites and
        // SettingsFile write into the folder under their own names, the others take full paths.
        const std::vector<std::pair<QString, std::function<bool()>>> writers{
            {Favorites::fileName(), [&] { return Favorites::write(dir, {"\tfolder", "alpha\tAlpha"}); }},
            {SettingsFile::fileName(), [&] { return SettingsFile::SaveSettings(dir, Settings(), c); }},
            {CatalogueFile::fileName(), [&] { return CatalogueFile::write(disk.filePath("kestrelan.data"), c); }},
            {"mame32j.lst", [&] { return TitleList::WriteTitleListAnsi(c, disk.filePath("mame32j.lst")); }},
            {"mame32jp.lst", [&] { return TitleList::WriteTitleListUtf8(c, disk.filePath("mame32jp.lst")); }},
            {"mame.lst", [&] { return TitleList::WriteEnglishList(c, disk.filePath("mame.lst")); }},
        };
        // Each target first gets distinct old contents, so an overwrite of the wrong file or a
        // partial write would show.
        for (const auto &w : writers)
            TestUtil::writeFile(disk.filePath(w.first), "old " + w.first.toUtf8());
        disk.fill();
        for (const auto &w : writers) {
            QVERIFY2(!w.second(), qPrintable(w.first));
            QCOMPARE(TestUtil::readFile(disk.filePath(w.first)), "old " + w.first.toUtf8());
        }
        // The file count still equals the number of writers, so no failed writer left a temporary
        // file.
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), qsizetype(writers.size()));
        QVERIFY(QFile::remove(disk.filePath(".filler")));
        // Once space is freed every writer succeeds, showing the earlier failures came from the
        // full disk.
        for (const auto &w : writers)
            QVERIFY2(w.second(), qPrintable(w.first));
    }

    // A file written beside other work replaces the old one only once it is
    // put in place; one never put in place leaves the old one and no trace.
    void preparedFileReplacesOnlyWhenCommitted_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("onAnotherThread"); // written there, put in place here
        QTest::newRow("whole, put in place") << QByteArrayList{"new\r\n"} << true << false;
        // The empty piece must add nothing to the result.
        QTest::newRow("in pieces, put in place") << QByteArrayList{"n", "", "ew", "\r\n"} << true << false;
        QTest::newRow("written elsewhere, put in place") << QByteArrayList{"new", "\r\n"} << true << true;
        QTest::newRow("written, never put in place") << QByteArrayList{"new\r\n"} << false << false;
    }
    void preparedFileReplacesOnlyWhenCommitted()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(bool, commit);
        QFETCH(bool, onAnotherThread);
        QTemporaryDir tmp;
        const QString path = tmp.filePath("keep.txt");
        TestUtil::writeFile(path, "old\r\n");
        {
            PreparedFile file(path);
            // A commit before anything has been written must fail.
            QVERIFY(!file.commit()); // nothing written yet
            auto write = [&] {
                if (!file.start())
                    return false;
                for (const QByteArray &p : pieces)
                    file.append(p);
                return file.finish();
            };
            bool written = false;
            if (onAnotherThread)
                std::thread([&] { written = write(); }).join();
            else
                written = write();
            QVERIFY(written);
            // After a successful finish the old contents stay until commit.
            QCOMPARE(TestUtil::readFile(path), QByteArray("old\r\n"));
            if (commit) {
                QVERIFY(file.commit());
                QVERIFY(!file.commit()); // once only
            }
        }
        // Leaving the block destroys the PreparedFile; without a commit the old file survives and
        // the folder listing shows nothing else left.
        QCOMPARE(TestUtil::readFile(path), commit ? pieces.join() : QByteArray("old\r\n"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList{"keep.txt"});
    }

    // On a full disk the pieces cannot all be written: nothing is put in place.
    void preparedFileOnAFullDisk()
    {
        TestUtil::SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath("keep.txt");
        TestUtil::writeFile(path, "old\r\n");
        disk.fill();
        {
            PreparedFile file(path);
            // start may already fail on the full disk; either way commit must fail and the old
            // file must remain.
            if (file.start()) {
                // 64 pieces of 16 KiB make 1 MiB, which cannot all be written on the filled disk.
                for (int i = 0; i < 64; ++i)
                    file.append(QByteArray(16 * 1024, 'n'));
                QVERIFY(!file.finish());
            }
            QVERIFY(!file.commit());
        }
        QCOMPARE(TestUtil::readFile(path), QByteArray("old\r\n"));
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{"keep.txt"});
    }

    void writeIntoMissingFolderFails()
    {
        QTemporaryDir tmp;
        QVERIFY(!writeLines(tmp.filePath("missing/dir/x.txt"), {"x"}, Encoding::Utf8Bom));
        QVERIFY(!QFileInfo::exists(tmp.filePath("missing")));
    }

    void readsOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("device") << "device";
    }
    void readsOnlyRegularFiles()
    {
        QFETCH(QString, kind);
        QTemporaryDir tmp;
        QString path = tmp.filePath("kestrelan.data");
        if (kind == "fifo")
            QVERIFY(::mkfifo(path.toLocal8Bit().constData(), 0600) == 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else
            path = "/dev/zero";
        // Opening the FIFO would wait for a writer, reading the device would never end.
        QVERIFY(QFileInfo::exists(path));
        // Every kind is rejected up front, and both reads throw ReadError instead of blocking on
        // the FIFO or reading the device without end.
        QVERIFY(!isReadableFile(path));
        QVERIFY_THROWS_EXCEPTION(ReadError, readBytes(path));
        QVERIFY_THROWS_EXCEPTION(ReadError, readLines(path));
        TestUtil::writeFile(tmp.filePath("regular"), "a\r\n");
        // A symbolic link to a regular file is still read, so the check looks at the file the link
        // points to.
        QVERIFY(QFile::link(tmp.filePath("regular"), tmp.filePath("link")));
        QCOMPARE(readLines(tmp.filePath("link")), QStringList{"a"});
    }

    // Only an optional leading minus followed by digits within int range is accepted;
    // "-2147483648" is the smallest int and passes, while "99999999999" is too large.
    void convertsNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "275" << true << 275;
        QTest::newRow("minus") << "-1" << true << -1;
        QTest::newRow("plus") << "+7" << false << 0;
        QTest::newRow("lone minus") << "-" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("letters") << "27a" << false << 0;
        QTest::newRow("blank") << " 1" << false << 0;
        QTest::newRow("too big") << "99999999999" << false << 0;
        QTest::newRow("int min") << "-2147483648" << true << int(-2147483648LL);
    }
    void convertsNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        if (ok) {
            QCOMPARE(toInt(text), value);
        } else {
            QVERIFY_THROWS_EXCEPTION(ReadError, toInt(text));
        }
    }

    // The true forms are -1, 1 and "true" in upper or lower case, the false forms 0 and "False";
    // anything else, the empty string included, throws ReadError.
    void convertsBooleans()
    {
        QVERIFY(toBool(u"-1"));
        QVERIFY(toBool(u"1"));
        QVERIFY(toBool(u"TRUE"));
        QVERIFY(toBool(u"true"));
        QVERIFY(!toBool(u"0"));
        QVERIFY(!toBool(u"False"));
        QVERIFY_THROWS_EXCEPTION(ReadError, toBool(u"yes"));
        QVERIFY_THROWS_EXCEPTION(ReadError, toBool(u""));
    }

    // The big-file line reader against a plain split: lines end at LF, a CR
    // just before it is dropped, and blocks, 64-byte windows and a line
    // longer than a block change nothing.
    void readsLinesAsASplitWould_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The fixed seed makes the data the same on every run.
        std::mt19937 random(7);
        QByteArray mixed;
        // 3 << 20 is 3 MiB of lines, each 0 to 149 letters long.
        while (mixed.size() < (3 << 20)) {
            const int length = int(random() % 150);
            for (int i = 0; i < length; ++i)
                mixed += char('a' + random() % 26);
            if (random() % 5 == 0)
                mixed += '\r'; // sometimes a lone CR inside a line
            mixed += random() % 3 == 0 ? "\r\n" : "\n";
        }
        QTest::newRow("lines of all lengths, LF and CR LF") << mixed;
        QTest::newRow("no final line end") << (mixed + "last");
        QTest::newRow("a final CR alone") << (mixed + "last\r");
        // 600 << 10 bytes is a single 600 KiB line ended by CR LF, placed between short lines.
        QTest::newRow("a line longer than two blocks")
            << (QByteArray("first\n") + QByteArray(600 << 10, 'x') + "\r\nnext\n" + mixed.left(100000));
        QTest::newRow("nothing but line ends") << QByteArray(300000, '\n');
        QTest::newRow("CR LF only") << QByteArray("\r\n").repeated(100000);
        QTest::newRow("one line end") << QByteArray("\n");
        QTest::newRow("empty") << QByteArray();
    }
    void readsLinesAsASplitWould()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("lines.txt");
        TestUtil::writeFile(path, bytes);
        // The expected lines are the slice split at LF, dropping the empty piece after a final LF
        // and one CR at each line's end; a CR elsewhere in a line stays.
        auto expected = [&bytes](qsizetype from, qsizetype to) {
            QList<QByteArray> lines = bytes.mid(from, to - from).split('\n');
            if (lines.last().isEmpty())
                lines.removeLast(); // the text's last line end ends a line, it starts none
            for (QByteArray &line : lines)
                if (line.endsWith('\r'))
                    line.chop(1);
            return lines;
        };
        // Each view is copied into a QByteArray before the next call to next().
        auto read = [](LineReader &reader) {
            QList<QByteArray> lines;
            QByteArrayView line;
            while (reader.next(line))
                lines << line.toByteArray();
            return lines;
        };
        LineReader whole(path);
        QVERIFY(whole.isOpen());
        QCOMPARE(read(whole), expected(0, bytes.size()));
        // After a full read the position equals the file size and the reader reports no failure.
        QCOMPARE(whole.position(), qint64(bytes.size()));
        QVERIFY(!whole.failed());
        // A range from a line's start into the middle of a later line.
        const qsizetype from = bytes.indexOf('\n', bytes.size() / 3) + 1;
        if (from > 0 && from < bytes.size()) {
            const qsizetype to = from + (bytes.size() - from) / 2;
            LineReader part(path, from, to);
            QCOMPARE(read(part), expected(from, to));
            // A range that ends inside a line still yields that line cut at to, as expected()
            // does, and the position stops at to.
            QCOMPARE(part.position(), qint64(to));
        }
    }

    void comparesIgnoringAsciiCase()
    {
        QCOMPARE(compareAsciiCI(u"pacman", u"PACMAN"), 0);
        QVERIFY(compareAsciiCI(u"a", u"B") < 0);
        // Upper-casing puts "_" after the letters.
        QVERIFY(compareAsciiCI(u"a_", u"ab") > 0);
        // When one string is a prefix of the other, the shorter sorts first.
        QVERIFY(compareAsciiCI(u"ab", u"abc") < 0);
        // Only ASCII letters fold.
        QVERIFY(compareAsciiCI(u"ä", u"Ä") != 0);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
