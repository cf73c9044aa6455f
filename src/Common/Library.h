#pragma once

#include "Common/Catalogue.h"
#include "Common/Categories.h"
#include "Common/CollationRanks.h"
#include "Common/DatFiles.h"
#include "Common/GameList.h"
#include "Common/HideSubsets.h"
#include "Common/MachineInputs.h"
#include "Common/Vocabulary.h"

#include <QString>
#include <QStringList>

#include <future>
#include <optional>

struct Settings;

// Everything the game list is made from: the catalogue with its titles and
// scan flags, the vocabularies, the hide subsets and the game-list engine.
// The window and kestrelan-tool load it through the same steps, so the two
// always show the same rows for the same program folder.
class Library {
public:
    explicit Library(const QString &programDir);
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    struct Report {
        int result = 0;        // CatalogueFile::LoadResult
        QStringList warnings;  // optional files that could not be read (caption "Kestrelan")
        QString langError;     // the message catalogue's error (caption "エラー"), after an import
        bool ok() const { return result == 0; }
    };

    // The start: mess.flt, the catalogue, the settings (which also fill the
    // stored scan flags), version.ini, the title list, the first-letter index,
    // the scan flags, the hide subsets and the list's keys, in that order.
    // Throws TextFile::ReadError when the catalogue or the settings file
    // cannot be read at all.
    // With LATER the dat files are left for readDats() and adoptDats().
    enum class Dats { Now, Later };
    Report start(Settings &settings, Dats dats = Dats::Now);

    // After an import wrote a new catalogue: reads it, then the titles (the
    // message catalogues when there is no title list), carries the scan flags
    // of the machines that stay, version.ini, mess.flt and the hide subsets.
    Report reload(const Settings &settings);

    // The titles again (after an edit of the language or dat folders).
    void rereadTitles(const Settings &settings, Report &report, bool withLang);

    // The controls file and the category files, and the second row's index
    // from them (at start and after an import; the category files again when
    // their folder changes). A missing controls file is only noted in the
    // index; a damaged one, or one left from another catalogue, is reported.
    void readDetails(const Settings &settings, Report &report);

    // history.dat and mameinfo.dat from the folders of the settings.
    void loadDats(const Settings &settings);
    // The same files read apart from the library (on another thread), and
    // taken in with the ticket that was current when the reading began: a
    // loadDats() since then makes it stale, and it is dropped (false).
    static DatTables readDats(const QString &programDir, const QString &datDir, const QString &langDir);
    int datTicket() const { return m_datTicket; }
    bool adoptDats(DatTables read, int ticket);
    // After the cloud update saved new files: the title list, version.ini
    // and, when it was replaced, mess.flt with the hide subsets.
    void rereadCloudFiles(const Settings &settings, bool messUpdated, Report &report);

    const QString &programDir() const { return m_dir; }
    QString filePath(const QString &name) const;

    // Kept first: the list below refers to it.
    CollationRanks collation;
    Catalogue catalogue;
    MessFilter mess;
    HideSubsets hide;
    VersionTable versions;
    GameList list;
    DatTables dats;
    std::optional<MachineInputs::Table> inputs;
    Categories categories;
    DetailIndex details;

private:
    // readDetails() with the controls file as READ gives it.
    void readDetails(const Settings &settings, Report &report, std::future<std::optional<MachineInputs::Table>> read);
    int loadCatalogue(Report &report);
    void readMess(Report &report);
    void readVersions(const Settings &settings, Report &report);

    QString m_dir;
    int m_datTicket = 0;
};
