// List rebuilds on a generated 40,000-record catalogue with Japanese titles:
// (a) a one-letter search, (b) a maker filter, (c) a sort-key change,
// (d) the second filter row (players, buttons, category, years), (e) the row
// with the maker filter and (f) with the search, each against a bare loop
// that tests the same things over the same records.
#include "Common/Categories.h"
#include "Common/DetailFilter.h"
#include "Common/GameList.h"
#include "Common/HideSubsets.h"
#include "Common/MachineInputs.h"
#include "Common/Vocabulary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Forty thousand records, as in the catalogue load benchmark.
constexpr int kRecords = 40000;
// Each measurement is the median of 21 calls, the eleventh fastest.
constexpr int kRounds = 21;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs f kRounds times and returns the median in milliseconds, so one slow call does not move the
// result.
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
    // A fixed seed gives the same titles, makers and controls on every run.
    QRandomGenerator rng(7);
    static const char16_t *const kana[] = {u"あ", u"か", u"さ", u"た", u"な", u"は", u"ま", u"や", u"ら", u"わ",
                                           u"ぱ", u"が", u"ざ", u"だ", u"ば"};
    static const char *const makers[] = {"Namco", "Capcom", "Sega", "Konami", "Taito", "Irem", "SNK", "Data East",
                                         "Nintendo", "Atari", "Namco / Atari", "bootleg"};
    Catalogue c;
    for (int i = 0; i < kRecords; ++i) {
        TRecordset r;
        // Names are "g" plus the index padded to five digits, for example "g00042", so name order
        // matches index order.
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
        // Every third record is a parent; the two after it are its clones, so i = 4 gets CloneOf
        // "g00003".
        r.CloneOf = i % 3 ? QStringLiteral("g%1").arg(i - i % 3, 5, 10, QLatin1Char('0')) : QString();
        r.ID = quint16(i);
        c.records.push_back(r);
    }
    c.BuildZipIndex();
    // Controls and categories as MAME's list and catver.ini give them: most
    // machines with one to four players, joysticks with up to six buttons.
    static const char *const mains[] = {"Fighter", "Shooter", "Maze", "Sports", "Puzzle", "Platform", "Driving", "Casino"};
    static const char *const subs[] = {"Versus", "2D", "Flying Vertical", "Flying Horizontal", "Collect", "Golf"};
    MachineInputs::Table inputs;
    QStringList catver{QStringLiteral("[Category]")};
    std::vector<int> players(kRecords), buttons(kRecords);
    std::vector<QString> category(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        MachineInputs::Machine m;
        // Players range from 1 to 4. The button count, 0 to 6, is drawn once per machine and
        // shared by all its players' controls.
        m.players = 1 + int(rng.bounded(4));
        m.coins = 1;
        const int b = int(rng.bounded(7));
        for (int p = 1; p <= m.players; ++p)
            m.controls.push_back({QStringLiteral("joy"), p, b, 0, rng.bounded(2) ? QStringLiteral("8") : QStringLiteral("4"), {}, {}});
        players[size_t(i)] = m.players;
        buttons[size_t(i)] = b;
        inputs.insert(c.records[size_t(i)].ZipName, std::move(m));
        // Every tenth machine (i % 10 == 0) gets no catver line, so about a tenth of the list has
        // no category.
        if (i % 10 != 0) {
            category[size_t(i)] = QString::fromLatin1(mains[rng.bounded(8)]) + QStringLiteral(" / ") + QString::fromLatin1(subs[rng.bounded(6)]);
            // Each catver line has the form name=Main / Sub, for example "g00001=Maze / Golf". The
            // same string goes into category for the bare loops.
            catver << c.records[size_t(i)].ZipName + u'=' + category[size_t(i)];
        }
    }
    QStringList warnings;
    Categories categories;
    categories.addCatver(catver, warnings);
    DetailIndex details;
    MessFilter mess;
    HideSubsets hide;
    // The hidden subsets are built before attach, which takes a pointer to them.
    hide.BuildHideSubsets(c, mess);
    VersionTable versions;
    GameList list;
    QElapsedTimer setup;
    setup.start();
    // detailIndex times only the build of the second row's index; the restarted timer then covers
    // setDetails and attach.
    details.build(c, &inputs, categories);
    const double detailIndex = setup.nsecsElapsed() / 1e6;
    setup.start();
    list.setDetails(&details);
    list.attach(&c, &hide, &mess, &versions);
    const double attach = setup.nsecsElapsed() / 1e6;

    size_t sink = 0;
    ListQuery search;
    search.search = QStringLiteral("a");
    const double tSearch = timeIt([&] { sink += list.rebuild(search).size(); });
    // The bare loop tests the same four fields for the letter, stopping at the first match.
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

    // An empty query first fills the list with every row, so the sort timing reorders the whole
    // catalogue.
    list.rebuild(ListQuery());
    SortKeys keys{1, 2, 3, 4, 5, 6};
    int click = 0;
    const double tSort = timeIt([&] {
        // Each call clicks the next column from 1 to 6, so every timed call changes the sort keys
        // rather than repeating them.
        GameList::columnClick(keys, 1 + (click++ % 6));
        list.setSortKeys(keys);
        sink += list.rows().size();
    });
    // The sort has no matching bare loop; one string test per record stands in as a baseline of
    // the same length.
    const double bareSort = timeIt([&] {
        for (const TRecordset &r : c.records)
            sink += r.Year.contains(u'9');
    });

    // The second row: 2 players, 6 buttons, Fighter, 1991 to 1995.
    DetailFilterState row;
    // The row is given the catalogue and the index before any choice is made.
    row.setEntries(c, details);
    row.choose(DetailFilterState::Players, QStringLiteral("2"));
    row.choose(DetailFilterState::Buttons, QStringLiteral("6"));
    row.choose(DetailFilterState::Category, QStringLiteral("Fighter"));
    ListQuery detail;
    detail.detail = row.query();
    // The year bounds are set on the query after row.query(), so they are not part of the row's
    // state.
    detail.detail.yearFrom = 1991;
    detail.detail.yearTo = 1995;
    const QString fighter = QStringLiteral("Fighter / ");
    auto bareRow = [&](size_t i) {
        const TRecordset &r = c.records[i];
        // The bare test keeps machines with exactly 2 players, at least 6 buttons and a Fighter
        // main category. The string compare on Year works because every year has four digits.
        return players[i] == 2 && buttons[i] >= 6 && category[i].startsWith(fighter)
            && r.Year >= QLatin1String("1991") && r.Year <= QLatin1String("1995");
    };
    // These take a fraction of a millisecond: each time is that of ten runs, divided.
    auto tenTimes = [](const std::function<void()> &f) { return timeIt([&] { for (int k = 0; k < 10; ++k) f(); }) / 10; };
    const double tRow = tenTimes([&] { sink += list.rebuild(detail).size(); });
    const double bareRowT = tenTimes([&] {
        for (size_t i = 0; i < c.records.size(); ++i)
            sink += bareRow(i);
    });
    // Each combined query copies the row query and adds one more condition, so it measures the
    // cost of that condition on top of the row.
    ListQuery rowMaker = detail;
    rowMaker.maker = QStringLiteral("Namco");
    const double tRowMaker = tenTimes([&] { sink += list.rebuild(rowMaker).size(); });
    const double bareRowMaker = tenTimes([&] {
        for (size_t i = 0; i < c.records.size(); ++i)
            sink += bareRow(i) && c.records[i].Maker.contains(QLatin1String("Namco"));
    });
    ListQuery rowSearch = detail;
    rowSearch.search = QStringLiteral("a");
    const double tRowSearch = tenTimes([&] { sink += list.rebuild(rowSearch).size(); });
    const double bareRowSearch = tenTimes([&] {
        for (size_t i = 0; i < c.records.size(); ++i) {
            const TRecordset &r = c.records[i];
            sink += bareRow(i)
                && (r.ZipName.contains(u'a') || r.DescJ.contains(u'a') || r.Source.contains(u'a') || r.Maker.contains(u'a'));
        }
    });

    std::printf("records: %d (sink %zu); keys computed once in %.1f ms, the row's index in %.1f ms\n", kRecords, sink,
                attach, detailIndex);
    std::printf("(a) one-letter search: %6.2f ms   bare loop %6.2f ms   ratio %.1fx\n", tSearch, bareSearch,
                tSearch / bareSearch);
    std::printf("(b) maker filter:      %6.2f ms   bare loop %6.2f ms   ratio %.1fx\n", tMaker, bareMaker,
                tMaker / bareMaker);
    std::printf("(c) sort-key change:   %6.2f ms   bare loop %6.2f ms   ratio %.1fx\n", tSort, bareSort,
                tSort / bareSort);
    std::printf("(d) second row:        %6.2f ms   bare loop %6.2f ms   ratio %.1fx  (%zu rows)\n", tRow, bareRowT,
                tRow / bareRowT, list.rebuild(detail).size());
    std::printf("(e) row + maker:       %6.2f ms   bare loop %6.2f ms   ratio %.1fx\n", tRowMaker, bareRowMaker,
                tRowMaker / bareRowMaker);
    std::printf("(f) row + search:      %6.2f ms   bare loop %6.2f ms   ratio %.1fx\n", tRowSearch, bareRowSearch,
                tRowSearch / bareRowSearch);
    std::printf("target: every rebuild at most 16 ms (and about 3x its bare loop)\n");
    // Only the 16 ms limit decides the exit code; the ratios to the bare loops are printed but not
    // checked.
    return (tSearch <= 16 && tMaker <= 16 && tSort <= 16 && tRow <= 16 && tRowMaker <= 16 && tRowSearch <= 16) ? 0 : 2;
}
