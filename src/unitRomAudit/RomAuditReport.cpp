/*
 * Turns audit results into display texts: the set names that a scope covers, filter names and
 * tests, verdict counts and a summary, per-ROM reasons, the report's lines, and the panel state
 * with its lines and tip. Fresh results (RomResult, SetResult) and stored ones (StoredRom,
 * StoredVerdict) go through parallel overloads, so both end in the same wording through withDetail
 * and reasonText. Sets judged NotFound never list their ROMs, in the report or in the panel.
 */
#include "unitRomAudit/RomAuditReport.h"

#include "Common/Catalogue.h"
#include "Common/TextFile.h"

#include <QDir>
#include <QSet>

using RomAudit::RomVerdict;
using RomAudit::SetVerdict;

namespace RomAuditReport {

QStringList scopeSets(Scope scope, const Catalogue &catalogue, const std::vector<int> &rows, int selected)
{
    QStringList out;
    switch (scope) {
    // All yields an empty list, which RomAuditJob::start reads as every set.
    case Scope::All:
        break;
    case Scope::Filtered: {
        // Records missing from the catalogue are skipped, and duplicates keep only their first
        // place, so each zip appears once in row order.
        QSet<int> seen;
        seen.reserve(static_cast<int>(rows.size()));
        for (int record : rows) {
            if (catalogue.hasRecord(record) && !seen.contains(record)) {
                seen.insert(record);
                out << catalogue[record].ZipName;
            }
        }
        break;
    }
    case Scope::Selected:
        if (catalogue.hasRecord(selected))
            out << catalogue[selected].ZipName;
        break;
    }
    return out;
}

QString filterText(Filter filter)
{
    switch (filter) {
    case Filter::All:
        return QStringLiteral("すべて");
    case Filter::Good:
        return RomAudit::verdictText(SetVerdict::Good);
    case Filter::BestAvailable:
        return RomAudit::verdictText(SetVerdict::BestAvailable);
    case Filter::Bad:
        return RomAudit::verdictText(SetVerdict::Bad);
    case Filter::NotFound:
        return RomAudit::verdictText(SetVerdict::NotFound);
    case Filter::Problems:
        // This joins the Bad and NotFound verdict texts with a middle dot.
        return RomAudit::verdictText(SetVerdict::Bad) + QStringLiteral("・") + RomAudit::verdictText(SetVerdict::NotFound);
    }
    // This is reached only for a value outside the enumeration.
    return {};
}

bool passes(SetVerdict verdict, Filter filter)
{
    switch (filter) {
    case Filter::All:
        return true;
    case Filter::Good:
        return verdict == SetVerdict::Good;
    case Filter::BestAvailable:
        return verdict == SetVerdict::BestAvailable;
    case Filter::Bad:
        return verdict == SetVerdict::Bad;
    case Filter::NotFound:
        return verdict == SetVerdict::NotFound;
    case Filter::Problems:
        return verdict == SetVerdict::Bad || verdict == SetVerdict::NotFound;
    }
    return false;
}

std::vector<int> filtered(const std::vector<RomAudit::SetResult> &results, Filter filter)
{
    std::vector<int> out;
    for (size_t i = 0; i < results.size(); ++i) {
        if (passes(results[i].verdict, filter))
            out.push_back(static_cast<int>(i));
    }
    return out;
}

std::array<int, 5> verdictCounts(const std::vector<RomAudit::SetResult> &results)
{
    std::array<int, 5> n{};
    for (const RomAudit::SetResult &r : results)
        ++n[static_cast<size_t>(r.verdict)];
    return n;
}

QString summaryText(const std::vector<RomAudit::SetResult> &results)
{
    const std::array<int, 5> n = verdictCounts(results);
    QStringList parts;
    for (SetVerdict v : {SetVerdict::Good, SetVerdict::BestAvailable, SetVerdict::Bad, SetVerdict::NotFound, SetVerdict::NoRoms}) {
        // NoRoms appears only when its count is above zero; the other four always appear, even at
        // 0. Example: 10 results with 7 Good, 1 Bad and 2 NotFound give "10 セット：" followed by Good
        // 7, BestAvailable 0, Bad 1 and NotFound 2, joined by 、.
        if (v != SetVerdict::NoRoms || n[static_cast<size_t>(v)] > 0)
            parts << RomAudit::verdictText(v) + QLatin1Char(' ') + QString::number(n[static_cast<size_t>(v)]);
    }
    return QStringLiteral("%1 セット：").arg(results.size()) + parts.join(QStringLiteral("、"));
}

QString crcText(quint32 crc)
{
    // This gives eight lower-case hex digits, zero-padded; for example, 0x1a2b gives "00001a2b".
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
}

namespace {

QString sizesDetail(qint64 expected, qint64 found)
{
    return QStringLiteral("期待 %1 バイト、検出 %2 バイト").arg(expected).arg(found);
}

QString crcsDetail(quint32 expected, quint32 found)
{
    return QStringLiteral("期待 CRC %1、検出 CRC %2").arg(crcText(expected), crcText(found));
}

QString sharedDetail(const QString &set)
{
    return QStringLiteral("%1 と共有").arg(set);
}

QString withDetail(RomVerdict verdict, const QString &detail)
{
    const QString text = RomAudit::verdictText(verdict);
    // The detail goes in full-width parentheses after the verdict text; an empty detail leaves the
    // verdict alone.
    return detail.isEmpty() ? text : text + QStringLiteral("（") + detail + QStringLiteral("）");
}

} // namespace

QString detailText(const RomAudit::RomResult &rom)
{
    const RomTable::Rom *entry = rom.rom;
    // A result with no table entry has no expected values, so it gets no detail.
    if (!entry)
        return {};
    switch (rom.verdict) {
    case RomVerdict::WrongLength:
        return sizesDetail(entry->size, rom.foundSize);
    case RomVerdict::WrongChecksum:
        // CRCs are shown only when both are known and they differ; otherwise the SHA-1 values are
        // shown in hex when both are present.
        if (entry->crc && rom.foundCrc && *entry->crc != *rom.foundCrc)
            return crcsDetail(*entry->crc, *rom.foundCrc);
        if (!entry->sha1.isEmpty() && !rom.foundSha1.isEmpty())
            return QStringLiteral("期待 SHA-1 %1、検出 SHA-1 %2")
                .arg(QString::fromLatin1(entry->sha1.toHex()), QString::fromLatin1(rom.foundSha1.toHex()));
        return {};
    case RomVerdict::NotFound:
        return rom.sharedWith.isEmpty() ? QString() : sharedDetail(rom.sharedWith);
    default:
        return {};
    }
}

QString detailText(const RomAudit::StoredRom &rom)
{
    switch (rom.verdict) {
    case RomVerdict::WrongLength:
        return sizesDetail(rom.expectedSize, rom.foundSize);
    case RomVerdict::WrongChecksum:
        // The file keeps the CRCs; a difference in the SHA-1 alone shows as the verdict.
        if (rom.expectedCrc && rom.foundCrc && *rom.expectedCrc != *rom.foundCrc)
            return crcsDetail(*rom.expectedCrc, *rom.foundCrc);
        return {};
    case RomVerdict::NotFound:
        return rom.sharedWith.isEmpty() ? QString() : sharedDetail(rom.sharedWith);
    default:
        return {};
    }
}

QString reasonText(const RomAudit::RomResult &rom)
{
    return withDetail(rom.verdict, detailText(rom));
}

QString reasonText(const RomAudit::StoredRom &rom)
{
    return withDetail(rom.verdict, detailText(rom));
}

QStringList badRomLines(const RomAudit::SetResult &result)
{
    QStringList out;
    for (const RomAudit::RomResult &r : result.roms) {
        if (r.verdict == RomVerdict::Ok)
            continue;
        // A ROM without a table entry shows an empty name before the colon.
        out << (r.rom ? r.rom->name : QString()) + QStringLiteral(": ") + reasonText(r);
    }
    return out;
}

QString depthText(RomAudit::Depth depth)
{
    return depth == RomAudit::Depth::Full ? QStringLiteral("フル") : QStringLiteral("クイック");
}

QStringList reportLines(const ReportInput &in)
{
    QStringList out;
    static const std::vector<RomAudit::SetResult> none;
    // The static empty vector lets a null results pointer be read like no results.
    const std::vector<RomAudit::SetResult> &results = in.results ? *in.results : none;
    QStringList folders;
    for (const QString &p : in.romPaths)
        folders << QDir::toNativeSeparators(p);
    out << QStringLiteral("ROM監査（%1）%2").arg(depthText(in.depth), in.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!in.complete)
        out << QStringLiteral("キャンセルされました：監査の済んだセットだけを示します。");
    out << QStringLiteral("ROMフォルダ：") + folders.join(QStringLiteral("; "));
    out << QStringLiteral("判定：") + filterText(in.filter);
    out << summaryText(results);
    out << QString();
    for (int i : in.shown) {
        // Indices in shown that fall outside results are skipped without a line.
        if (i < 0 || static_cast<size_t>(i) >= results.size())
            continue;
        const RomAudit::SetResult &r = results[static_cast<size_t>(i)];
        const QString title = in.title ? in.title(r.name) : QString();
        out << TextFile::joinFields({r.name, title, RomAudit::verdictText(r.verdict),
                                     QStringLiteral("正常 %1").arg(r.ok), QStringLiteral("不良 %1").arg(r.bad)});
        // A NotFound set keeps its own line but gets no ROM lines under it.
        if (r.verdict == SetVerdict::NotFound)
            continue;
        for (const RomAudit::RomResult &rom : r.roms) {
            if (rom.verdict == RomVerdict::Ok)
                continue;
            // ROM lines are indented with a tab under their set's line.
            out << QLatin1Char('\t') + TextFile::joinFields({rom.rom ? rom.rom->name : QString(), reasonText(rom)});
        }
    }
    return out;
}

PanelState panelState(const RomAudit::SetResult &result, RomAudit::Depth depth, const QDateTime &when)
{
    PanelState s;
    s.known = true;
    s.verdict = result.verdict;
    s.ok = result.ok;
    s.bad = result.bad;
    // The stale field keeps its default here, because only stored verdicts carry it.
    if (result.verdict != SetVerdict::NotFound)
        s.badRoms = badRomLines(result);
    s.depth = depth;
    s.when = when;
    return s;
}

PanelState panelState(const RomAudit::StoredVerdict &stored)
{
    PanelState s;
    s.known = true;
    s.verdict = stored.verdict;
    s.ok = stored.ok;
    s.bad = stored.bad;
    if (stored.verdict != SetVerdict::NotFound) {
        for (const RomAudit::StoredRom &r : stored.roms) {
            if (r.verdict != RomVerdict::Ok)
                s.badRoms << r.name + QStringLiteral(": ") + reasonText(r);
        }
    }
    s.stale = stored.stale;
    s.depth = stored.depth;
    // Stored times are converted to local time for display; fresh times are used as given.
    s.when = stored.when.toLocalTime();
    return s;
}

QStringList panelLines(const PanelState &s, int maxRoms)
{
    if (s.running)
        return {QStringLiteral("ROM監査: 監査しています...")};
    if (!s.known)
        return {QStringLiteral("ROM監査: 未監査")};
    QString head = QStringLiteral("ROM監査: ") + RomAudit::verdictText(s.verdict);
    // The counts are left out for NotFound and NoRoms.
    if (s.verdict != SetVerdict::NotFound && s.verdict != SetVerdict::NoRoms)
        head += QStringLiteral("（正常 %1、不良 %2）").arg(s.ok).arg(s.bad);
    QStringList out{head};
    if (s.stale)
        out << QStringLiteral("古い結果です（ゲームリスト更新でROMの情報が変わりました）");
    // maxRoms is clamped at 0. For example, 5 bad ROMs with maxRoms 1 give one ROM line plus "ほか 4
    // 件".
    const int shown = qMin(static_cast<int>(s.badRoms.size()), qMax(0, maxRoms));
    for (int i = 0; i < shown; ++i)
        out << QStringLiteral("  ") + s.badRoms[i];
    if (s.badRoms.size() > shown)
        out << QStringLiteral("  ほか %1 件").arg(s.badRoms.size() - shown);
    return out;
}

QString panelToolTip(const PanelState &s)
{
    // There is no tip before any audit or while one runs.
    if (!s.known || s.running)
        return {};
    // The first line gives the depth and the time to the minute, followed by every bad ROM line
    // with none cut.
    QStringList out{QStringLiteral("%1 %2").arg(depthText(s.depth), s.when.toString(QStringLiteral("yyyy-MM-dd HH:mm")))};
    out << s.badRoms;
    return out.join(QLatin1Char('\n'));
}

} // namespace RomAuditReport
