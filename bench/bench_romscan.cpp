// A split scan of a generated 39,372-machine catalogue over two ROM folders of
// 10,000 files each, against a bare listing of the same two folders.
#include "Common/RomScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// With 9 rounds the median is the fifth fastest.
constexpr int kRecords = 39372;
constexpr int kFilesPerFolder = 10000;
constexpr int kRounds = 9;

// Takes a copy to sort; the value at size / 2 is the middle one for an odd count, and the vector
// must not be empty.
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

// "g" and the number zero-padded to five digits: 42 gives g00042, and 39371, the last record,
// still fits.
QString zipOf(int i)
{
    return QStringLiteral("g%1").arg(i, 5, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Catalogue c;
    c.records.resize(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        TRecordset &r = c[i];
        r.ZipName = zipOf(i);
        r.ID = static_cast<quint16>(i);
        // Every fourth machine a clone of the one before its group; one in fifty with a disk image.
        r.Master = i % 4 == 0;
        // The first of its group of four: i = 6 gives 6 - 2 = 4.
        r.MasterID = static_cast<quint16>(i - i % 4);
        if (!r.Master)
            r.CloneOf = r.RomOf = zipOf(i - i % 4);
        if (i % 50 == 7)
            r.CHD = r.ZipName;
        if (i % 10 == 3)
            r.SampleOf = r.ZipName;
    }
    QTemporaryDir dir;
    const QString one = dir.filePath("roms1"), two = dir.filePath("roms2"), samples = dir.filePath("samples");
    QDir().mkpath(one);
    QDir().mkpath(two);
    QDir().mkpath(samples);
    // Folder one gets the even numbers g00000 to g19998 as .zip, folder two the odd ones, with
    // every third (i = 0, 3, 6, ...) as .7z; i = 0 gives g00001.7z. Records from 20000 on have no
    // file. Every file is left empty.
    for (int i = 0; i < kFilesPerFolder; ++i) {
        QFile(one + "/" + zipOf(i * 2) + ".zip").open(QIODevice::WriteOnly);
        QFile(two + "/" + zipOf(i * 2 + 1) + (i % 3 ? ".zip" : ".7z")).open(QIODevice::WriteOnly);
    }
    // For the numbers i % 50 == 7 below 20000 (7, 57, ..., 19957), a folder in folder two with a
    // .chd named after it: 400 in all. The samples folder stays empty.
    for (int i = 7; i < 20000; i += 50) {
        QDir().mkpath(two + "/" + zipOf(i));
        QFile(two + "/" + zipOf(i) + "/" + zipOf(i) + ".chd").open(QIODevice::WriteOnly);
    }

    // Adds up the listings' sizes so the bare listing's results are used.
    size_t sink = 0;
    const double bare = timeIt([&] {
        sink += RomScan::entries(one).size();
        sink += RomScan::entries(two).size();
    });
    int found = 0;
    const double scan = timeIt([&] {
        const RomScan::Result r = RomScan::run(c, RomScan::Mode::Split, {one, two}, samples, false);
        // Counts the entries of r.rom that equal 1, for the printed line only; it takes no part in
        // the result.
        found = static_cast<int>(std::count(r.rom.begin(), r.rom.end(), 1));
    });
    const double ratio = scan / bare;
    std::printf("records: %d, ROM folders: 2 x %d files, found %d (sink %zu)\n", kRecords, kFilesPerFolder, found, sink);
    std::printf("split scan: %7.2f ms   bare listing: %7.2f ms   ratio %.2fx\n", scan, bare, ratio);
    std::printf("target: at most 2000 ms and at most 3x the listing\n");
    // 0 when both targets are met, 2 otherwise.
    return (scan <= 2000 && ratio <= 3.0) ? 0 : 2;
}
