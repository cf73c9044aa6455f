/*
 * Decides for each catalogue record whether its ROM archive, disk images and sample archive are
 * present, by listing each ROM folder once into a FolderIndex and then looking names up in memory.
 * run builds one FolderIndex per folder in the given order. It then runs the merged or the split
 * ROM scan over every record, and optionally the sample scan, filling a Result that apply later
 * copies into the catalogue. Progress is reported and a stop is checked every kReportEvery
 * records. A stop leaves the Result with complete false, which apply ignores. Disk-image
 * sub-folders are listed lazily and cached inside each FolderIndex, so the scans take the indexes
 * as mutable.
 */
#include "Common/RomScan.h"

#include "Common/Progress.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace RomScan {

namespace {

// Number of records between progress updates and stop checks; a larger value means fewer calls
// into Progress but a later reaction to a stop.
constexpr int kReportEvery = 512;

// Suffixes are matched with endsWith, which is case-sensitive by default, so NAME.ZIP is not taken
// as an archive.
const QLatin1String kZip(".zip");
const QLatin1String k7z(".7z");
const QLatin1String kChd(".chd");

// Whether a stop was asked for; reports the amount on the way.
bool stopped(Progress *progress, int done, int total)
{
    // Record 0 also passes this test, so a stop already asked for is seen before any record is
    // scanned. With 2000 records the amount is reported at 0, 512, 1024 and 1536. Without a
    // Progress nothing ever stops.
    if (!progress || done % kReportEvery != 0)
        return false;
    progress->setAmount(done, total);
    return progress->stopRequested();
}

// The split scan looks these set names up under their CloneOf name instead of their own; the match
// is exact.
bool isSplitSpecial(const QString &zip)
{
    static const QSet<QString> names{"candance", "galpanica", "wotwc", "natodefa",
                                     "jojoalt",  "ddrja",     "ddrjb", "trvwzha"};
    return names.contains(zip);
}

// Gives the record named by MasterID when the catalogue has one, else the record itself, so a
// master or an orphan uses its own names.
const TRecordset &masterOf(const Catalogue &c, const TRecordset &r)
{
    return c.hasRecord(r.MasterID) ? c[r.MasterID] : r;
}

// The disk-image part shared by both scans: chd carried over from earlier folders.
bool diskImages(FolderIndex &folder, const Catalogue &c, const TRecordset &r, bool chd)
{
    // An image found in an earlier folder is kept; otherwise the master's set and then the
    // record's own set in this folder are tried. A merged image (CHDMerge) is judged only by the
    // master's set in this folder and overrides what was carried in, so it can turn a true back to
    // false.
    const TRecordset &master = masterOf(c, r);
    if (!chd)
        chd = folder.diskImage(master.ZipName, r.CHD);
    if (!chd)
        chd = folder.diskImage(r.ZipName, r.CHD);
    // The merged image lives in the master's set of this very folder.
    if (r.CHDMerge)
        chd = folder.diskImage(master.ZipName, master.CHD);
    return chd;
}

} // namespace

// Collects bare names without a path, in the iterator's order, which is not sorted. A missing or
// unreadable folder gives an empty list.
QStringList entries(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    return names;
}

FolderIndex::FolderIndex(const QString &path) : m_path(path)
{
    // Reads the top level only and stores names without their suffix, so "game.zip" is found by
    // archive("game").
    QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        // An archive is a file (or a link to one); a folder named like one is none.
        const QFileInfo info = it.fileInfo();
        if (info.isFile()) {
            if (name.endsWith(kZip))
                m_zip.insert(name.chopped(4));
            else if (name.endsWith(k7z))
                m_7z.insert(name.chopped(3));
        }
        // Every sub-folder is remembered whatever its name, including one named like an archive,
        // as a candidate disk-image set for diskImage().
        if (info.isDir())
            m_dirs.insert(name);
    }
}

bool FolderIndex::archive(const QString &name) const
{
    // A .zip and a .7z count alike; either one alone is enough.
    return m_zip.contains(name) || m_7z.contains(name);
}

bool FolderIndex::diskImage(const QString &set, const QString &image)
{
    // An empty set name, or one with no sub-folder here, answers false without touching the disk
    // and makes no cache entry.
    if (set.isEmpty() || !m_dirs.contains(set))
        return false;
    auto it = m_chd.find(set);
    // On the first question about a set, its sub-folder is listed once and its image names are
    // cached without ".chd"; later questions for that set are pure lookups.
    if (it == m_chd.end()) {
        auto names = std::make_shared<QSet<QString>>();
        QDirIterator sub(m_path + u'/' + set, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        while (sub.hasNext()) {
            sub.next();
            const QString name = sub.fileName();
            if (name.endsWith(kChd))
                names->insert(name.chopped(4));
        }
        it = m_chd.insert(set, names);
    }
    return it.value()->contains(image);
}

QStringList resolvedFolders(const QStringList &folders, const QString &programDir)
{
    QStringList out;
    const QDir base(programDir);
    // Relative entries are resolved against PROGRAMDIR and absolute ones are kept; cleanPath then
    // folds "." and "..". For example, "roms/../chd" under "/opt/app" becomes "/opt/app/chd".
    // Order and duplicates are kept.
    for (const QString &f : folders)
        out.append(QDir::cleanPath(base.absoluteFilePath(QDir::fromNativeSeparators(f))));
    return out;
}

namespace {

// Only masters are checked against the folders. Clones then take their master's answer in the
// second pass. Returns false on a stop, leaving out.rom only partly filled.
bool mergedScan(const Catalogue &c, std::vector<FolderIndex> &folders, Result &out, Progress *progress)
{
    const int n = c.size();
    for (int i = 0; i < n; ++i) {
        if (stopped(progress, i, n))
            return false;
        const TRecordset &r = c[i];
        if (!r.Master)
            continue;
        // rom starts true for a record that needs only disk images; chd stays false until an image
        // is found.
        bool chd = false;
        bool rom = r.CHDOnly;
        for (FolderIndex &folder : folders) {
            // Without a disk image, rom is overwritten for each folder, so the scan stops at the
            // first folder that holds the archive.
            if (r.CHD.isEmpty()) {
                chd = true;
                rom = folder.archive(r.ZipName);
                // A master with a BIOS parent (RomOf but no CloneOf) is judged by the parent's
                // archive instead of its own. "gts1s" is looked up as "gts1", and its index is
                // noted only once even when several folders are tried, so apply() can rewrite its
                // RomOf.
                if (r.CloneOf.isEmpty() && !r.RomOf.isEmpty()) {
                    const bool gts1 = r.RomOf == QLatin1String("gts1s");
                    if (gts1 && (out.gts1.empty() || out.gts1.back() != i))
                        out.gts1.push_back(i);
                    rom = folder.archive(gts1 ? QStringLiteral("gts1") : r.RomOf);
                }
            } else {
                // With disk images the pieces may come from different folders: a found archive
                // stays found, and diskImages carries a found image forward.
                if (!rom)
                    rom = folder.archive(r.ZipName);
                chd = diskImages(folder, c, r, chd);
            }
            if (rom && chd) {
                out.rom[size_t(i)] = 1;
                break;
            }
        }
    }
    // Clones copy their master's flag; a non-master whose MasterID is not in the catalogue counts
    // as missing.
    for (int i = 0; i < n; ++i) {
        const TRecordset &r = c[i];
        if (!r.Master)
            out.rom[size_t(i)] = c.hasRecord(r.MasterID) ? out.rom[r.MasterID] : 0;
    }
    return true;
}

// Checks every record on its own, clones included; no second pass copies flags between records.
bool splitScan(const Catalogue &c, std::vector<FolderIndex> &folders, Result &out, Progress *progress)
{
    const int n = c.size();
    for (int i = 0; i < n; ++i) {
        if (stopped(progress, i, n))
            return false;
        const TRecordset &r = c[i];
        // Binding a reference to the chosen QString avoids a copy; the listed special names use
        // their CloneOf name.
        const QString &name = isSplitSpecial(r.ZipName) ? r.CloneOf : r.ZipName;
        // For these two RomOf values the record is judged by the RomOf archive, which replaces the
        // answer for its own archive.
        const bool ownBios = r.RomOf == QLatin1String("gp_110") || r.RomOf == QLatin1String("allied");
        bool chd = false;
        bool rom = r.CHDOnly;
        for (FolderIndex &folder : folders) {
            // A disk image marked as never dumped is treated as no image at all, so only the
            // archive counts.
            if (r.CHD.isEmpty() || r.CHDNoDump) {
                chd = true;
                rom = folder.archive(name);
                if (ownBios)
                    rom = folder.archive(r.RomOf);
            } else {
                if (!rom)
                    rom = folder.archive(name);
                chd = diskImages(folder, c, r, chd);
            }
            if (rom && chd) {
                out.rom[size_t(i)] = 1;
                break;
            }
        }
    }
    return true;
}

// Lists the sample folder once, then sets each record's flag. A record without SampleOf keeps its
// current Sample value; any other is found when SAMPLEOF.zip is present.
bool sampleScan(const Catalogue &c, const QString &sampleDir, Result &out, Progress *progress)
{
    // Only .zip counts for samples, and only a file (or a link to one).
    QSet<QString> zips;
    QDirIterator it(sampleDir, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name.endsWith(kZip) && it.fileInfo().isFile())
            zips.insert(name.chopped(4));
    }
    const int n = c.size();
    for (int i = 0; i < n; ++i) {
        if (stopped(progress, i, n))
            return false;
        const TRecordset &r = c[i];
        out.sample[size_t(i)] = r.SampleOf.isEmpty() ? r.Sample : zips.contains(r.SampleOf);
    }
    return true;
}

} // namespace

Result run(const Catalogue &catalogue, Mode mode, const QStringList &romDirs, const QString &sampleDir,
           bool withSamples, Progress *progress)
{
    // Both vectors are sized before any work, so even a stopped scan hands back one zeroed flag
    // per record.
    Result out;
    out.rom.assign(size_t(catalogue.size()), 0);
    out.sample.assign(size_t(catalogue.size()), 0);
    if (progress) {
        progress->setText(QStringLiteral("ROMを検索しています..."));
        progress->setAmount(0, catalogue.size());
    }
    std::vector<FolderIndex> folders;
    folders.reserve(size_t(romDirs.size()));
    // Each folder's top level is listed here, before the record loop; a stop between folders
    // returns with complete and romScanned both false.
    for (const QString &d : romDirs) {
        folders.emplace_back(d);
        if (progress && progress->stopRequested())
            return out;
    }
    const bool done = mode == Mode::Merged ? mergedScan(catalogue, folders, out, progress)
                                           : splitScan(catalogue, folders, out, progress);
    if (!done)
        return out;
    // romScanned is set before the samples so an interrupted sample scan still records that the
    // ROM pass finished, though apply() ignores any incomplete result.
    out.romScanned = true;
    if (withSamples) {
        if (progress)
            progress->setText(QStringLiteral("サンプルを検索しています..."));
        if (!sampleScan(catalogue, sampleDir, out, progress))
            return out;
        out.sampleScanned = true;
    }
    // The full amount is reported here because stopped() only reports at multiples of
    // kReportEvery.
    if (progress)
        progress->setAmount(catalogue.size(), catalogue.size());
    out.complete = true;
    return out;
}

// The rom vector stays empty and romScanned false, so apply() leaves every ROM flag as it is and
// writes only Sample.
Result runSamples(const Catalogue &catalogue, const QString &sampleDir, Progress *progress)
{
    Result out;
    out.sample.assign(size_t(catalogue.size()), 0);
    if (progress)
        progress->setText(QStringLiteral("サンプルを検索しています..."));
    if (!sampleScan(catalogue, sampleDir, out, progress))
        return out;
    out.sampleScanned = true;
    out.complete = true;
    return out;
}

void apply(Catalogue &catalogue, const Result &result)
{
    // An incomplete result changes nothing. A vector whose length differs from the catalogue's
    // size skips that part too.
    if (!result.complete)
        return;
    const size_t n = size_t(catalogue.size());
    if (result.romScanned && result.rom.size() == n) {
        for (size_t i = 0; i < n; ++i)
            catalogue.records[i].ROM = result.rom[i] != 0;
        // Indices outside the catalogue are skipped.
        for (int i : result.gts1)
            if (catalogue.hasRecord(i))
                catalogue[i].RomOf = QStringLiteral("gts1");
    }
    if (result.sampleScanned && result.sample.size() == n) {
        for (size_t i = 0; i < n; ++i)
            catalogue.records[i].Sample = result.sample[i] != 0;
    }
}

// The sample figures cover only records with a SampleOf, so a record with Sample set but no
// SampleOf is counted in neither of them.
Counts counts(const Catalogue &catalogue)
{
    Counts c;
    c.records = catalogue.size();
    for (const TRecordset &r : catalogue.records) {
        c.romFound += r.ROM ? 1 : 0;
        if (!r.SampleOf.isEmpty()) {
            ++c.sampleRecords;
            c.sampleFound += r.Sample ? 1 : 0;
        }
    }
    return c;
}

} // namespace RomScan
