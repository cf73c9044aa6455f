#pragma once

#include "Common/Catalogue.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Progress;

// Which games' ROM archives, disk images and sample archives are in the
// user's folders. Only names are tested, no archive is opened. Each folder is
// listed once and names are then looked up in memory; names are compared
// exactly as the file system of this platform compares them (letter case
// counts), so the answer is the one a direct existence test would give here.
namespace RomScan {

enum class Mode { Merged, Split };

// The names in one folder, read once. Sub-folders (the disk-image sets) are
// listed the first time they are asked about.
class FolderIndex {
public:
    explicit FolderIndex(const QString &path);

    // PATH/NAME.zip or PATH/NAME.7z exists.
    bool archive(const QString &name) const;
    // PATH/SET/IMAGE.chd exists.
    bool diskImage(const QString &set, const QString &image);

private:
    QString m_path;
    QSet<QString> m_zip;
    QSet<QString> m_7z;
    QSet<QString> m_dirs;
    QHash<QString, std::shared_ptr<QSet<QString>>> m_chd;
};

// The names of FOLDER's entries (files, folders, hidden ones; not dangling links).
QStringList entries(const QString &folder);

// What a scan found, one flag per record; applied to the catalogue only when
// the scan ran to its end.
struct Result {
    bool complete = false;
    std::vector<char> rom;    // per record
    std::vector<char> sample; // per record; meaningful where SampleOf is set
    bool romScanned = false;
    bool sampleScanned = false;
    std::vector<int> gts1;    // masters whose RomOf "gts1s" reads "gts1" afterwards
};

// FOLDERS (relative ones under PROGRAMDIR) as the scan reads them.
QStringList resolvedFolders(const QStringList &folders, const QString &programDir);

// The ROM scan of MODE over ROMDIRS (in order), then (WITHSAMPLES) the sample
// scan of SAMPLEDIR. A stop request ends it early with complete false.
Result run(const Catalogue &catalogue, Mode mode, const QStringList &romDirs, const QString &sampleDir,
           bool withSamples, Progress *progress = nullptr);
// The sample scan alone.
Result runSamples(const Catalogue &catalogue, const QString &sampleDir, Progress *progress = nullptr);

// Writes a complete result's flags into the catalogue; an incomplete one changes nothing.
void apply(Catalogue &catalogue, const Result &result);

// Records with ROM set, of all records; records with Sample set, of those with a SampleOf.
struct Counts {
    int romFound = 0;
    int records = 0;
    int sampleFound = 0;
    int sampleRecords = 0;
};
Counts counts(const Catalogue &catalogue);

} // namespace RomScan
