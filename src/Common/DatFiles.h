#pragma once

#include "Common/Catalogue.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// history.dat and mameinfo.dat: entries in file order, each serving the zip
// names it lists.
struct THistoryDat {
    QStringList Zips;
    QString Desc; // lines joined with CR LF, ending with CR LF
};

struct TMameInfoDat {
    QStringList Zips;
    QString Desc; // lines joined by the separator-run rule
};

namespace DatFile {

// The entries of the three formats, from the file's bytes (a UTF-8 mark is skipped).
std::vector<THistoryDat> parseHistory(const QByteArray &bytes);
std::vector<TMameInfoDat> parseMameInfo(const QByteArray &bytes);
// history.xml as published today: the entries that name systems; entries
// that name only software items are left out, and so is a truncated last entry.
std::vector<THistoryDat> parseHistoryXml(const QByteArray &bytes);

// Where NAME is read from: the program folder when the dat folder setting is
// empty, else the dat folder, else LANGDIR/ja_jp; empty when none holds it.
// With ALTERNATIVE, a place without NAME that holds ALTERNATIVE gives that.
QString chooseFile(const QString &programDir, const QString &datDir, const QString &langDir, const QString &name,
                   const QString &alternative = QString());

} // namespace DatFile

// The two tables with an index from zip name (any letter case) to the first
// entry naming it, so a lookup never walks a table.
class DatTables {
public:
    std::vector<THistoryDat> history;
    std::vector<TMameInfoDat> mameInfo;

    // Replace the table from the file chosen for the folders; a missing file leaves it empty.
    void LoadHistoryDat(const QString &programDir, const QString &datDir, const QString &langDir);
    void LoadMameInfoDat(const QString &programDir, const QString &datDir, const QString &langDir);

    void setHistory(std::vector<THistoryDat> entries);
    void setMameInfo(std::vector<TMameInfoDat> entries);

    // The Desc of the first entry that names ZIP; empty for none.
    QString FindHistory(const QString &zip) const;
    QString FindMameInfo(const QString &zip) const;

    // What the history memo shows for catalogue record INDEX: the history
    // (a clone without one takes its master's) trimmed, three line breaks,
    // then the MAME notes alike.
    QString memoText(const Catalogue &catalogue, int index) const;

    // The files the tables were last read from (empty for none).
    QString historyPath;
    QString mameInfoPath;

private:
    QHash<QString, int> m_historyIndex;
    QHash<QString, int> m_infoIndex;
};
