// The ROM audit over Debian's MAME catalogue and a ROM folder of 10,000
// generated archives, against MAME's own -verifyroms on the same folder, in
// one run on this machine:
//
//   bench_audit [--mame EXE]
//
// - the quick audit of the whole catalogue, against `mame -verifyroms` over
//   the same folder (target: at least 20x faster);
// - the full audit of the whole catalogue (target: no slower than MAME);
// - the quick audit of one game, as the window's context menu runs it
//   (target: under 10 ms);
// - kestrelan-tool audit's peak memory over the whole catalogue (target:
//   under 200 MB);
// - and, for the record, the ROM table's load time and file size.
// The archives hold each machine's own ROMs: the small ones with MAME's
// length and CRC, the others short, one in twenty as 7z. About two minutes.
#include "Common/RomAudit.h"
#include "Common/RomTable.h"
// The archive writers and chosen-CRC contents the tests use.
#include "Common/RomFixtures.h"
#include "PictureArchiveWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kArchives = 10000;
constexpr qint64 kRightUpTo = 2048; // ROMs up to this length get MAME's length and CRC

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msOf(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

long peakKbOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

struct Run {
    double ms = 0;
    long peakKb = 0;
    int exitCode = -1;
};

Run runProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    Run r;
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    if (!p.waitForStarted())
        return r;
    const qint64 pid = p.processId();
    while (!p.waitForFinished(5))
        r.peakKb = std::max(r.peakKb, peakKbOf(pid));
    r.ms = double(clock.nsecsElapsed()) / 1e6;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

using PictureArchiveWriter::Members;
using RomFixtures::withCrc;

// A set may list one name twice (another BIOS's or region's copy): a zip
// keeps the last one.
bool writeZip(const QString &path, const Members &members)
{
    Members unique;
    for (const auto &member : members) {
        auto same = std::find_if(unique.begin(), unique.end(), [&](const auto &m) { return m.first == member.first; });
        if (same != unique.end())
            same->second = member.second;
        else
            unique.append(member);
    }
    return PictureArchiveWriter::writeZip(path, unique, true);
}

bool write7z(const QString &path, const Members &members)
{
    return PictureArchiveWriter::write7z(path, members, "store");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString mame = QStringLiteral("/usr/games/mame");
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf("--mame"); i >= 0 && i + 1 < args.size())
        mame = args[i + 1];
    const QString tool = QStringLiteral(KESTRELAN_TOOL);

    QTemporaryDir dir;
    const QString program = dir.filePath("program"), roms = dir.filePath("roms"), ini = dir.filePath("ini");
    QDir().mkpath(program);
    QDir().mkpath(roms);
    QDir().mkpath(ini);

    // The catalogue: MAME's list, read into the table and saved as an import saves it.
    {
        QProcess p;
        p.setStandardOutputFile(dir.filePath("listxml.xml"));
        p.start(mame, {"-listxml"});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "mame -listxml failed\n");
            return 1;
        }
    }
    RomTable::Table table;
    const double readMs = msOf([&] { table = RomTable::readListXml(dir.filePath("listxml.xml")); });
    const QString tablePath = QDir(program).filePath(RomTable::fileName());
    if (!RomTable::save(table, tablePath)) {
        std::fprintf(stderr, "cannot write the table\n");
        return 1;
    }
    std::vector<double> loads;
    for (int i = 0; i < 5; ++i)
        loads.push_back(msOf([&] { (void)RomTable::load(tablePath); }));

    // The ROM folder: the first 10,000 machines (by name) with ROMs of their own.
    QStringList names;
    for (const RomTable::Set &s : table.sets()) {
        if (s.isDevice)
            continue;
        const bool own = std::any_of(s.roms.begin(), s.roms.end(), [](const RomTable::Rom &r) {
            return !r.disk && r.merge.isEmpty() && r.status != RomTable::DumpStatus::NoDump;
        });
        if (own)
            names << s.name;
    }
    std::sort(names.begin(), names.end());
    names = names.mid(0, kArchives);
    qint64 bytes = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const RomTable::Set &s = *table.find(names[i]);
        Members members;
        for (const RomTable::Rom &r : s.roms) {
            if (r.disk || !r.merge.isEmpty() || r.status == RomTable::DumpStatus::NoDump)
                continue;
            const bool right = r.size >= 8 && r.size <= kRightUpTo && r.crc;
            members.emplace_back(r.name, right ? withCrc(r.size, *r.crc) : QByteArray(64, 's'));
            bytes += members.back().second.size();
        }
        const QString base = roms + u'/' + names[i];
        const bool ok = i % 20 == 19 ? write7z(base + ".7z", members) : writeZip(base + ".zip", members);
        if (!ok) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(base));
            return 1;
        }
    }

    RomAudit::Options quick;
    quick.romPaths = {roms};
    RomAudit::Options full = quick;
    full.depth = RomAudit::Depth::Full;
    int found = 0, ok = 0, sets = 0;
    auto count = [&](RomAudit::SetResult &&r) {
        ++sets;
        if (r.verdict != RomAudit::SetVerdict::NotFound && r.verdict != RomAudit::SetVerdict::NoRoms) {
            ++found;
            ok += RomAudit::isOk(r.verdict) ? 1 : 0;
        }
    };
    std::vector<double> quickRuns;
    for (int i = 0; i < 3; ++i) {
        found = ok = sets = 0;
        quickRuns.push_back(msOf([&] { RomAudit::run(table, {}, quick, nullptr, count); }));
    }
    const int quickFound = found, quickOk = ok;
    found = ok = sets = 0;
    const double fullMs = msOf([&] { RomAudit::run(table, {}, full, nullptr, count); });
    const int fullFound = found, fullOk = ok;

    // One game, as the context menu audits it: a machine in the folder, and a clone with its parent.
    std::vector<double> one;
    const QString game = names[names.size() / 2];
    for (int i = 0; i < 21; ++i)
        one.push_back(msOf([&] { (void)RomAudit::run(table, {game}, quick); }));

    const Run mameRun = runProgram(mame, {"-inipath", ini, "-rompath", roms, "-verifyroms"});
    const Run toolRun = runProgram(tool, {"--dir", program, "audit", "--rompath", roms});

    const double quickMs = median(quickRuns);
    const double speedup = mameRun.ms / quickMs;
    std::printf("catalogue: %d sets, %d ROM and disk entries; ROM table read from -listxml in %.0f ms\n",
                int(table.sets().size()), table.romCount(), readMs);
    std::printf("ROM table file: %.1f MB, loaded in %.0f ms (median of 5)\n", QFileInfo(tablePath).size() / 1048576.0,
                median(loads));
    std::printf("ROM folder: %d archives (one in twenty 7z), %.1f MB\n", int(names.size()), bytes / 1048576.0);
    std::printf("mame -verifyroms:          %8.0f ms (exit %d)\n", mameRun.ms, mameRun.exitCode);
    std::printf("quick audit, whole list:   %8.0f ms (median of 3), %d found, %d OK   %.1fx faster   target at least 20x\n",
                quickMs, quickFound, quickOk, speedup);
    std::printf("full audit, whole list:    %8.0f ms, %d found, %d OK   %.2fx MAME's time   target at most 1x\n", fullMs,
                fullFound, fullOk, fullMs / mameRun.ms);
    std::printf("quick audit of %s:   %8.2f ms (median of 21)   target under 10 ms\n", qPrintable(game), median(one));
    std::printf("kestrelan-tool audit:      %8.0f ms, peak memory %.0f MB   target under 200 MB\n", toolRun.ms,
                toolRun.peakKb / 1024.0);
    const bool pass = speedup >= 20 && fullMs <= mameRun.ms && median(one) < 10 && toolRun.peakKb < 200 * 1024;
    return pass ? 0 : 2;
}
