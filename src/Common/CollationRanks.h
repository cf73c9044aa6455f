#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <vector>

// The places of texts in the user's collation (case ignored), kept in
// "kestrelan.ranks" beside the catalogue: a start with the same catalogue
// and titles reads them instead of making a sort key for each of some 40,000
// readings again. The file is only a shortcut. Its entries are keyed by the
// texts themselves and by the collation's own sort keys of some sample texts,
// so a changed title, locale or collation library makes them anew; a missing
// or damaged file is made anew as well. Safe to use from two threads.
class CollationRanks {
public:
    static QString fileName() { return QStringLiteral("kestrelan.ranks"); }

    // PATH empty: nothing is read or kept.
    explicit CollationRanks(const QString &path = QString());
    CollationRanks(const CollationRanks &) = delete;
    CollationRanks &operator=(const CollationRanks &) = delete;

    // The rank of each of TEXTS in the user's collation: equal texts and
    // texts it cannot tell apart share one, and ranks follow on without gaps.
    // FIELD names the list in the file (one list per field); lists of fewer
    // than 2,000 texts are made each time and not kept.
    std::vector<quint32> ranks(const QString &field, const std::vector<QString> &texts);

    // The same made without the file.
    static std::vector<quint32> rankTexts(const std::vector<QString> &texts);

private:
    // The ranks of texts that are all different.
    static std::vector<quint32> compute(const std::vector<QString> &distinct);

    struct Entry {
        quint64 key[2] = {0, 0};
        std::vector<quint32> ranks;
    };
    void readFile();
    bool writeFile() const;

    std::mutex m_mutex;
    QString m_path;
    bool m_read = false;
    QHash<QString, Entry> m_entries;
};
