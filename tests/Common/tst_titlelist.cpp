/*
 * Checks how TitleList moves Japanese titles and readings between a Catalogue and files on disk.
 * ReadTitleList merges a tab-separated list, mame32j.lst or else mame32jp.lst, into the catalogue
 * by zip name, and picks the text encoding from the file's leading mark. The writers produce
 * UTF-8, ANSI and English lists. ReadLang and mmoStrings apply the string pairs of message
 * catalogues under ja_JP. Every test builds its own temporary folder and catalogue, so no state
 * passes between tests.
 */
#include "Common/TextFile.h"
#include "Common/TitleList.h"
#include "TestUtil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace TitleList;

namespace {

// Starts with the byte-order mark for the chosen order, then writes each UTF-16 code unit as two
// bytes, low byte first when little-endian; 'p' (0x0070) becomes 70 00 little-endian and 00 70
// big-endian.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    }
    return out;
}

// A message catalogue: a header of zero groups, then the strings, each ended by a 0 byte.
QByteArray mmo(const QStringList &strings, const QByteArray &tail = {})
{
    // Twelve zero bytes make the header; the strings follow it and are read in pairs.
    QByteArray out(12, '\0');
    for (const QString &s : strings) {
        out += TextFile::encodeAnsi(s);
        out += '\0';
    }
    // The tail is appended after the last terminating 0, so it forms bytes that no 0 ends; the
    // readings catalogue below carries one and the read still succeeds.
    return out + tail;
}

} // namespace

class TestTitleList : public QObject {
    Q_OBJECT

private slots:
    // The file lists xevious first and galaga later, yet all of them apply, so file order does not
    // limit the merge when the catalogue itself is in sorted order.
    void appliesTheListInCatalogueOrder()
    {
        QTemporaryDir tmp;
        Catalogue c = TestUtil::catalogueOf({"galaga", "pacman", "puckman", "xevious", "zaxxon"});
        // Unsorted file, a duplicate, a line with two fields, a comment, a zip in other case.
        const QString text = QStringLiteral(
            "xevious\tゼビウス\tぜびうす\r\n"
            "; comment\r\n"
            "puckman\tパックマン\tぱっくまん\r\n"
            "galaga\tギャラガ\r\n"
            "puckman\t二つ目\tふたつめ\r\n"
            "ZAXXON\tザクソン\tざくそん\r\n"
            "\r\n");
        TestUtil::writeFile(tmp.filePath("mame32j.lst"), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        // Gives pacman, which has no line in the file, an earlier value, so the check below shows
        // that the read overwrites a record it finds no line for.
        c[1].DescJ = "stale";
        QVERIFY(ReadTitleList(c, tmp.path()));
        QCOMPARE(c[0].DescJ, QStringLiteral("ギャラガ"));
        // Galaga's line has only two fields, so its reading comes out empty.
        QCOMPARE(c[0].Kana, QString());
        QCOMPARE(c[1].DescJ, QString("pacman")); // reset to the English title
        // Of the two puckman lines, the first one wins.
        QCOMPARE(c[2].DescJ, QStringLiteral("パックマン"));
        QCOMPARE(c[2].Kana, QStringLiteral("ぱっくまん"));
        QCOMPARE(c[3].Kana, QStringLiteral("ぜびうす"));
        // ZAXXON in upper case does not match zaxxon, so zips are compared case-sensitively.
        QCOMPARE(c[4].DescJ, QString("zaxxon"));
    }

    void mergeCursorOnlyMovesForward()
    {
        // A catalogue out of order: once "b" has taken its entry, the cursor
        // is past "a"'s, so "a" keeps its English title.
        QTemporaryDir tmp;
        Catalogue c = TestUtil::catalogueOf({"b", "a", "c"});
        TestUtil::writeFile(tmp.filePath("mame32j.lst"),
                            QByteArray("\xEF\xBB\xBF") + QStringLiteral("a\tエー\r\nb\tビー\r\nc\tシー\r\nc\tシー2\r\n").toUtf8());
        QVERIFY(ReadTitleList(c, tmp.path()));
        QCOMPARE(c[0].DescJ, QStringLiteral("ビー"));
        QCOMPARE(c[1].DescJ, QString("a"));
        QCOMPARE(c[2].DescJ, QStringLiteral("シー"));
    }

    // Runs the large-file test once per encoding: UTF-8 with its mark, and Shift_JIS from
    // encodeAnsi.
    void largeListsReadInHalvesGiveEveryTitle_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("utf-8") << true;
        QTest::newRow("shift_jis") << false;
    }
    void largeListsReadInHalvesGiveEveryTitle()
    {
        QFETCH(bool, utf8);
        QTemporaryDir tmp;
        QStringList zips;
        QString text;
        for (int i = 0; i < 30000; ++i) {
            // Zero-padding to five digits makes "g00007" sort before "g00010", so the names sort
            // in the same order as i, as the forward-only merge needs.
            zips << QString("g%1").arg(i, 5, 10, QChar('0'));
            text += zips.last() + QStringLiteral("\tゲーム%1番（日本版）\tげーむ%1\r\n").arg(i);
        }
        const QByteArray bytes = utf8 ? QByteArray("\xEF\xBB\xBF") + text.toUtf8() : TextFile::encodeAnsi(text);
        // Makes sure the file is over 1 MiB (1 << 20 bytes), the size the test name means by
        // large; if the line format ever shrinks, this check fails rather than quietly testing a
        // small file.
        QVERIFY(bytes.size() > (1 << 20));
        TestUtil::writeFile(tmp.filePath("mame32j.lst"), bytes);
        Catalogue c = TestUtil::catalogueOf(zips);
        QVERIFY(ReadTitleList(c, tmp.path()));
        for (int i = 0; i < c.size(); ++i) {
            // Every record i must get exactly line i's title and reading; the first mismatch is
            // reported with its index and the values read.
            if (c[i].DescJ != QStringLiteral("ゲーム%1番（日本版）").arg(i) || c[i].Kana != QStringLiteral("げーむ%1").arg(i))
                QFAIL(qPrintable(QString("record %1: %2 / %3").arg(i).arg(c[i].DescJ, c[i].Kana)));
        }
    }

    void decodesEachEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        // The same line is encoded once per row, so only the decoding differs between rows.
        const QString line = QStringLiteral("pacman\tパックマン\tぱっくまん\r\n");
        QTest::newRow("utf-8 with mark") << (QByteArray("\xEF\xBB\xBF") + line.toUtf8()) << true;
        QTest::newRow("utf-16 le") << utf16(line, true) << true;
        QTest::newRow("utf-16 be") << utf16(line, false) << true;
        QTest::newRow("shift_jis") << TextFile::encodeAnsi(line) << true;
        // Without a mark the file is taken as Shift_JIS, so UTF-8 text comes out garbled.
        QTest::newRow("utf-8 without mark") << line.toUtf8() << false;
    }
    void decodesEachEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QTemporaryDir tmp;
        TestUtil::writeFile(tmp.filePath("mame32j.lst"), bytes);
        Catalogue c = TestUtil::catalogueOf({"pacman"});
        // The read succeeds even for garbled text: the readable flag only decides whether the
        // decoded strings match.
        QVERIFY(ReadTitleList(c, tmp.path()));
        QCOMPARE(c[0].DescJ == QStringLiteral("パックマン"), readable);
        QCOMPARE(c[0].Kana == QStringLiteral("ぱっくまん"), readable);
    }

    void prefersMame32jAndFallsBackToMame32jp()
    {
        QTemporaryDir tmp;
        Catalogue c = TestUtil::catalogueOf({"pacman"});
        // With neither list file in the folder, the read fails.
        QVERIFY(!ReadTitleList(c, tmp.path()));
        TestUtil::writeFile(tmp.filePath("mame32jp.lst"), TextFile::encodeAnsi(QStringLiteral("pacman\tＪＰ\r\n")));
        QVERIFY(ReadTitleList(c, tmp.path()));
        QCOMPARE(c[0].DescJ, QStringLiteral("ＪＰ"));
        // Once both files exist, mame32j.lst is used in preference to mame32jp.lst.
        TestUtil::writeFile(tmp.filePath("mame32j.lst"), TextFile::encodeAnsi(QStringLiteral("pacman\tＪ\r\n")));
        QVERIFY(ReadTitleList(c, tmp.path()));
        QCOMPARE(c[0].DescJ, QStringLiteral("Ｊ"));
    }

    void writersAndReaderRoundTrip()
    {
        QTemporaryDir tmp;
        Catalogue c = TestUtil::catalogueOf({"galaga", "pacman", "xevious"});
        c[0].DescJ = QStringLiteral("ギャラガ");
        // The reading ends in an ASCII hyphen: the UTF-8 writer turns it into "~" while the ANSI
        // writer keeps "-".
        c[0].Kana = QStringLiteral("ぎゃらが-");
        c[1].DescJ = QStringLiteral("パックマン"); // reading edited back to the English title: left out
        // The Hangul character has no Shift_JIS form, so the ANSI file carries "?" in its place
        // while the UTF-8 file keeps it.
        c[2].DescJ = QStringLiteral("ゼビ한ウス");
        c[2].Kana = QStringLiteral("ぜびうす");

        const QString utf8 = tmp.filePath("utf8.lst");
        QVERIFY(WriteTitleListUtf8(c, utf8));
        QCOMPARE(TestUtil::readFile(utf8),
                 QByteArray("\xEF\xBB\xBF")
                     + QStringLiteral("galaga\tギャラガ\tぎゃらが~\r\nxevious\tゼビ한ウス\tぜびうす\r\n").toUtf8());

        const QString ansi = tmp.filePath("ansi.lst");
        QVERIFY(WriteTitleListAnsi(c, ansi));
        QCOMPARE(TestUtil::readFile(ansi),
                 TextFile::encodeAnsi(QStringLiteral("galaga\tギャラガ\tぎゃらが-\r\nxevious\tゼビ?ウス\tぜびうす\r\n")));

        // Reading back: "-" became "~" in the UTF-8 form only.
        Catalogue d = TestUtil::catalogueOf({"galaga", "pacman", "xevious"});
        QFile::copy(utf8, tmp.filePath("mame32j.lst"));
        QVERIFY(ReadTitleList(d, tmp.path()));
        QCOMPARE(d[0].Kana, QStringLiteral("ぎゃらが~"));
        QCOMPARE(d[1].DescJ, QString("pacman"));
        QCOMPARE(d[2].DescJ, c[2].DescJ);
        // QFile::copy does not overwrite an existing file, so the UTF-8 copy is removed before the
        // ANSI one takes its name.
        QFile::remove(tmp.filePath("mame32j.lst"));
        QFile::copy(ansi, tmp.filePath("mame32j.lst"));
        QVERIFY(ReadTitleList(d, tmp.path()));
        QCOMPARE(d[0].Kana, QStringLiteral("ぎゃらが-"));
    }

    // Each English line holds zip, English title, source and clone-of, ended by CR LF; an empty
    // clone-of still leaves its tab.
    void writesTheEnglishList()
    {
        QTemporaryDir tmp;
        Catalogue c = TestUtil::catalogueOf({"pacman", "puckman"});
        c[0].Source = "pacman.cpp";
        c[0].CloneOf = "puckman";
        c[1].DescE = QStringLiteral("Puck Man (Japan set 1)");
        c[1].Source = "pacman.cpp";
        QVERIFY(WriteEnglishList(c, tmp.filePath("mame.lst")));
        QCOMPARE(TestUtil::readFile(tmp.filePath("mame.lst")),
                 QByteArray("pacman\tpacman\tpacman.cpp\tpuckman\r\npuckman\tPuck Man (Japan set 1)\tpacman.cpp\t\r\n"));

        // An edited title with a TAB or a line break keeps its line whole.
        c[0].DescE = "Pac\tMan\r\n";
        c[1].DescJ = QStringLiteral("パック\tマン");
        c[1].Kana = QStringLiteral("ぱっく\rまん");
        QVERIFY(WriteEnglishList(c, tmp.filePath("mame.lst")));
        // The TAB and both line-break characters each become a space: "Pac\tMan\r\n" is written as
        // "Pac Man" followed by two spaces.
        QCOMPARE(TestUtil::readFile(tmp.filePath("mame.lst")).left(30), QByteArray("pacman\tPac Man  \tpacman.cpp\tpu"));
        QVERIFY(WriteTitleListUtf8(c, tmp.filePath("mame32j.lst")));
        QCOMPARE(TextFile::readLines(tmp.filePath("mame32j.lst")),
                 (QStringList{"pacman\tpacman\tpacman", QStringLiteral("puckman\tパック マン\tぱっく まん")}));
    }

    void readsMessageCatalogues()
    {
        QTemporaryDir tmp;
        Catalogue c = TestUtil::catalogueOf({"a", "b", "c", "d"});
        c[0].DescE = "Pac-Man";
        c[1].DescE = "Galaga";
        c[2].DescE = "Pac-Man"; // the same English title: only the first in sorted order is titled
        c[3].DescE = "Xevious";
        // Every record starts with title and reading equal to its English title, so a record the
        // catalogues do not touch still reads as English.
        for (TRecordset &r : c.records)
            r.DescJ = r.Kana = r.DescE;
        // "Xevious" is paired with an empty string, and "Orphan" has no partner string at all.
        TestUtil::writeFile(tmp.filePath("ja_JP/lst.mmo"),
                            mmo({"Pac-Man", QStringLiteral("パックマン"), "Galaga", QStringLiteral("ギャラガ"), "Xevious",
                                 "", "Orphan"}));
        // The "Unknown" pair matches no record and changes nothing.
        TestUtil::writeFile(tmp.filePath("ja_JP/readings.mmo"),
                            mmo({"Galaga", QStringLiteral("ぎゃらが"), "Unknown", "x", "Pac-Man",
                                 QStringLiteral("ぱっくまん")},
                                QByteArray("tail")));
        QCOMPARE(ReadLang(c, tmp.path()), LangResult::Applied);
        QCOMPARE(c[0].DescJ, QStringLiteral("パックマン"));
        QCOMPARE(c[0].Kana, QStringLiteral("ぱっくまん"));
        QCOMPARE(c[1].Kana, QStringLiteral("ぎゃらが"));
        // c[2] shares its English title with c[0], which sorts first, so c[2] keeps its English
        // values.
        QCOMPARE(c[2].DescJ, QString("Pac-Man"));
        QCOMPARE(c[2].Kana, QString("Pac-Man"));
        // An empty string is a string of its pair; without a reading the English title stays the reading.
        QCOMPARE(c[3].DescJ, QString());
        QCOMPARE(c[3].Kana, QString("Xevious"));
    }

    void badMessageCataloguesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("lst");
        QTest::addColumn<QByteArray>("readings");
        QTest::addColumn<int>("result");
        const QByteArray good = mmo({"Galaga", QStringLiteral("ギャラガ")});
        // Six bytes are shorter than the twelve-byte header that mmo writes.
        const QByteArray truncated(6, '\0');
        QTest::newRow("lst truncated") << truncated << good << int(LangResult::LstError);
        QTest::newRow("readings truncated") << good << truncated << int(LangResult::ReadingsError);
        QTest::newRow("readings missing") << good << QByteArray() << int(LangResult::Missing);
    }
    void badMessageCataloguesChangeNothing()
    {
        QFETCH(QByteArray, lst);
        QFETCH(QByteArray, readings);
        QFETCH(int, result);
        QTemporaryDir tmp;
        TestUtil::writeFile(tmp.filePath("ja_JP/lst.mmo"), lst);
        // A null array stands for "do not write the file", which is how a missing readings
        // catalogue is tested separately from a broken one.
        if (!readings.isNull())
            TestUtil::writeFile(tmp.filePath("ja_JP/readings.mmo"), readings);
        Catalogue c = TestUtil::catalogueOf({"galaga"});
        c[0].DescE = "Galaga";
        c[0].DescJ = c[0].Kana = "Galaga";
        QCOMPARE(int(ReadLang(c, tmp.path())), result);
        // On every failure the title stays as it was and Flag stays unset.
        QCOMPARE(c[0].DescJ, QString("Galaga"));
        QVERIFY(!c[0].Flag);
        if (result == int(LangResult::LstError))
            QVERIFY(langErrorMessage(LangResult::LstError).startsWith(QStringLiteral("lst.mmoの読み込み時")));
    }

    void poolStartsAtTheFirstQualifyingGroup()
    {
        // Group 1 has a third byte of 13: not yet; group 2 has 14 and a non-zero fourth byte.
        QByteArray bytes("\0\0\0\0\0\0\x0D\x01\x41\x42\x0E\x43\0Z\0", 15);
        // mmoStrings returns no value when it finds no qualifying group.
        const auto s = mmoStrings(bytes);
        QVERIFY(s.has_value());
        QCOMPARE(s->size(), size_t(2));
        // The 0x0E byte inside the string is kept as a character; only a 0 byte ends a string.
        QCOMPARE((*s)[0], QString("AB\x0E" "C"));
        QCOMPARE((*s)[1], QString("Z"));
        // The third byte is 14 but the fourth is zero, so no group qualifies.
        QVERIFY(!mmoStrings(QByteArray("\0\0\x0E\0", 4)).has_value());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestTitleList)
#include "tst_titlelist.moc"
