// The read of MAME's hash folder that the import does beside -listxml, in
// CPU and wall time: (a) each list file from memory through the expat reader
// (the reference) and through parseList, the plain reader with expat behind
// it, checked to give the same results; (b) the whole folder read as the
// import reads it (files, parse, the conversion of each list), on one thread.
//
//   bench_hashread [--hash FOLDER] [--rounds N]
//
// The folder is Debian's MAME's by default.
#include "Common/BigReadHeap.h"
#include "Unit2/HashSoftlists.h"
#include "Unit2/SoftlistImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Time {
    double cpuMs = 0;
    double wallMs = 0;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The medians of ROUNDS runs of F.
Time measure(int rounds, const std::function<void()> &f)
{
    std::vector<double> cpu, wall;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double before = threadCpuMs();
        f();
        cpu.push_back(threadCpuMs() - before);
        wall.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

struct File {
    QString name;
    QByteArray xml;
};

void row(const char *what, const Time &t, const Time &reference, double mb)
{
    std::printf("%-44s %8.1f ms CPU %8.1f ms wall  %6.0f MB/s  %5.2fx the expat reader\n", what, t.cpuMs, t.wallMs,
                mb / (t.cpuMs / 1e3), t.cpuMs / reference.cpuMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BigReadHeap heap; // as the import has it
    QString folder = QStringLiteral("/usr/share/games/mame/hash");
    int rounds = 5;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--hash"))
            folder = args[i + 1];
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
    }
    QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::printf("no list files in %s: skipped\n", qPrintable(folder));
        return 0;
    }
    std::vector<File> files;
    qint64 bytes = 0;
    for (const QString &name : names) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            std::printf("cannot read %s\n", qPrintable(f.fileName()));
            return 1;
        }
        files.push_back({name.chopped(4), f.readAll()});
        bytes += files.back().xml.size();
    }
    const double mb = bytes / 1e6;

    // The same results from both, and which files the plain reader leaves to expat.
    int left = 0;
    qint64 leftBytes = 0;
    for (const File &f : files) {
        QString whyExpat, why;
        const std::optional<HashSoftlists::Parsed> expat = HashSoftlists::parseListExpat(f.xml, f.name, &whyExpat);
        const std::optional<HashSoftlists::Parsed> both = HashSoftlists::parseList(f.xml, f.name, &why);
        const bool same = expat.has_value() == both.has_value()
            && (expat ? expat->mameForm == both->mameForm && expat->items == both->items : whyExpat == why);
        if (!same) {
            std::printf("DIFFERENT: %s\n", qPrintable(f.name));
            return 1;
        }
        if (!HashSoftlists::parseListPlain(f.xml, f.name)) {
            ++left;
            leftBytes += f.xml.size();
            std::printf("left to expat: %s (%lld bytes)\n", qPrintable(f.name), static_cast<long long>(f.xml.size()));
        }
    }
    std::printf("%zu list files, %.1f MB; %d (%.1f MB) left to expat; median of %d rounds\n", files.size(), mb, left,
                leftBytes / 1e6, rounds);

    qint64 sink = 0;
    const Time expat = measure(rounds, [&] {
        for (const File &f : files) {
            QString why;
            if (const auto p = HashSoftlists::parseListExpat(f.xml, f.name, &why))
                sink += p->mameForm.size();
        }
    });
    const Time plain = measure(rounds, [&] {
        for (const File &f : files) {
            QString why;
            if (const auto p = HashSoftlists::parseList(f.xml, f.name, &why))
                sink += p->mameForm.size();
        }
    });
    row("expat reader, from memory", expat, expat, mb);
    row("parseList (plain, expat behind), memory", plain, expat, mb);

    // As the import reads the folder, on this thread alone.
    const QStringList folders{folder};
    const auto convert = [](const QString &, const HashSoftlists::Parsed &parsed) {
        return SoftlistImport::convertListText(parsed.mameForm, nullptr);
    };
    const Time whole = measure(rounds, [&] {
        HashSoftlists::Folders hash(folders, folder, convert);
        if (!hash.read([] { return false; }))
            std::printf("the folder does not read: %s\n", qPrintable(hash.reason()));
    });
    const Time unconverted = measure(rounds, [&] {
        HashSoftlists::Folders hash(folders, folder, nullptr);
        hash.read([] { return false; });
    });
    row("the folder's read (files, parse)", unconverted, expat, mb);
    row("the folder's read with the conversion", whole, expat, mb);
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    return 0;
}
