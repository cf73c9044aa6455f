#include "Common/CursorMatch.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The rule itself: the first position at or after the cursor with the key
// that the predicate takes; the cursor moves just past it.
struct Reference {
    const QStringList &list;
    int cursor = 0;
    template <typename Pred>
    int take(const QString &key, Pred accept)
    {
        for (int p = cursor; p < list.size(); ++p) {
            if (list[p] == key && accept(p)) {
                cursor = p + 1;
                return p;
            }
        }
        return -1;
    }
};

} // namespace

class TestCursorMatch : public QObject {
    Q_OBJECT

private slots:
    // Lists in the keys' own order, shuffled ones, repeats, gaps and refused
    // positions: the matcher answers as the rule does, call for call.
    void answersAsTheRule_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("shuffle"); // swaps per 100 entries
        QTest::addColumn<bool>("refuse");
        QTest::newRow("same order") << 1 << 0 << false;
        QTest::newRow("same order, some refused") << 2 << 0 << true;
        QTest::newRow("a few moved") << 3 << 2 << false;
        QTest::newRow("shuffled") << 4 << 100 << false;
        QTest::newRow("shuffled, some refused") << 5 << 100 << true;
    }

    void answersAsTheRule()
    {
        QFETCH(int, seed);
        QFETCH(int, shuffle);
        QFETCH(bool, refuse);
        QRandomGenerator rng{quint32(seed)};
        QStringList list;
        for (int i = 0; i < 500; ++i) {
            // Repeats of a name, as a sorted list of titles has them.
            list << QStringLiteral("k%1").arg(i / (1 + int(rng.bounded(3))));
        }
        QStringList asked = list;
        for (int s = 0; s < shuffle * list.size() / 100; ++s)
            asked.swapItemsAt(int(rng.bounded(int(asked.size()))), int(rng.bounded(int(asked.size()))));
        // Keys the list lacks, here and there.
        for (int i = 0; i < 20; ++i)
            asked.insert(int(rng.bounded(int(asked.size()))), QStringLiteral("missing%1").arg(i));
        auto accept = [refuse](int p) { return !refuse || p % 7 != 3; };
        ForwardCursorMatch<> match(int(list.size()), [&](int i) { return list[i]; });
        Reference ref{list};
        int hits = 0;
        for (const QString &key : asked) {
            const int want = ref.take(key, accept);
            QCOMPARE(match.take(key, accept), want);
            hits += want >= 0;
        }
        QVERIFY(hits > 0);
    }
};

QTEST_GUILESS_MAIN(TestCursorMatch)
#include "tst_cursormatch.moc"
