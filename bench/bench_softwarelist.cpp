// The software list window's work: (a) the filter and sort of one keystroke
// on a generated list of 5,000 items, against a bare substring loop over the
// same items; (b) opening each list of a real MAME's software lists (the
// first filter and sort, which makes the list's locale places), reporting the
// biggest. Argument: a saved -listsoftware output; without one, Debian's MAME
// writes it (about a minute).
#include "Common/TextFile.h"
#include "Unit2/SoftlistImport.h"
#include "unitSoftwareList/SoftwareLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRounds = 21;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeIt(const std::function<void()> &f, int rounds = kRounds)
{
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(t);
}

TSoftlist2 generated(int n)
{
    QRandomGenerator rng(11);
    static const char16_t *const kana[] = {u"あ", u"か", u"さ", u"た", u"な", u"は", u"ま", u"や", u"ら", u"わ",
                                           u"ぱ", u"が", u"ざ", u"ス", u"パ"};
    static const char *const publishers[] = {"Namco", "Capcom", "Hudson Soft", "Konami", "Taito", "Irem", "Enix",
                                             "Square", "Nintendo", "Bandai", "Jaleco", "<unknown>"};
    TSoftlist2 l;
    l.name = QStringLiteral("gen");
    for (int i = 0; i < n; ++i) {
        TSoftware s;
        s.name = QStringLiteral("soft%1").arg(i, 4, 10, QLatin1Char('0'));
        s.desc = QStringLiteral("Generated Super Title %1 (Japan)").arg(rng.bounded(100000));
        QString k;
        for (int j = 0; j < 7; ++j)
            k += QString::fromUtf16(kana[rng.bounded(15)]);
        s.alt = k + QStringLiteral(" (Japan)");
        s.publisher = QString::fromLatin1(publishers[rng.bounded(12)]);
        s.year = QString::number(1983 + rng.bounded(15));
        s.supported = QStringLiteral("yes");
        l.softwares.push_back(s);
    }
    return l;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    // (a) One keystroke: the text grows letter by letter, as typed.
    const TSoftlist2 list = generated(5000);
    SoftwareList::FilterSoftlist(list, QString(), true, 1); // the places, made once when the list opens
    const QStringList typed{QStringLiteral("s"), QStringLiteral("su"), QStringLiteral("sup"), QStringLiteral("ス"),
                            QStringLiteral("hudson"), QStringLiteral("1234")};
    std::printf("5,000 items, median of %d rounds (ms)\n", kRounds);
    std::printf("%-10s %12s %12s %12s\n", "text", "bare loop", "title sort", "publisher");
    for (const QString &t : typed) {
        size_t found = 0;
        const double floor = timeIt([&] {
            found = 0;
            for (const TSoftware &s : list.softwares)
                found += s.name.contains(t) || s.alt.contains(t) || s.publisher.contains(t);
        });
        const double title = timeIt([&] { SoftwareList::FilterSoftlist(list, t, true, 1); });
        const double publisher = timeIt([&] { SoftwareList::FilterSoftlist(list, t, true, -3); });
        std::printf("%-10s %12.3f %12.3f %12.3f   (%zu found)\n", qPrintable(t), floor, title, publisher, found);
    }

    // (b) Opening the real lists.
    QTemporaryDir dir;
    QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (source.isEmpty()) {
        source = dir.filePath(QStringLiteral("listsoftware.tmp"));
        QProcess mame;
        mame.setStandardOutputFile(source);
        mame.start(QStringLiteral("/usr/games/mame"), {QStringLiteral("-listsoftware")});
        if (!mame.waitForFinished(600000)) {
            std::fprintf(stderr, "MAME did not finish\n");
            return 1;
        }
    }
    if (!SoftlistImport::ParseListSoftware(source, dir.path(), nullptr)) {
        std::fprintf(stderr, "no software lists from %s\n", qPrintable(source));
        return 1;
    }
    SoftwareLists lists;
    QElapsedTimer load;
    load.start();
    if (!lists.init(dir.path()))
        return 1;
    std::printf("\nread %zu lists in %.1f ms\n", lists.lists().size(), double(load.nsecsElapsed()) / 1e6);
    int biggest = 0;
    for (size_t i = 0; i < lists.lists().size(); ++i) {
        if (lists.lists()[i].softwares.size() > lists.lists()[size_t(biggest)].softwares.size())
            biggest = int(i);
    }
    // A fresh copy each round, so that every round makes the places again.
    const TSoftlist2 &big = lists.lists()[size_t(biggest)];
    const double open = timeIt([&] {
        TSoftlist2 copy;
        copy.softwares = big.softwares;
        SoftwareList::FilterSoftlist(copy, QString(), true, 1);
    }, 7);
    const double copyOnly = timeIt([&] {
        TSoftlist2 copy;
        copy.softwares = big.softwares;
    }, 7);
    const double again = timeIt([&] { SoftwareList::FilterSoftlist(big, QString(), true, 1); });
    std::printf("biggest list %s (%zu items): first opening %.1f ms (of which %.2f ms the copy), again %.2f ms\n",
                qPrintable(big.name), big.softwares.size(), open, copyOnly, again);
    return 0;
}
