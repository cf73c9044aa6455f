/*
 * Finds the order in which the catalogue's MAME lists its devices, and keeps that order in a
 * tab-separated file in the program directory, tied to the executable's stamp. forCatalogue first
 * checks the recorded MAME against the file on disk. If the kept file was made by the same stamp,
 * it reuses that file. Otherwise it runs -listsource, filters the output through fromListSource,
 * and writes the result. Every failure returns an empty list, with the message placed in error
 * when error is given.
 */
#include "Common/DeviceOrder.h"

#include "Common/RomTable.h"
#include "Common/TextFile.h"

#include <QDir>
#include <QProcess>

namespace DeviceOrder {

namespace {

// read() rejects the file unless its first line is this text and the version, separated by a tab.
const QString kDeviceOrderFormat = QStringLiteral("Kestrelan device order");
constexpr int kDeviceOrderVersion = 1;
// -listsource prints the whole list in about two seconds; a loaded machine may take longer.
constexpr int kListSourceTimeoutMs = 120000;

} // namespace

QString fileName()
{
    return QStringLiteral("kestrelan.devices");
}

// Takes the first whitespace-delimited word of each trimmed line. The word is kept only when the
// table marks a set by that name as a device, so blank lines and non-device names drop out while
// the output's order is preserved.
QStringList fromListSource(const QByteArray &output, const RomTable::Table &table)
{
    QStringList out;
    for (const QStringView line : TextFile::lineViews(QString::fromUtf8(output))) {
        const QStringView t = TextFile::trimmed(line);
        qsizetype end = 0;
        while (end < t.size() && !t[end].isSpace())
            ++end;
        if (end == 0)
            continue;
        const QString name = t.left(end).toString();
        const RomTable::Set *s = table.find(name);
        if (s && s->isDevice)
            out.append(name);
    }
    return out;
}

// Expected layout: the format and version, then "exe" with path, size and modified time, then one
// device name per line. A wrong header, a bad number, or a read error gives nullopt rather than a
// partial result.
std::optional<Kept> read(const QString &programDir)
{
    const QString path = QDir(programDir).filePath(fileName());
    if (!TextFile::isReadableFile(path))
        return std::nullopt;
    try {
        const QStringList lines = TextFile::readLines(path);
        if (lines.size() < 2
            || TextFile::splitTab(lines[0]) != QStringList{kDeviceOrderFormat, QString::number(kDeviceOrderVersion)})
            return std::nullopt;
        const QStringList exe = TextFile::splitTab(lines[1]);
        if (exe.size() != 4 || exe[0] != QLatin1String("exe"))
            return std::nullopt;
        Kept k;
        bool sizeOk = false, timeOk = false;
        k.exe.path = exe[1];
        k.exe.size = exe[2].toLongLong(&sizeOk);
        k.exe.modified = exe[3].toLongLong(&timeOk);
        if (!sizeOk || !timeOk)
            return std::nullopt;
        k.devices = lines.mid(2);
        return k;
    } catch (const TextFile::ReadError &) {
        return std::nullopt;
    }
}

// Writes the same layout read() expects, passing each device name through fieldText.
bool write(const QString &programDir, const Kept &kept)
{
    QStringList lines;
    lines.reserve(kept.devices.size() + 2);
    lines << TextFile::joinFields({kDeviceOrderFormat, QString::number(kDeviceOrderVersion)});
    lines << TextFile::joinFields(
        {QStringLiteral("exe"), kept.exe.path, QString::number(kept.exe.size), QString::number(kept.exe.modified)});
    for (const QString &d : kept.devices)
        lines << TextFile::fieldText(d);
    return TextFile::writeLines(QDir(programDir).filePath(fileName()), lines, TextFile::Encoding::Utf8);
}

// error is written only on failure and may be null.
QStringList forCatalogue(const QString &programDir, const RomTable::Table &table, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QStringList();
    };
    const std::optional<MameOrigin::Record> origin = MameOrigin::read(programDir);
    if (!origin || !origin->exe.exists())
        return fail(QStringLiteral("カタログを作ったMAMEが分からないため、デバイスは名前順に並べます。"));
    const MameOrigin::Stamp now = MameOrigin::stampOf(origin->exe.path);
    if (now != origin->exe)
        return fail(QStringLiteral("カタログを作ったMAME「%1」が取り込み後に変わったため、デバイスは名前順に並べます。")
                        .arg(QDir::toNativeSeparators(origin->exe.path)));
    // The kept order is used only when its stamp equals the current one and it holds at least one
    // device.
    if (const std::optional<Kept> kept = read(programDir); kept && kept->exe == now && !kept->devices.isEmpty())
        return kept->devices;

    QProcess p;
    // Standard input and standard error go to the null device, so only standard output is read.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(now.path, {QStringLiteral("-listsource")});
    // The run counts only if the process starts within 30 seconds, finishes within the timeout,
    // and exits normally with code 0.
    const bool ran = p.waitForStarted(30000) && p.waitForFinished(kListSourceTimeoutMs)
                     && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ran) {
        // Stops a process that is still running after a timeout, then waits briefly before
        // returning.
        p.kill();
        p.waitForFinished(5000);
        return fail(QStringLiteral("MAME「%1」がデバイスの一覧に答えないため、デバイスは名前順に並べます。")
                        .arg(QDir::toNativeSeparators(now.path)));
    }
    Kept k;
    k.exe = now;
    k.devices = fromListSource(p.readAllStandardOutput(), table);
    // An empty result means none of the output's names is a device in the table.
    if (k.devices.isEmpty())
        return fail(QStringLiteral("MAME「%1」のデバイスの一覧がカタログと合わないため、デバイスは名前順に並べます。")
                        .arg(QDir::toNativeSeparators(now.path)));
    // Not kept is only slower next time: the order is still right for this run.
    write(programDir, k);
    return k.devices;
}

} // namespace DeviceOrder
