#pragma once

#include "Common/Catalogue.h"
#include "Unit2/ListXmlParser.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Progress;
struct GrowingFile;

// Turns a parsed machine list into the catalogue: catalogue order, masters,
// the maker, year, CPU and sound vocabularies; and writes the files.
namespace CatalogueBuilder {

struct MakerRow {
    QString Maker;
    int Count = 0;
    bool Clone = false;
};

// The pieces one manufacturer text gives to the maker table.
QStringList makerPieces(const QString &maker);
// The maker table of all pieces: counted, then longer names absorbed.
std::vector<MakerRow> makerTable(const QStringList &pieces);
QString makerLine(const std::vector<MakerRow> &rows);
QString yearLine(const std::vector<TRecordset> &records);
QString cpuLine(const QStringList &cpuNames);
QString soundLine(const QStringList &soundNames);

// Sorts the records, links clones to masters and fills the vocabularies.
Catalogue build(ListXmlParser::Result parsed, const QString &previousVersion, Progress *progress);

struct Outcome {
    bool ok = false;
    QStringList messages; // what to show, in order: why it failed, or what failed beside it
    int machines = 0;
    // What the import built, freed with the outcome: a caller that ends right
    // after may leave it to the end of the process.
    std::shared_ptr<void> built;
};

// The whole machine-list import: parse XMLPATH, write softlists/_master.csv
// (when WRITESOFTLISTREFS) and PROGRAMDIR/kestrelan.data, creating
// PROGRAMDIR when it is missing. The previous catalogue file stays as it was
// unless the new one was written completely: an output that does not end
// with MAME's closing line, too few or too many machines, or a failed write
// of _master.csv end the import before it.
Outcome ParseListXml(const QString &xmlPath, const QString &programDir, bool writeSoftlistRefs,
                     const QString &previousVersion, Progress *progress);

// The same import, reading the list while MAME still writes it.
struct Streaming {
    const GrowingFile *growing = nullptr;
    ListXmlParser::Counters *counters = nullptr;
    // Called before the first file is written: waits for what must be written before.
    std::function<void()> beforeWriting;
    // Called once the whole list is read and the catalogue will be written,
    // before it is built: what is fed from the same lines can be written meanwhile.
    std::function<void()> listRead;
};
Outcome ParseListXml(const QString &xmlPath, const QString &programDir, bool writeSoftlistRefs,
                     const QString &previousVersion, Progress *progress, const Streaming &streaming);

QString listXmlFailedMessage();
// softlists/_master.csv could not be written.
QString softlistRefsFailedMessage(const QString &path);

} // namespace CatalogueBuilder
