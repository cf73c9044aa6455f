// The whole import against MAME's own dumps, in one run on this machine:
//
//   bench_import [--mame EXE] [--rounds N] [--parse-only]
//
// - kestrelan-tool import (with software lists, read from MAME's hash
//   folder), against `mame -listxml` alone (target: 1.1x);
// - the same import where the hash folder cannot be used (a MAME that names
//   none) and -listsoftware runs, against the slower of `mame -listxml` and
//   `mame -listsoftware` run alone (1.1x);
// - kestrelan-tool import --no-softlist, against `mame -listxml` alone (1.1x);
// - kestrelan-tool parse-listxml on the saved dump, against `wc -l` on it (10x);
// - the tool's own peak memory during the import, MAME's not counted (300 MB).
// The imports run as at a first start (a new program folder: MAME's -listfull
// gives the count to expect) and as an update (the previous catalogue gives
// it). MAME's dumps alone go into files, as the import's do. About two and a
// half minutes a round; with --parse-only just the parse against wc -l (MAME
// runs once, for the dump), a few seconds a round.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Timed {
    double seconds = 0;
    long peakKb = 0; // the program's own, read from /proc while it runs
    bool ok = false;
};

long peakOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

Timed timed(const QString &program, const QStringList &args, const QString &outputFile = QString())
{
    QProcess p;
    if (outputFile.isEmpty())
        p.setStandardOutputFile(QProcess::nullDevice());
    else
        p.setStandardOutputFile(outputFile);
    p.setStandardErrorFile(QProcess::nullDevice());
    Timed t;
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    if (!p.waitForStarted())
        return t;
    const qint64 pid = p.processId();
    while (!p.waitForFinished(20))
        t.peakKb = std::max(t.peakKb, peakOf(pid));
    t.seconds = clock.nsecsElapsed() / 1e9;
    t.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return t;
}

double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString mame = QStringLiteral("/usr/games/mame");
    int rounds = 1;
    bool parseOnly = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--parse-only"))
            parseOnly = true;
        else if (args[i] == QLatin1String("--mame") && i + 1 < args.size())
            mame = args[++i];
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
    }
    const QString tool = QStringLiteral(KESTRELAN_TOOL);
    QTemporaryDir tmp;
    // The same MAME, but its settings name no hash folder.
    const QString noHash = tmp.filePath("mame-no-hashpath");
    {
        QFile script(noHash);
        if (!script.open(QIODevice::WriteOnly))
            return 1;
        script.write("#!/bin/sh\n[ \"$1\" = -showconfig ] && exit 0\nexec \"" + mame.toUtf8() + "\" \"$@\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QString xml = tmp.filePath("listxml.xml");
    const QString sw = tmp.filePath("listsoftware.xml");
    std::vector<double> listxml, listsoftware, importAll, updateAll, importXml, parse, wc, fallbackAll;
    long peakAll = 0, peakXml = 0;
    // The dumps and imports leave hundreds of megabytes to write back; the
    // parse and its floor are timed once that is done, best of three.
    auto timeParse = [&](int round, Timed &w, Timed &pl) {
        timed(QStringLiteral("sync"), {});
        timed(QStringLiteral("wc"), {"-l", xml}); // the dump into the page cache
        for (int i = 0; i < 3; ++i) {
            const Timed wi = timed(QStringLiteral("wc"), {"-l", xml});
            const Timed pi = timed(tool, {"--dir", tmp.filePath(QStringLiteral("parse%1-%2").arg(round).arg(i)), "parse-listxml", xml});
            QDir(tmp.filePath(QStringLiteral("parse%1-%2").arg(round).arg(i))).removeRecursively();
            if (i == 0 || wi.seconds < w.seconds)
                w = wi;
            if (i == 0 || !pi.ok || pi.seconds < pl.seconds)
                pl = pi;
            timed(QStringLiteral("sync"), {});
        }
        return w.ok && pl.ok;
    };
    if (parseOnly) {
        std::printf("running mame -listxml for the dump ...\n");
        std::fflush(stdout);
        if (!timed(mame, {"-listxml"}, xml).ok) {
            std::printf("a run failed\n");
            return 1;
        }
        for (int round = 0; round < rounds; ++round) {
            Timed w, pl;
            if (!timeParse(round, w, pl)) {
                std::printf("a run failed\n");
                return 1;
            }
            wc.push_back(w.seconds);
            parse.push_back(pl.seconds);
            std::printf("  round %d: wc -l %.3f s, parse-listxml %.3f s = %.1fx\n", round + 1, w.seconds, pl.seconds,
                        pl.seconds / w.seconds);
            std::fflush(stdout);
        }
        const double rParse = best(parse) / best(wc);
        std::printf("best of %d round(s):\n  parse-listxml:              %6.3f s = %.1fx wc -l (%.3f s)                  target 10x\n",
                    rounds, best(parse), rParse, best(wc));
        return rParse <= 10 ? 0 : 2;
    }
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d: running MAME and the imports ...\n", round + 1);
        std::fflush(stdout);
        // Each run starts with what the one before left to write on the
        // disk written (-listsoftware's dump is 300 MB): no run is charged for another's.
        auto settled = [&](const QString &program, const QStringList &args, const QString &out = QString()) {
            timed(QStringLiteral("sync"), {});
            return timed(program, args, out);
        };
        const Timed x = settled(mame, {"-listxml"}, xml);
        const Timed s = settled(mame, {"-listsoftware"}, sw);
        const QString a = tmp.filePath(QStringLiteral("all%1").arg(round));
        const QString b = tmp.filePath(QStringLiteral("xml%1").arg(round));
        const Timed ia = settled(tool, {"--dir", a, "import", "--mame", mame});
        const Timed ua = settled(tool, {"--dir", a, "import", "--mame", mame});
        const Timed ib = settled(tool, {"--dir", b, "import", "--mame", mame, "--no-softlist"});
        const Timed fa = settled(tool, {"--dir", tmp.filePath(QStringLiteral("fallback%1").arg(round)), "import", "--mame", noHash});
        Timed w, pl;
        timeParse(round, w, pl);
        if (!(x.ok && s.ok && ia.ok && ua.ok && ib.ok && fa.ok && w.ok && pl.ok)) {
            std::printf("a run failed\n");
            return 1;
        }
        listxml.push_back(x.seconds);
        listsoftware.push_back(s.seconds);
        importAll.push_back(ia.seconds);
        updateAll.push_back(ua.seconds);
        importXml.push_back(ib.seconds);
        fallbackAll.push_back(fa.seconds);
        wc.push_back(w.seconds);
        parse.push_back(pl.seconds);
        peakAll = std::max({peakAll, ia.peakKb, ua.peakKb, fa.peakKb});
        peakXml = std::max(peakXml, ib.peakKb);
        std::printf("  mame -listxml %.2f s, mame -listsoftware %.2f s, import %.2f s (first) %.2f s (update), "
                    "import --no-softlist %.2f s, import by -listsoftware %.2f s, wc -l %.3f s, parse-listxml %.3f s\n",
                    x.seconds, s.seconds, ia.seconds, ua.seconds, ib.seconds, fa.seconds, w.seconds, pl.seconds);
        std::fflush(stdout);
    }
    const double slower = std::max(best(listxml), best(listsoftware));
    const double rAll = best(importAll) / best(listxml);
    const double rUpdate = best(updateAll) / best(listxml);
    const double rFallback = best(fallbackAll) / slower;
    const double rXml = best(importXml) / best(listxml);
    const double rParse = best(parse) / best(wc);
    std::printf("best of %d round(s):\n", rounds);
    std::printf("  import with software lists, first start: %6.2f s = %.2fx mame -listxml (%.2f s)   target 1.1x\n",
                best(importAll), rAll, best(listxml));
    std::printf("  import with software lists, update:      %6.2f s = %.2fx mame -listxml (%.2f s)   target 1.1x\n",
                best(updateAll), rUpdate, best(listxml));
    std::printf("  import by -listsoftware (no hash folder): %6.2f s = %.2fx the slower MAME dump (%.2f s)   target 1.1x\n",
                best(fallbackAll), rFallback, slower);
    std::printf("  import --no-softlist:       %6.2f s = %.2fx mame -listxml (%.2f s)           target 1.1x\n",
                best(importXml), rXml, best(listxml));
    std::printf("  parse-listxml:              %6.3f s = %.1fx wc -l (%.3f s)                  target 10x\n",
                best(parse), rParse, best(wc));
    std::printf("  peak memory of the tool: %.0f MB with software lists, %.0f MB without   target under 300 MB\n",
                peakAll / 1024.0, peakXml / 1024.0);
    return (rAll <= 1.1 && rUpdate <= 1.1 && rFallback <= 1.1 && rXml <= 1.1 && rParse <= 10 && peakAll < 300 * 1024 && peakXml < 300 * 1024) ? 0 : 2;
}
