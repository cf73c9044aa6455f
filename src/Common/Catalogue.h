#pragma once

#include "Common/Records.h"

#include <QStringList>

#include <array>
#include <vector>

// The catalogue: every machine of the chosen MAME, in catalogue order
// (ZipName without regard to ASCII case). A record's ID is its position.
class Catalogue {
public:
    std::vector<TRecordset> records;

    // MAME version text of the catalogue; kept across a load without "version=".
    QString versionText;

    // The four vocabulary lines, as the filter combos list them.
    QStringList makers;
    QStringList years;
    QStringList cpus;
    QStringList sounds;

    int size() const { return static_cast<int>(records.size()); }
    bool isEmpty() const { return records.empty(); }
    TRecordset &operator[](int i) { return records[static_cast<size_t>(i)]; }
    const TRecordset &operator[](int i) const { return records[static_cast<size_t>(i)]; }

    // Does MasterID name a record? A clone whose parent is not listed does not.
    bool hasRecord(int id) const { return id >= 0 && id < size(); }

    // First-letter index: entries 0..9 for "0".."9", 10..35 for "a".."z", 36 the count.
    void BuildZipIndex();
    int FindZip(QStringView name) const;
    const std::array<int, 37> &zipIndex() const { return m_zipIndex; }


private:
    std::array<int, 37> m_zipIndex{};
};

// Initial of a zip name as an index entry 0..35, or -1 for any other character.
int zipInitial(QChar c);
