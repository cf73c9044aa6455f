// history.dat (40,000 entries, about 40 MB) and mameinfo.dat (15,000
// entries) loaded into their tables, against a bare line read of the same
// files; then the lookups, which must not walk a table.
#include "Common/DatFiles.h"
#include "Common/TextFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The history check requires exactly this many entries.
constexpr int kHistory = 40000;
// Mameinfo has fewer entries, so only the first kInfo names have mameinfo text.
constexpr int kInfo = 15000;
constexpr int kRounds = 7;

QByteArray zipName(int i)
{
    // The stem comes from i % 10 and the suffix is i in base 36, as bytes; for example i = 11
    // gives "gal" + "b", which is "galb".
    static const char *const stems[] = {"pac", "gal", "xev", "dk", "sf2", "mk", "kof", "ddr", "1942", "ztw"};
    return QByteArray(stems[i % 10]) + QByteArray::number(i, 36);
}

void generate(const QString &dir)
{
    QByteArray h;
    h.reserve(42 * 1024 * 1024);
    // The file starts with a UTF-8 BOM and uses CRLF line ends, so the loader has to handle both.
    h += "\xEF\xBB\xBF## generated history\r\n\r\n";
    const QByteArray line = QStringLiteral("このゲームは一九八〇年に発売された生成データの一行です。 Generated text line.\r\n").toUtf8();
    for (int i = 0; i < kHistory; ++i) {
        // Each $info line lists the name, an "a" clone and a "b" clone, with a trailing comma; for
        // example i = 0 gives "$info=pac0,pac0a,pac0b,".
        h += "$info=" + zipName(i) + "," + zipName(i) + "a," + zipName(i) + "b,\r\n$<a href=\"x\">x</a>\r\n\r\n$bio\r\n\r\n";
        for (int l = 0; l < 8; ++l)
            h += l == 4 ? QByteArray("\r\n") : line;
        h += "\r\n- TECHNICAL -\r\n\r\nMain CPU : Z80 (@ 3.072 Mhz)\r\n\r\n$end\r\n\r\n";
    }
    QByteArray m;
    m += "\xEF\xBB\xBF# generated mameinfo\r\n";
    for (int i = 0; i < kInfo; ++i) {
        m += "$info=" + zipName(i) + "\r\n$mame\r\n\r\n";
        for (int l = 0; l < 6; ++l)
            m += l % 3 ? QByteArray("- Note line of the driver, generated.\r\n") : QByteArray("\r\n");
        m += "\r\nRecommended Games (Generated):\r\nGame A\r\nGame B\r\n\r\n$end\r\n";
        // Every fiftieth set is followed by a driver entry, so the mameinfo table can hold more
        // than kInfo entries. That is why the check below uses "<" rather than "!=".
        if (i % 50 == 0)
            m += "$info=drv" + QByteArray::number(i) + ".cpp\r\n$drv\r\n\r\ndriver notes\r\n$end\r\n";
    }
    QFile fh(dir + "/history.dat");
    fh.open(QIODevice::WriteOnly);
    fh.write(h);
    QFile fm(dir + "/mameinfo.dat");
    fm.open(QIODevice::WriteOnly);
    fm.write(m);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    generate(tmp.path());
    const QString history = tmp.path() + "/history.dat";
    const QString info = tmp.path() + "/mameinfo.dat";

    std::vector<double> bytes, bare, loads;
    qsizetype sink = 0;
    // The tables outlive the rounds and are loaded again each round. The exact history count
    // checked after every round shows that a reload does not add to them.
    DatTables t;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer e;
        e.start();
        // This floor is the raw file bytes only; the next step adds decoding and line splitting.
        sink += bytesOf(history).size() + bytesOf(info).size();
        bytes.push_back(e.nsecsElapsed() / 1e6);

        e.restart();
        sink += TextFile::readLines(history).size();
        sink += TextFile::readLines(info).size();
        bare.push_back(e.nsecsElapsed() / 1e6);

        e.restart();
        t.LoadMameInfoDat(tmp.path(), QString(), QStringLiteral("lang"));
        t.LoadHistoryDat(tmp.path(), QString(), QStringLiteral("lang"));
        loads.push_back(e.nsecsElapsed() / 1e6);
        if (t.history.size() != size_t(kHistory) || t.mameInfo.size() < size_t(kInfo)) {
            std::fprintf(stderr, "tables not filled: %zu %zu\n", t.history.size(), t.mameInfo.size());
            return 1;
        }
    }

    // Lookups spread over the whole table, in every letter case, found and not found.
    std::vector<QString> keys;
    for (int i = 0; i < 4096; ++i) {
        // Multiplying by 7919 and taking the remainder spreads the 4096 keys over the whole table;
        // for example i = 1 gives n = 7919, whose name is "ztw63z".
        const int n = (i * 7919) % kHistory;
        QString k = QString::fromLatin1(zipName(n));
        // Keys cycle through three forms by i % 3: the upper-cased name, the name plus "b" (a
        // clone listed in history's $info lines), and the name plus "zz".
        keys.push_back(i % 3 == 0 ? k.toUpper() : i % 3 == 1 ? k + "b" : k + "zz");
    }
    constexpr int kLookups = 1000000;
    QElapsedTimer e;
    e.start();
    for (int i = 0; i < kLookups; ++i) {
        // Because 4096 is a power of two, the mask cycles through the key vector without a
        // division.
        const QString &k = keys[size_t(i) & 4095];
        sink += t.FindHistory(k).size() + t.FindMameInfo(k).size();
    }
    // Each iteration makes two lookups, one per table, so the time per iteration is halved.
    const double perLookup = e.nsecsElapsed() / double(kLookups) / 2.0;

    const double b = median(bare), l = median(loads);
    std::printf("history.dat %lld bytes, %d entries; mameinfo.dat %lld bytes, %zu entries (sink %lld)\n",
                static_cast<long long>(QFile(history).size()), kHistory,
                static_cast<long long>(QFile(info).size()), t.mameInfo.size(), static_cast<long long>(sink));
    std::printf("bytes only: %.1f ms; bare line read (read, decode, lines): %.1f ms (medians of %d)\n",
                median(bytes), b, kRounds);
    std::printf("LoadMameInfoDat + LoadHistoryDat: %.1f ms\n", l);
    std::printf("ratio to the bare line read: %.2fx (target: at most 3x)\n", l / b);
    std::printf("lookup: %.0f ns (target: under 1000 ns)\n", perLookup);
    return (l / b <= 3.0 && perLookup < 1000.0) ? 0 : 2;
}
