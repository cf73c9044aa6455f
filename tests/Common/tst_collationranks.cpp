/*
 * Checks CollationRanks, which turns a field's texts into dense ranks that order them as the user
 * collator does, and keeps them in one file under the field's name so a later instance can reuse
 * them. Generated readings mix kana, kanji, Latin letters, digits and case or width variants, and
 * verifyRanks checks any rank list directly against the collator. The tests cover reuse and
 * rewriting of the kept file, making it anew after each kind of damage, and GameList sorting the
 * same with or without kept ranks.
 */
#include "Common/CollationRanks.h"
#include "Common/GameList.h"
#include "Common/HideSubsets.h"
#include "Common/TextSet.h"
#include "Common/Vocabulary.h"
#include "TestUtil.h"

#include <QCollator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Readings of every kind a catalogue has, with repeats and texts that differ
// only in case or width: more than the 2,000 from which ranks are kept.
std::vector<QString> readings(int n, int salt = 0)
{
    static const char16_t *const parts[] = {u"あ", u"カ", u"ｻ", u"ぱ", u"ゃ", u"ー", u"ヴ", u"ん", u"漢", u"Ａ",
                                            u"a",  u"B",  u"0",  u" ",  u"-",  u"é",  u"ゔ", u"ゝ", u"・", u"z"};
    std::vector<QString> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        QString s;
        // Each text has 1 to 5 parts, picked by the base-20 digits of i·7919 + SALT, so different
        // salts give different lists. For example, i = 0 gives the single part parts[SALT % 20],
        // upper-cased since every eleventh text is.
        int v = i * 7919 + salt;
        for (int k = 0; k < 1 + i % 5; ++k) {
            s += QString::fromUtf16(parts[v % 20]);
            v /= 20;
        }
        out.push_back(i % 11 == 0 ? s.toUpper() : s);
    }
    return out;
}

// What the ranks must be: the collation's own order of the texts.
void verifyRanks(const std::vector<QString> &texts, const std::vector<quint32> &ranks)
{
    QCOMPARE(ranks.size(), texts.size());
    const QCollator collator = userCollator();
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Sorting positions by rank and walking neighbours shows the ranks are dense. Equal ranks must
    // collate equal, and each step up must be exactly one and agree with a strict collator order,
    // starting at 0. With ranks 0, 0, 1 the first pair must compare equal and the second less.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return ranks[size_t(a)] < ranks[size_t(b)]; });
    for (size_t i = 1; i < order.size(); ++i) {
        const QString &a = texts[size_t(order[i - 1])], &b = texts[size_t(order[i])];
        const int c = collator.compare(a, b);
        if (ranks[size_t(order[i - 1])] == ranks[size_t(order[i])])
            QVERIFY2(c == 0, qPrintable(a + " / " + b));
        else
            QVERIFY2(c < 0 && ranks[size_t(order[i])] == ranks[size_t(order[i - 1])] + 1, qPrintable(a + " / " + b));
    }
    QCOMPARE(ranks[size_t(order[0])], 0u);
}

} // namespace

class TestCollationRanks : public QObject {
    Q_OBJECT

private slots:
    // Kept ranks are the ones made; the next start reads them; other texts,
    // another field or a damaged file are made anew, never used wrong.
    void keepsTheRanksOfTheSameTexts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(CollationRanks::fileName());
        // More distinct texts than one core makes the keys of alone.
        const std::vector<QString> kana = readings(9000), maker = readings(2500, 3);
        QVERIFY(QSet<QString>(kana.begin(), kana.end()).size() > 4096);
        std::vector<quint32> made;
        {
            CollationRanks ranks(path);
            made = ranks.ranks("Kana", kana);
            verifyRanks(kana, made);
            QVERIFY(QFileInfo::exists(path));
            // The first instance computes the ranks and writes the file, and its result must equal
            // what the static rankTexts gives for the same texts.
            QCOMPARE(made, CollationRanks::rankTexts(kana));
            verifyRanks(maker, ranks.ranks("Maker", maker));
        }
        const QByteArray file = TestUtil::readFile(path);
        {
            // Read back, both fields, and nothing written for a hit.
            CollationRanks ranks(path);
            QCOMPARE(ranks.ranks("Kana", kana), made);
            verifyRanks(maker, ranks.ranks("Maker", maker));
            QCOMPARE(TestUtil::readFile(path), file);
        }
        {
            // One text changed: its place differs, and the file follows.
            std::vector<QString> edited = kana;
            edited[5] = QStringLiteral("ん") + edited[5];
            CollationRanks ranks(path);
            const std::vector<quint32> r = ranks.ranks("Kana", edited);
            verifyRanks(edited, r);
            QVERIFY(r != made);
            QVERIFY(TestUtil::readFile(path) != file);
            CollationRanks again(path);
            // A new instance must read the new Kana ranks while the Maker entry, which was not
            // recomputed, still reads right.
            QCOMPARE(again.ranks("Kana", edited), r);
            verifyRanks(maker, again.ranks("Maker", maker));
        }
        // Short lists neither use nor touch the file.
        const QByteArray before = TestUtil::readFile(path);
        const std::vector<QString> few = readings(50);
        CollationRanks ranks(path);
        verifyRanks(few, ranks.ranks("Kana", few));
        QCOMPARE(TestUtil::readFile(path), before);
    }

    // cut truncates the file to that many bytes, with -1 meaning one byte short. A flip other than
    // -1 damages the whole file instead. Offset 14 falls before the name text ends, and 4000 falls
    // among the ranks.
    void damagedFilesAreMadeAnew_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("flip");
        QTest::newRow("empty") << 0 << -1;
        QTest::newRow("magic only") << 8 << -1;
        QTest::newRow("cut in a name") << 14 << -1;
        QTest::newRow("cut in the ranks") << 4000 << -1;
        QTest::newRow("one byte short") << -1 << -1;
        QTest::newRow("a rank out of range") << 0 << 1;
        QTest::newRow("a hash changed") << 0 << 2;
        QTest::newRow("a huge count") << 0 << 3;
        QTest::newRow("two ranks swapped") << 0 << 4;
    }

    void damagedFilesAreMadeAnew()
    {
        QFETCH(int, cut);
        QFETCH(int, flip);
        QTemporaryDir dir;
        const QString path = dir.filePath(CollationRanks::fileName());
        const std::vector<QString> kana = readings(2400, 1);
        // 2400 readings is above the 2,000 threshold, so this first instance writes a file to
        // damage.
        const std::vector<quint32> made = CollationRanks(path).ranks("Kana", kana);
        QByteArray b = TestUtil::readFile(path);
        // The layout: magic (8), entry count (4), name length (4), "Kana", two hashes (16), count (4), ranks.
        const int ranksAt = 8 + 4 + 4 + 4 + 16 + 4;
        if (flip == 1) {
            const quint32 big = 5000000;
            // Text 7's rank becomes 5,000,000, beyond any rank 2400 texts can have.
            memcpy(b.data() + ranksAt + 4 * 7, &big, 4);
        } else if (flip == 2) {
            // Byte 23 is the fourth byte of the first hash, which starts at byte 20.
            b[8 + 4 + 4 + 4 + 3] = char(b[8 + 4 + 4 + 4 + 3] ^ 0x40);
        } else if (flip == 4) {
            // Still ranks, but not these texts' ones: only the checksum tells.
            int other = 1;
            while (made[size_t(other)] == made[0])
                ++other;
            const quint32 first = made[0], second = made[size_t(other)];
            memcpy(b.data() + ranksAt, &second, 4);
            memcpy(b.data() + ranksAt + 4 * other, &first, 4);
        } else if (flip == 3) {
            const quint32 huge = 0x7fffffff;
            // The rank count, at byte 36 just before the ranks, is set to the largest positive
            // 32-bit value.
            memcpy(b.data() + ranksAt - 4, &huge, 4);
        } else {
            b.truncate(cut < 0 ? b.size() - 1 : cut);
        }
        TestUtil::writeFile(path, b);
        CollationRanks ranks(path);
        // Whatever the damage, the ranks must equal those of the undamaged first run.
        QCOMPARE(ranks.ranks("Kana", kana), made);
        // Written again whole.
        QCOMPARE(CollationRanks(path).ranks("Kana", kana), made);
        // A single Kana entry of 2400 ranks is 40 + 4·2400 + 16 = 9656 bytes, so the damaged file
        // was replaced, not added to.
        QCOMPARE(TestUtil::readFile(path).size(), qsizetype(ranksAt + 4 * kana.size() + 16));
    }

    // The game list sorts the same with kept ranks as without.
    void theListSortsTheSameWithKeptRanks()
    {
        Catalogue c;
        const std::vector<QString> kana = readings(2600, 7);
        const std::vector<QString> makers = readings(2600, 11);
        // 2600 records, above the threshold, each with MasterID equal to its own ID, and Kana and
        // Maker drawn from different salts.
        for (int i = 0; i < 2600; ++i) {
            TRecordset r = TestUtil::record(QStringLiteral("m%1").arg(i, 5, 10, QChar('0')));
            r.ID = quint16(i);
            r.MasterID = r.ID;
            r.Kana = kana[size_t(i)];
            r.Maker = makers[size_t(i)];
            c.records.push_back(r);
        }
        c.BuildZipIndex();
        MessFilter mess;
        HideSubsets hide;
        VersionTable versions;
        hide.BuildHideSubsets(c, mess);
        // Each call builds a new GameList over the same catalogue, so only the rank source and the
        // sort keys change between results.
        auto rows = [&](CollationRanks *kept, const SortKeys &keys) {
            GameList list;
            list.setCollationRanks(kept);
            list.attach(&c, &hide, &mess, &versions);
            list.setSortKeys(keys);
            return list.rebuild(ListQuery());
        };
        QTemporaryDir dir;
        const SortKeys byKana{1, 2, 3, 4, 5, 6};
        // The two key lists differ only in which key comes first.
        const SortKeys byMaker{3, 1, 2, 4, 5, 6};
        const std::vector<int> plain = rows(nullptr, byKana), plainMaker = rows(nullptr, byMaker);
        // first computes and writes the file, and second, opened after it, reads that file. Both
        // are compared with the order sorted without ranks.
        CollationRanks first(dir.filePath(CollationRanks::fileName()));
        QCOMPARE(rows(&first, byKana), plain);
        CollationRanks second(dir.filePath(CollationRanks::fileName()));
        QCOMPARE(rows(&second, byKana), plain);
        QCOMPARE(rows(&second, byMaker), plainMaker);
        // The two orders must differ, or the comparisons above could not show that the key order
        // is followed.
        QVERIFY(plain != plainMaker);
    }
};

QTEST_GUILESS_MAIN(TestCollationRanks)
#include "tst_collationranks.moc"
