// The machine-list and software-list imports on Debian's full MAME output,
// each against a bare read of the same file's lines in the same run.
//
//   bench_listxml [--mame EXE] [--xml FILE] [--sw FILE]
//
// Without --xml/--sw it runs MAME once for each dump (about 40 s in all).
#include "Common/LineReader.h"
#include "Unit2/CatalogueBuilder.h"
#include "Unit2/SoftlistImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Runs MAME with the one option, its output into FILE and its errors dropped, and waits with no
// time limit; true only if it finished and exited with 0.
bool dump(const QString &mame, const QString &option, const QString &file)
{
    std::printf("running %s %s ...\n", qPrintable(mame), qPrintable(option));
    std::fflush(stdout);
    QProcess p;
    p.setStandardOutputFile(file);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(mame, {option});
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

// The floor the parse is measured against: each line taken by LineReader and only counted, in ms;
// the count goes out through LINES, which must not be null.
double bareRead(const QString &file, qint64 *lines)
{
    QElapsedTimer t;
    t.start();
    LineReader reader(file);
    QByteArrayView line;
    qint64 n = 0;
    while (reader.next(line))
        ++n;
    *lines = n;
    return t.nsecsElapsed() / 1e6;
}

// ru_maxrss is in kilobytes on Linux, and it is the peak of the whole process so far, so it never
// falls between two calls.
long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString mame = QStringLiteral("/usr/games/mame"), xml, sw;
    const QStringList args = QCoreApplication::arguments();
    // Arguments go in pairs, flag then value: a last flag with no value is ignored, and an unknown
    // flag skips its value too.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--mame"))
            mame = args[i + 1];
        else if (args[i] == QLatin1String("--xml"))
            xml = args[i + 1];
        else if (args[i] == QLatin1String("--sw"))
            sw = args[i + 1];
    }
    // Holds the dumps MAME writes and the imports' output; all of it goes when tmp is destroyed.
    QTemporaryDir tmp;
    if (xml.isEmpty()) {
        xml = tmp.filePath("listxml.tmp");
        if (!dump(mame, "-listxml", xml))
            return 1;
    }
    if (sw.isEmpty()) {
        sw = tmp.filePath("listsoftware.tmp");
        if (!dump(mame, "-listsoftware", sw))
            return 1;
    }
    // 1 when a run or a parse fails, 2 when a run succeeds but misses a target.
    int status = 0;

    qint64 lines = 0;
    bareRead(xml, &lines); // the file into the page cache first
    const double bareXml = bareRead(xml, &lines);
    // As the peak never falls, the figure after the parse shows the parse's own peak only where it
    // is above this one.
    const long before = peakKb();
    QElapsedTimer t;
    t.start();
    const auto out = CatalogueBuilder::ParseListXml(xml, tmp.path(), true, QString(), nullptr);
    const double parse = t.nsecsElapsed() / 1e6;
    const long peak = peakKb();
    if (!out.ok) {
        std::printf("ParseListXml failed: %s\n", qPrintable(out.messages.join(' ')));
        return 1;
    }
    std::printf("-listxml: %.1f MB, %lld lines, %d machines kept\n", QFileInfo(xml).size() / 1e6,
                static_cast<long long>(lines), out.machines);
    std::printf("  bare line read:                 %8.1f ms\n", bareXml);
    std::printf("  ParseListXml to kestrelan.data: %8.1f ms  (%.1fx; targets: 2000 ms, 10x)\n", parse, parse / bareXml);
    std::printf("  peak memory: %.0f MB (before the parse %.0f MB; target: under 1024 MB)\n", peak / 1024.0,
                before / 1024.0);
    // Any of the three targets missed gives 2: 2000 ms, 10 times the bare read, 1024 * 1024 kB.
    // With a 300 ms read, a 2400 ms parse is 8x and passes that test, but it is over 2000 ms, so
    // it fails.
    if (parse > 2000 || parse / bareXml > 10 || peak > 1024 * 1024)
        status = 2;

    // The same warm read, then the timed one; LINES now holds the software dump's count. No target
    // is checked here, so status stays as the machine list left it.
    bareRead(sw, &lines);
    const double bareSw = bareRead(sw, &lines);
    t.restart();
    if (!SoftlistImport::ParseListSoftware(sw, tmp.path(), nullptr)) {
        std::printf("ParseListSoftware failed\n");
        return 1;
    }
    const double parseSw = t.nsecsElapsed() / 1e6;
    std::printf("-listsoftware: %.1f MB, %lld lines\n", QFileInfo(sw).size() / 1e6, static_cast<long long>(lines));
    std::printf("  bare line read:    %8.1f ms\n", bareSw);
    std::printf("  ParseListSoftware: %8.1f ms  (%.1fx)\n", parseSw, parseSw / bareSw);
    // The whole run's peak, both parses included.
    std::printf("  peak memory: %.0f MB\n", peakKb() / 1024.0);
    return status;
}
