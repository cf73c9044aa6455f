#pragma once

#include "Common/AuditVerdicts.h"
#include "Common/RomAudit.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class Catalogue;

// What the ROM audit window shows and saves, over plain results: which sets
// a choice of the window names, the rows a verdict filter keeps, the texts
// of a set's ROMs and the saved report.
namespace RomAuditReport {

// The window's choice of sets.
enum class Scope { All, Filtered, Selected };

// The sets SCOPE names: none for all (the audit then takes every set of its
// table), the zip names of the list's ROWS in their order for the list as
// filtered (a record listed twice counts once), the selected record's zip
// name (nothing when no record is selected).
QStringList scopeSets(Scope scope, const Catalogue &catalogue, const std::vector<int> &rows, int selected);

// The verdict filter of the result list, in the order of its combo.
enum class Filter { All, Good, BestAvailable, Bad, NotFound, Problems };
constexpr int kFilterCount = 6;
QString filterText(Filter filter);
bool passes(RomAudit::SetVerdict verdict, Filter filter);
// The positions in RESULTS that FILTER keeps, in order.
std::vector<int> filtered(const std::vector<RomAudit::SetResult> &results, Filter filter);

// How many sets have each verdict (indexed by SetVerdict).
std::array<int, 5> verdictCounts(const std::vector<RomAudit::SetResult> &results);
// "4 セット：正常 1、現状最良 0、不良 2、見つかりません 1" (sets without ROMs only when there are any).
QString summaryText(const std::vector<RomAudit::SetResult> &results);

// A CRC as MAME prints it: eight lower-case hexadecimal digits.
QString crcText(quint32 crc);
// What was expected and what was found: for a wrong length the sizes, for a
// wrong checksum the CRCs (the SHA-1s when the CRCs agree), for a missing ROM
// that a parent, BIOS or device set shares the set that lacks it too; empty otherwise.
QString detailText(const RomAudit::RomResult &rom);
QString detailText(const RomAudit::StoredRom &rom);
// The verdict of ROM with its detail: "CRC違い（期待 CRC …、検出 CRC …）".
QString reasonText(const RomAudit::RomResult &rom);
QString reasonText(const RomAudit::StoredRom &rom);
// The ROMs of RESULT that are not ok, one line each: "name: reason".
QStringList badRomLines(const RomAudit::SetResult &result);

QString depthText(RomAudit::Depth depth);

// The saved text: a heading (depth, time, folders, filter and the counts),
// then one line per shown set (name, title, verdict, counts) with the lines
// of its ROMs that are not ok below it.
struct ReportInput {
    const std::vector<RomAudit::SetResult> *results = nullptr;
    std::vector<int> shown;                       // positions in *results
    std::function<QString(const QString &)> title; // a set's title
    RomAudit::Depth depth = RomAudit::Depth::Quick;
    QDateTime when;
    QStringList romPaths;
    Filter filter = Filter::All;
    bool complete = true;                          // false: the audit was cancelled
};
QStringList reportLines(const ReportInput &input);

// What the panel beside the information panel shows of one game.
struct PanelState {
    bool known = false;            // false: never audited
    bool running = false;          // an audit of it runs now
    RomAudit::SetVerdict verdict = RomAudit::SetVerdict::NotFound;
    int ok = 0;
    int bad = 0;
    QStringList badRoms;           // "name: reason", as badRomLines gives them
    bool stale = false;            // an import changed the set's ROMs since
    RomAudit::Depth depth = RomAudit::Depth::Quick;
    QDateTime when;
};
PanelState panelState(const RomAudit::SetResult &result, RomAudit::Depth depth, const QDateTime &when);
PanelState panelState(const RomAudit::StoredVerdict &stored);
// The panel's lines: the verdict with its counts, then at most MAXROMS bad ROMs
// (and how many more there are).
QStringList panelLines(const PanelState &state, int maxRoms = 1);
// The panel's tool tip: the depth and time of the audit, then every bad ROM.
QString panelToolTip(const PanelState &state);

} // namespace RomAuditReport
