// Start-up: from the start of kestrelan to its main window's first frame with
// the whole catalogue in the game list, against an empty Qt window with a
// table (startup_floor) started the same way in the same run (target: 1.2x).
//
//   bench_startup [--mame EXE | --generated] [--rounds N]
//
// The catalogue is imported from MAME (Debian's by default, about half a
// minute), or with --generated (or without MAME) a generated one of 40,000
// records with its title list. Both programs run with the same environment
// and platform (QT_QPA_PLATFORM as given; scripts/bench: offscreen) and the
// same probe preloaded (startup_probe.cpp), which notes the moment of the
// frame and ends the program; the time counts from just before the start.
// The programs run in turns, so that a change of the machine's load falls
// on both; each takes the median of its rounds.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double monotonicNow()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

struct Env {
    QProcessEnvironment env;
    QString probeOut;
};

// Seconds from the start to the probe's frame; negative when the run failed.
double startUp(const QString &program, const Env &e, int rows)
{
    QFile::remove(e.probeOut);
    QProcessEnvironment env = e.env;
    env.insert(QStringLiteral("KESTRELAN_PROBE_ROWS"), QString::number(rows));
    env.insert(QStringLiteral("KESTRELAN_PROBE_OUT"), e.probeOut);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(e.probeOut + QStringLiteral(".err"));
    const double start = monotonicNow();
    p.start(program, {});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    QFile out(e.probeOut);
    if (p.exitStatus() != QProcess::NormalExit || !out.open(QIODevice::ReadOnly)) {
        QFile err(e.probeOut + QStringLiteral(".err"));
        if (err.open(QIODevice::ReadOnly))
            std::printf("%s: %s\n", qPrintable(program), err.readAll().constData());
        return -1;
    }
    bool ok = false;
    const double shown = out.readAll().trimmed().toDouble(&ok);
    return ok ? shown - start : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool run(const QString &program, const QStringList &args, const QString &what)
{
    std::printf("%s ...\n", qPrintable(what));
    std::fflush(stdout);
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString mame = QStringLiteral("/usr/games/mame");
    bool generated = false;
    int rounds = 9;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--generated"))
            generated = true;
        else if (args[i] == QLatin1String("--mame") && i + 1 < args.size())
            mame = args[++i];
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
    }
    if (!QFileInfo(mame).isExecutable())
        generated = true;

    QTemporaryDir tmp;
    // The program finds its folder in the data folder (it runs from a build tree);
    // the single-instance socket goes in a runtime folder of the run's own.
    const QString data = tmp.filePath(QStringLiteral("data"));
    const QString runtime = tmp.filePath(QStringLiteral("runtime"));
    const QString config = tmp.filePath(QStringLiteral("config"));
    const QString programDir = data + QStringLiteral("/Kestrelan");
    QDir().mkpath(programDir);
    QDir().mkpath(config);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    if (generated) {
        if (!run(QStringLiteral(CATALOGUE_GENERATOR), {QStringLiteral("--generate"), programDir},
                 QStringLiteral("generating a catalogue of 40,000 records")))
            return 1;
    } else if (!run(QStringLiteral(KESTRELAN_TOOL), {QStringLiteral("--dir"), programDir, QStringLiteral("import"),
                                                     QStringLiteral("--mame"), mame},
                    QStringLiteral("importing the catalogue from %1").arg(mame))) {
        std::printf("the import failed\n");
        return 1;
    }

    Env e;
    e.env = QProcessEnvironment::systemEnvironment();
    e.env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    e.env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    e.env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    e.env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(STARTUP_PROBE));
    e.probeOut = tmp.filePath(QStringLiteral("probe.out"));
    const QString program = QStringLiteral(KESTRELAN_GUI);
    const QString floor = QStringLiteral(STARTUP_FLOOR);
    // The list counts as full at this many rows: the catalogue is in the list
    // at once or not at all, and no smaller list is shown before it.
    const int rows = 1000;

    std::printf("platform: %s\n", qPrintable(e.env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("(default)"))));
    // A first start of each, not counted: the files into the page cache, the
    // program's settings written once as at every later start.
    if (startUp(program, e, rows) < 0 || startUp(floor, e, 0) < 0) {
        std::printf("a start failed\n");
        return 1;
    }
    std::vector<double> programTimes, floorTimes;
    for (int round = 0; round < rounds; ++round) {
        const double f = startUp(floor, e, 0);
        const double k = startUp(program, e, rows);
        if (f < 0 || k < 0) {
            std::printf("a start failed\n");
            return 1;
        }
        floorTimes.push_back(f);
        programTimes.push_back(k);
        std::printf("  round %d: empty window %.0f ms, kestrelan %.0f ms\n", round + 1, f * 1000, k * 1000);
        std::fflush(stdout);
    }
    const double f = median(floorTimes), k = median(programTimes);
    std::printf("start-up to the first frame with the catalogue (median of %d):\n", rounds);
    std::printf("  empty window with a table: %.0f ms (best %.0f)\n", f * 1000,
                *std::min_element(floorTimes.begin(), floorTimes.end()) * 1000);
    std::printf("  kestrelan:                 %.0f ms (best %.0f)\n", k * 1000,
                *std::min_element(programTimes.begin(), programTimes.end()) * 1000);
    std::printf("  ratio: %.2fx (target: at most 1.2x)\n", k / f);
    return k / f <= 1.2 ? 0 : 2;
}
