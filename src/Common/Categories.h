#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The machines' genres from the community's catver.ini ("[Category]" section,
// "zip=Main / Sub") and category.ini (a section per category, its zip names
// below it). A machine catver.ini names keeps that entry; category.ini gives
// the others theirs. A machine neither names has no category. catver.ini's
// " * Mature *" mark is not part of the category.
class Categories {
public:
    // Reads both files from DIR (either may be missing). A file that cannot
    // be read, or lines that are not entries, are reported in WARNINGS
    // ("catver.ini: ..."); everything readable is kept.
    void read(const QString &dir, QStringList &warnings);
    // The same from the lines of the files, catver.ini's first: category.ini
    // adds only the machines without an entry yet.
    void addCatver(const QStringList &lines, QStringList &warnings, const QString &name = QStringLiteral("catver.ini"));
    void addCategoryIni(const QStringList &lines, QStringList &warnings,
                        const QString &name = QStringLiteral("category.ini"));
    // nplayers.ini ("[NPlayers]", "zip=4P alt / 2P sim"): how many may play at once.
    void addNPlayers(const QStringList &lines, QStringList &warnings, const QString &name = QStringLiteral("nplayers.ini"));
    void clear();

    // The most players nplayers.ini says may play at once ("2P sim": 2); 0 when it names none.
    int simultaneous(const QString &zip) const { return m_simultaneous.value(zip); }
    bool hasSimultaneous() const { return !m_simultaneous.isEmpty(); }

    bool isEmpty() const { return m_byZip.isEmpty(); }
    int size() const { return static_cast<int>(m_byZip.size()); }
    // The machine's category, or an empty text.
    QString of(const QString &zip) const { return m_byZip.value(zip); }

    // The first level of a category: "Shooter" of "Shooter / Flying Vertical".
    static QString mainOf(const QString &category);

    static QString catverName() { return QStringLiteral("catver.ini"); }
    static QString categoryIniName() { return QStringLiteral("category.ini"); }
    static QString nplayersName() { return QStringLiteral("nplayers.ini"); }

private:
    QHash<QString, QString> m_byZip;
    QHash<QString, int> m_simultaneous;
};
