/*
 * Loads and reloads everything the game list is built from, in a fixed order, ending each time
 * with list.catalogueChanged() or list.titlesChanged(). Optional files that cannot be read become
 * warnings in a Report and are replaced by empty tables, so loading goes on; only the catalogue's
 * load result can stop start() or reload() early. The controls file reaches readDetails as a
 * future: read on another thread during start(), and inline otherwise. Dat tables carry a ticket
 * counter, so that a background read finishing after a newer loadDats() is dropped.
 */
#include "Common/Library.h"

#include "Common/BigReadHeap.h"
#include "Common/CatalogueFile.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "Common/TitleList.h"

#include <QDir>

#include <future>

Library::Library(const QString &programDir)
    : collation(programDir.isEmpty() ? QString() : QDir(programDir).filePath(CollationRanks::fileName())),
      m_dir(programDir)
{
    list.setCollationRanks(&collation);
    list.setDetails(&details);
    list.attach(&catalogue, &hide, &mess, &versions);
}

void Library::readDetails(const Settings &settings, Report &report)
{
    // A deferred future runs the load inside read.get() on this thread, so the reload path and the
    // threaded start share one readDetails.
    readDetails(settings, report, std::async(std::launch::deferred, [path = filePath(MachineInputs::fileName())] {
                    return MachineInputs::load(path);
                }));
}

void Library::readDetails(const Settings &settings, Report &report,
                          std::future<std::optional<MachineInputs::Table>> read)
{
    // Cleared first so that a failed read leaves no controls table rather than the previous one.
    inputs.reset();
    const QString rebuilt = QStringLiteral("\r\n次のゲームリスト更新で作り直されます。");
    try {
        inputs = read.get();
    } catch (const TextFile::ReadError &e) {
        report.warnings << e.message() + rebuilt;
    }
    // A table built for another catalogue version or size is discarded, and the detail index is
    // then built without controls.
    if (inputs && (inputs->build != catalogue.versionText || inputs->catalogueSize != catalogue.size())) {
        report.warnings << MachineInputs::fileName() + QStringLiteral(": 今のゲームリストのものではありません。") + rebuilt;
        inputs.reset();
    }
    categories.read(filePath(settings.categoryDirectory), report.warnings);
    details.build(catalogue, inputs ? &*inputs : nullptr, categories);
}

QString Library::filePath(const QString &name) const
{
    return QDir(m_dir).filePath(name);
}

void Library::readMess(Report &report)
{
    // An unreadable filter is reported and counts as missing: hiding MESS
    // machines is then unavailable, and everything else goes on.
    try {
        mess.ReadMessFilter(m_dir);
    } catch (const TextFile::ReadError &e) {
        mess.clear();
        report.warnings << QStringLiteral("mess.flt: ") + e.message();
    }
}

void Library::readVersions(const Settings &settings, Report &report)
{
    try {
        versions = ReadVersionIni(filePath(settings.versionIniDirectory));
    } catch (const TextFile::ReadError &e) {
        versions = VersionTable();
        report.warnings << QStringLiteral("version.ini: ") + e.message();
    }
}

int Library::loadCatalogue(Report &report)
{
    // start() goes on only when this is CatalogueFile::Loaded.
    report.result = CatalogueFile::load(filePath(CatalogueFile::fileName()), catalogue);
    return report.result;
}

Library::Report Library::start(Settings &settings, Dats dats)
{
    Report report;
    readMess(report);
    if (loadCatalogue(report) != CatalogueFile::Loaded)
        return report;
    // The controls file is read on the other core meanwhile.
    auto inputsRead = std::async(std::launch::async, [path = filePath(MachineInputs::fileName())] {
        reserveThreadHeap(std::size_t(16) << 20);
        return MachineInputs::load(path);
    });
    SettingsFile::LoadSettings(m_dir, settings);
    readVersions(settings, report);
    TitleList::ReadTitleList(catalogue, m_dir);
    // With Dats::Later the dat tables are left as they were until adoptDats() takes a background
    // read.
    if (dats == Dats::Now)
        loadDats(settings);
    catalogue.BuildZipIndex();
    SettingsFile::applyStoredFlags(catalogue, settings.romTemp, settings.sampleTemp);
    hide.BuildHideSubsets(catalogue, mess);
    // The future is moved in, and its get() waits for the worker, which by now has overlapped the
    // settings, title and hide-subset steps.
    readDetails(settings, report, std::move(inputsRead));
    list.catalogueChanged();
    return report;
}

void Library::rereadTitles(const Settings &settings, Report &report, bool withLang)
{
    // When ReadTitleList returns true, or withLang is false, the message catalogues are not read.
    if (TitleList::ReadTitleList(catalogue, m_dir) || !withLang)
        return;
    const TitleList::LangResult r = TitleList::ReadLang(catalogue, filePath(settings.langDirectory));
    if (r == TitleList::LangResult::LstError || r == TitleList::LangResult::ReadingsError)
        report.langError = TitleList::langErrorMessage(r);
}

Library::Report Library::reload(const Settings &settings)
{
    // The scan results of the machines that stay, carried onto the new catalogue.
    std::vector<TROMTemp> roms;
    std::vector<TSampleTemp> samples;
    // The snapshot is taken before loadCatalogue replaces the records and is keyed by ZipName.
    roms.reserve(catalogue.records.size());
    samples.reserve(catalogue.records.size());
    for (const TRecordset &r : catalogue.records) {
        roms.push_back({r.ZipName, r.ROM});
        samples.push_back({r.ZipName, r.Sample});
    }
    Report report;
    try {
        loadCatalogue(report);
    } catch (const TextFile::ReadError &) {
        // A read error becomes the TooShort result instead of propagating, so reload reports
        // failure rather than throwing.
        report.result = CatalogueFile::TooShort;
    }
    if (!report.ok()) {
        // The hide subsets and detail index, built from the previous catalogue, are cleared and
        // the list is told before returning.
        hide.clear();
        details.clear();
        list.catalogueChanged();
        return report;
    }
    catalogue.BuildZipIndex();
    rereadTitles(settings, report, true);
    SettingsFile::applyStoredFlags(catalogue, roms, samples);
    readVersions(settings, report);
    readMess(report);
    loadDats(settings);
    hide.BuildHideSubsets(catalogue, mess);
    readDetails(settings, report);
    list.catalogueChanged();
    return report;
}

void Library::loadDats(const Settings &settings)
{
    // The ticket moves before reading, so any background read begun under the old ticket becomes
    // stale.
    ++m_datTicket;
    dats = readDats(m_dir, settings.datDirectory, settings.langDirectory);
}

DatTables Library::readDats(const QString &programDir, const QString &datDir, const QString &langDir)
{
    DatTables read;
    read.LoadMameInfoDat(programDir, datDir, langDir);
    read.LoadHistoryDat(programDir, datDir, langDir);
    return read;
}

bool Library::adoptDats(DatTables read, int ticket)
{
    // For example a read begun under ticket 3 is dropped once a loadDats() has raised the ticket
    // to 4.
    if (ticket != m_datTicket)
        return false;
    dats = std::move(read);
    return true;
}

void Library::rereadCloudFiles(const Settings &settings, bool messUpdated, Report &report)
{
    rereadTitles(settings, report, false);
    readVersions(settings, report);
    // A new mess.flt changes the hide subsets, so the list's full catalogueChanged() is needed;
    // otherwise only the titles changed.
    if (messUpdated) {
        readMess(report);
        hide.BuildHideSubsets(catalogue, mess);
        list.catalogueChanged();
    } else {
        list.titlesChanged();
    }
}
