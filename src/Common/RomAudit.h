#pragma once

#include "Common/RomTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Progress;

// Whether each set's ROMs and disks are the ones MAME's machine list names,
// looked for where MAME looks for them, with MAME's verdicts.
namespace RomAudit {

enum class Depth {
    Quick, // names, sizes and CRCs from the archives' directories; nothing unpacked
    Full,  // CRC-32 and SHA-1 of the contents; a disk's SHA-1 from its header
};

enum class RomVerdict { Ok, WrongLength, WrongChecksum, NotFound, NoGoodDump };
enum class SetVerdict { Good, BestAvailable, Bad, NotFound, NoRoms };

struct RomResult {
    const RomTable::Rom *rom = nullptr; // the entry of the table
    RomVerdict verdict = RomVerdict::NotFound;
    qint64 foundSize = -1;
    std::optional<quint32> foundCrc;
    QByteArray foundSha1;
    QString where;                      // the archive or folder it was found in, or empty
    bool found = false;                 // a file was found for it (of whatever contents)
    QString sharedWith;                 // the parent, BIOS or device set that holds it too, or empty
    QString setName;                    // the set (the machine or one of its devices) it belongs to
};

struct SetResult {
    QString name;
    QString parent;                     // the clone's parent or the machine's BIOS, as MAME's verdict line names it
    SetVerdict verdict = SetVerdict::NotFound;
    std::vector<RomResult> roms;        // one per entry MAME checks, in its order
    int ok = 0;                         // ROMs and disks found good
    int bad = 0;                        // wrong length, wrong checksum or missing (required)
};

struct Options {
    Depth depth = Depth::Quick;
    QStringList romPaths;               // MAME's rompath folders, in order
    // The devices in the order MAME goes through them in a whole-list run
    // (the order they are built into it, which its machine list does not
    // keep); empty: by name. Devices it leaves out come last, by name.
    QStringList deviceOrder;
};

// Audits the named sets (all sets of TABLE when NAMES is empty: the machines
// and BIOS sets by name, then the devices in the options' order; devices
// without any ROM or disk are left out then, while a machine without any is
// "best available" to MAME). A name the table does not
// know gives a NotFound result. A stop request of PROGRESS ends it early;
// the result then holds the sets done.
std::vector<SetResult> run(const RomTable::Table &table, const QStringList &names, const Options &options,
                           Progress *progress = nullptr);
// The same, handing each set's result to SINK as soon as it is done rather
// than keeping them all: a whole-list audit takes far less memory so.
void run(const RomTable::Table &table, const QStringList &names, const Options &options, Progress *progress,
         const std::function<void(SetResult &&)> &sink);

// MAME's -verifyroms wording for one set: the per-ROM lines of a bad or best
// available set, then its verdict line.
QStringList verifyLines(const SetResult &result);

// MAME's closing line: "N romsets found, M were OK." over the sets found.
QString closingLine(const std::vector<SetResult> &results);
// Good or best available: what MAME counts as OK.
bool isOk(SetVerdict verdict);

// The texts the window shows.
QString verdictText(SetVerdict verdict);
QString verdictText(RomVerdict verdict);

} // namespace RomAudit
