#pragma once

#include "Common/RomAudit.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// The last audit's verdicts, kept in a file of their own beside the
// catalogue so that they survive a restart. An import marks a verdict stale
// where the machine's ROM entries (its own, its devices', its parent's and
// BIOS's) changed; a new audit of the set makes it fresh again.
namespace RomAudit {

struct StoredRom {
    QString name;
    RomVerdict verdict = RomVerdict::NotFound;
    qint64 expectedSize = -1;
    qint64 foundSize = -1;
    std::optional<quint32> expectedCrc;
    std::optional<quint32> foundCrc;
    bool found = false;
    bool optional = false;
    QString sharedWith;
};

struct StoredVerdict {
    QString name;
    SetVerdict verdict = SetVerdict::NotFound;
    int ok = 0;
    int bad = 0;
    Depth depth = Depth::Quick;
    QDateTime when;                 // UTC
    bool stale = false;
    QByteArray fingerprint;         // RomTable::fingerprint when audited
    std::vector<StoredRom> roms;    // the entries that are not plainly ok, in the audit's order (none for a set not found)
};

class StoredVerdicts {
public:
    static QString fileName(); // "kestrelan.audit"

    // Reads PATH. A missing file gives no verdicts and no error; a damaged
    // one gives no verdicts and false, with the message in ERROR.
    bool load(const QString &path, QString *error = nullptr);
    // Replaces PATH atomically; false when it could not be written.
    bool save(const QString &path) const;

    const StoredVerdict *find(const QString &set) const;
    bool isEmpty() const { return m_byName.isEmpty(); }
    int size() const { return int(m_byName.size()); }
    QStringList names() const; // sorted

    // Takes in an audit's results (replacing earlier verdicts of the same sets).
    void store(const std::vector<SetResult> &results, const RomTable::Table &table, Depth depth,
               const QDateTime &when = QDateTime::currentDateTimeUtc());
    void store(const SetResult &result, const RomTable::Table &table, Depth depth,
               const QDateTime &when = QDateTime::currentDateTimeUtc());
    // Marks stale every verdict whose set's entries differ in TABLE (or that
    // TABLE no longer holds); returns how many turned stale.
    int markStale(const RomTable::Table &table);
    void clear() { m_byName.clear(); }

private:
    QHash<QString, StoredVerdict> m_byName;
};

} // namespace RomAudit
