// List rebuilds on a generated 40,000-record catalogue with Japanese titles:
// (a) a one-letter search, (b) a maker filter, (c) a sort-key change, each
// against a bare loop that tests the same substrings over the same records.
#include "Common/GameList.h"
#include "Common/HideSubsets.h"
#include "Common/Vocabulary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRecords = 40000;
constexpr int kRounds = 21;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeIt(const std::function<void()> &f)
{
    std::vector<double> t;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QRandomGenerator rng(7);
    static const char16_t *const kana[] = {u"あ", u"か", u"さ", u"た", u"な", u"は", u"ま", u"や", u"ら", u"わ",
                                           u"ぱ", u"が", u"ざ", u"だ", u"ば"};
    static const char *const makers[] = {"Namco", "Capcom", "Sega", "Konami", "Taito", "Irem", "SNK", "Data East",
                                         "Nintendo", "Atari", "Namco / Atari", "bootleg"};
    Catalogue c;
    for (int i = 0; i < kRecords; ++i) {
        TRecordset r;
        r.ZipName = QStringLiteral("g%1").arg(i, 5, 10, QLatin1Char('0'));
        r.DescE = QStringLiteral("Generated Game %1 (World)").arg(rng.bounded(100000));
        QString k;
        for (int j = 0; j < 8; ++j)
            k += QString::fromUtf16(kana[rng.bounded(15)]);
        r.Kana = k;
        r.DescJ = QStringLiteral("ゲーム") + k + QStringLiteral("（世界版）");
        r.Maker = QString::fromLatin1(makers[rng.bounded(12)]);
        r.Year = QString::number(1975 + rng.bounded(45));
        r.Source = QStringLiteral("drv/%1.cpp").arg(rng.bounded(2000));
        r.CloneOf = i % 3 ? QStringLiteral("g%1").arg(i - i % 3, 5, 10, QLatin1Char('0')) : QString();
        r.ID = quint16(i);
        c.records.push_back(r);
    }
    c.BuildZipIndex();
    MessFilter mess;
    HideSubsets hide;
    hide.BuildHideSubsets(c, mess);
    VersionTable versions;
    GameList list;
    QElapsedTimer setup;
    setup.start();
    list.attach(&c, &hide, &mess, &versions);
    const double attach = setup.nsecsElapsed() / 1e6;

    size_t sink = 0;
    ListQuery search;
    search.search = QStringLiteral("a");
    const double tSearch = timeIt([&] { sink += list.rebuild(search).size(); });
    const double bareSearch = timeIt([&] {
        for (const TRecordset &r : c.records)
            sink += r.ZipName.contains(u'a') || r.DescJ.contains(u'a') || r.Source.contains(u'a') || r.Maker.contains(u'a');
    });

    ListQuery maker;
    maker.maker = QStringLiteral("Namco");
    const double tMaker = timeIt([&] { sink += list.rebuild(maker).size(); });
    const double bareMaker = timeIt([&] {
        for (const TRecordset &r : c.records)
            sink += r.Maker.contains(QLatin1String("Namco"));
    });

    list.rebuild(ListQuery());
    SortKeys keys{1, 2, 3, 4, 5, 6};
    int click = 0;
    const double tSort = timeIt([&] {
        GameList::columnClick(keys, 1 + (click++ % 6));
        list.setSortKeys(keys);
        sink += list.rows().size();
    });
    const double bareSort = timeIt([&] {
        for (const TRecordset &r : c.records)
            sink += r.Year.contains(u'9');
    });

    std::printf("records: %d (sink %zu); keys computed once in %.1f ms\n", kRecords, sink, attach);
    std::printf("(a) one-letter search: %6.2f ms   bare loop %6.2f ms   ratio %.1fx\n", tSearch, bareSearch,
                tSearch / bareSearch);
    std::printf("(b) maker filter:      %6.2f ms   bare loop %6.2f ms   ratio %.1fx\n", tMaker, bareMaker,
                tMaker / bareMaker);
    std::printf("(c) sort-key change:   %6.2f ms   bare loop %6.2f ms   ratio %.1fx\n", tSort, bareSort,
                tSort / bareSort);
    std::printf("target: every rebuild at most 16 ms\n");
    return (tSearch <= 16 && tMaker <= 16 && tSort <= 16) ? 0 : 2;
}
