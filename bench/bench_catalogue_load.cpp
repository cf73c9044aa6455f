// Start-up loads on a generated 40,000-record catalogue: LoadResource +
// BuildZipIndex + ReadTitleList, against a bare read of the same files' lines.
#include "Common/CatalogueFile.h"
#include "Common/TextFile.h"
#include "Common/TitleList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Both the generator and the load check use this count: a load that yields any other number of
// records fails the run.
constexpr int kRecords = 40000;
// An odd count, so the median is one measured round: with 11 rounds it is the sixth fastest, at
// index 5 after sorting.
constexpr int kRounds = 11;

// The stem comes from i % 10 and the suffix is i in base 36, so every index gives a different
// name; for example i = 37 gives stems[7] "ddr" plus "11", which is "ddr11".
QString zipName(int i)
{
    static const char *const stems[] = {"pac", "gal", "xev", "dk", "sf2", "mk", "kof", "ddr", "1942", "ztw"};
    return QString::fromLatin1(stems[i % 10]) + QString::number(i, 36);
}

void generate(const QString &dir)
{
    // A fixed seed writes the same files on every run, so timings from different runs compare like
    // for like.
    QRandomGenerator rng(42);
    Catalogue c;
    for (int i = 0; i < kRecords; ++i) {
        TRecordset r;
        r.ZipName = zipName(i);
        r.DescE = QStringLiteral("Generated Game %1 (World, rev %2)").arg(i).arg(rng.bounded(9));
        r.Maker = i % 3 ? QStringLiteral("Namco") : QStringLiteral("Capcom / Sega");
        r.Year = QString::number(1975 + rng.bounded(45));
        // Every fourth record is a master; each of the other three is a clone of the first record
        // in its group of four, so i = 6 gets CloneOf and RomOf "sf24" and MasterID 4.
        r.Master = i % 4 == 0;
        r.CloneOf = r.Master ? QString() : zipName(i - i % 4);
        r.RomOf = r.CloneOf;
        r.MasterID = quint16(i - i % 4);
        r.Status = rng.bounded(2);
        r.Channels = 1;
        r.CPUs = QStringLiteral("Z80 @ 3.072 MHz, M6809 @ 1.536 MHz");
        r.Sounds = QStringLiteral("Namco WSG @ 96 KHz");
        r.Screens = QStringLiteral("224x288 @ 60.606061 Hz");
        r.NumScreens = 1;
        r.Palettesize = 512;
        r.ResX = 224;
        r.ResY = 288;
        r.Source = QStringLiteral("namco/pacman.cpp");
        c.records.push_back(r);
    }
    // The records are sorted case-insensitively by ZipName before the write, so the data file
    // holds them in name order.
    std::sort(c.records.begin(), c.records.end(), [](const TRecordset &a, const TRecordset &b) {
        return TextFile::compareAsciiCI(a.ZipName, b.ZipName) < 0;
    });
    c.makers = QStringList{"Namco", "Capcom", "Sega"};
    c.years = QStringList{"1980"};
    c.cpus = QStringList{"Z80", "M6809"};
    c.sounds = QStringList{"Namco WSG"};
    c.versionText = QStringLiteral("0.251 (unknown)");
    CatalogueFile::write(dir + "/kestrelan.data", c);

    // The title list in file order unlike the catalogue's, as real lists are.
    QStringList titles;
    // The titles run from the last index down to 0, so the list's order differs from the
    // catalogue's sorted order.
    for (int i = kRecords - 1; i >= 0; --i)
        titles.append(zipName(i) + QStringLiteral("\t生成されたゲーム%1（ワールド版）\tせいせいされたげーむ%1").arg(i));
    // The list is written with a UTF-8 BOM; the timed loop reads it back with the Ansi fallback,
    // as for any title list.
    TextFile::writeLines(dir + "/mame32j.lst", titles, TextFile::Encoding::Utf8Bom);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "--generate DIR" only writes the generated files into DIR, for profiling.
    const QStringList args = QCoreApplication::arguments();
    // Only exactly "--generate DIR" takes this path; any other arguments run the benchmark.
    if (args.size() == 3 && args[1] == QLatin1String("--generate")) {
        generate(args[2]);
        return 0;
    }
    QTemporaryDir tmp;
    generate(tmp.path());
    const QString data = tmp.path() + "/kestrelan.data";
    const QString titles = tmp.path() + "/mame32j.lst";

    std::vector<double> bare, loads, catalogueOnly;
    qsizetype sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        // The line counts go into sink, which is printed at the end so the reads cannot be dropped
        // as unused.
        sink += TextFile::readLines(data).size();
        sink += TextFile::readLines(titles, TextFile::Fallback::Ansi).size();
        bare.push_back(t.nsecsElapsed() / 1e6);

        // The timer is restarted once here and then keeps running, so catalogueOnly holds the load
        // alone and loads holds the load plus the index and the titles.
        t.restart();
        Catalogue c;
        // A load that returns anything other than Loaded, or a wrong record count, stops the run
        // with exit code 1.
        if (CatalogueFile::load(data, c) != CatalogueFile::Loaded || c.size() != kRecords) {
            std::fprintf(stderr, "catalogue did not load\n");
            return 1;
        }
        catalogueOnly.push_back(t.nsecsElapsed() / 1e6);
        c.BuildZipIndex();
        TitleList::ReadTitleList(c, tmp.path());
        loads.push_back(t.nsecsElapsed() / 1e6);
        // Record 0 must have a DescJ that differs from its DescE; if they are equal, ReadTitleList
        // did not fill the Japanese title.
        if (c[0].DescJ == c[0].DescE) {
            std::fprintf(stderr, "titles were not applied\n");
            return 1;
        }
    }
    const double b = median(bare), l = median(loads);
    std::printf("records: %d (sink %lld)\n", kRecords, static_cast<long long>(sink));
    std::printf("bare line read of both files: %.1f ms (median of %d)\n", b, kRounds);
    std::printf("LoadResource + BuildZipIndex + ReadTitleList: %.1f ms (LoadResource alone %.1f ms)\n", l,
                median(catalogueOnly));
    std::printf("ratio: %.2fx (target: at most 3x)\n", l / b);
    // Exit code 2 means the full start-up load took more than three times the bare line read.
    return l / b <= 3.0 ? 0 : 2;
}
