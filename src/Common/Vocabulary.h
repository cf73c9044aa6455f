#pragma once

#include "Common/Records.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The version folders of "version.ini": each version's name and its zip names in file order.
struct VersionTable {
    QStringList names;
    std::vector<QStringList> zips;

    // The entries of the version combo: the first entry, then the last version first.
    QStringList comboItems() const;
    // Combo index (1..n) back to the table position; -1 for the first entry or out of range.
    int tableIndexForCombo(int comboIndex) const;
};

QString versionComboFirstEntry();

// Reads DIR/version.ini; a missing file gives an empty table.
VersionTable ReadVersionIni(const QString &folderDirectory);
VersionTable parseVersionIni(const QStringList &lines);

// Driver sources of "mess.flt".
class MessFilter {
public:
    // Reads PROGRAMDIR/mess.flt; false when it is missing (the list is then empty).
    bool ReadMessFilter(const QString &programDir);
    void setLines(const QStringList &lines);
    // No filter, as when the file is missing.
    void clear();

    bool loaded() const { return m_loaded; }
    const QStringList &sources() const { return m_sources; }
    bool isMess(const QString &source) const;

private:
    bool m_loaded = false;
    QStringList m_sources;
    QSet<QString> m_folded;
};

// The built-in gambling driver prefixes, sorted, without duplicates.
const QStringList &gamblingPrefixes();
bool IsGambling(QStringView source);

// One entry of the property filter cmbEtc.
struct EtcFilter {
    const char *caption; // UTF-8
    int icon;            // image of the action image list; -1 for none
    bool (*accepts)(const TRecordset &);
};

// Entries 0..15; entry 0 is the first entry, "(フィルタ)", which keeps everything.
const std::array<EtcFilter, 16> &etcFilters();
