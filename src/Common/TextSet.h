#pragma once

#include <QCollator>
#include <QHash>
#include <QString>
#include <QStringList>

// A set of texts that ignores duplicates without regard to letter case (the
// first spelling met is kept) and lists them sorted by the user's locale,
// ignoring case.
class TextSet {
public:
    void insert(const QString &text);
    QStringList sorted() const;
    // Adds the texts of OTHER, which came later: spellings met here first stay.
    void insertAll(const TextSet &other);
    bool isEmpty() const { return m_items.isEmpty(); }

private:
    QHash<QString, QString> m_items; // folded → first spelling
};

// The user's collation, ignoring letter case. Without a locale of its own
// (the C locale of a bare system) the program's Japanese one serves.
QCollator userCollator();
