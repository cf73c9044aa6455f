/*
 * Pure helpers over the favourites lines, each of the form prefix TAB value. prefix and value
 * split a line at its first tab, and isFolder tests for the "f" prefix; add, gameCaption and
 * menuImage build on them. menuEntries walks the lines once, turning folder lines into top-level
 * entries and attaching later game lines to the most recent folder unless their prefix is "-1".
 * menuText flattens that result back into indented text lines. No function keeps state between
 * calls.
 */
#include "unitFavorites/FavoriteList.h"

#include "Common/Favorites.h"
#include "Common/TextFile.h"

namespace FavoriteList {

QString prefix(const QString &line)
{
    const int tab = line.indexOf(u'\t');
    // A line with no tab is all prefix and has an empty value, so a bare "f" line is a folder with
    // an empty name.
    return tab < 0 ? line : line.left(tab);
}

QString value(const QString &line)
{
    const int tab = line.indexOf(u'\t');
    return tab < 0 ? QString() : line.mid(tab + 1);
}

bool isFolder(const QString &line)
{
    return prefix(line) == QLatin1String("f");
}

QString cut(const QString &text)
{
    // The limit counts QChar units; a 41-character title becomes its first 40 characters plus
    // "...", 43 in all.
    return text.size() > kCaptionLimit ? text.left(kCaptionLimit) + QStringLiteral("...") : text;
}

QString gameCaption(const Catalogue &catalogue, const QString &zip, bool english, int *record)
{
    const int id = catalogue.FindZip(zip);
    if (record)
        *record = id;
    if (id < 0)
        return zip + QStringLiteral(" - <不明なゲーム>");
    const TRecordset &r = catalogue[id];
    return zip + QStringLiteral(" - ") + (english ? r.DescE : r.DescJ);
}

int menuImage(const Catalogue &catalogue, int record)
{
    if (!catalogue.hasRecord(record))
        return kUnknownImage;
    const TRecordset &r = catalogue[record];
    // Example: a record with Status set, Master unset and ROM unset gives 40 + 4 = 44.
    const int base = r.Status ? (r.Master ? 39 : 40) : (r.Master ? 41 : 42);
    return base + (r.ROM ? 0 : 4);
}

AddResult add(QStringList &lines, const QString &zip)
{
    // The size check comes first, so a full list reports Full even when ZIP is already in it.
    if (lines.size() >= Favorites::kMaxEntries)
        return AddResult::Full;
    for (const QString &line : lines) {
        // Folder lines are skipped, so a folder whose name equals the zip never blocks the add.
        if (!isFolder(line) && value(line) == zip)
            return AddResult::AlreadyThere;
    }
    lines.append(QStringLiteral("-1\t") + zip);
    return AddResult::Added;
}

QString alreadyThereMessage(const QString &zip)
{
    return zip + QStringLiteral(" はお気に入りに登録済みです。");
}

QString fullMessage()
{
    return QStringLiteral("お気に入りの最大数は ") + QString::number(Favorites::kMaxEntries) + QStringLiteral(" 件です。");
}

QString menuErrorMessage()
{
    return QStringLiteral("お気に入りの読み込み時にエラーが起きました。\r\n設定ファイルを削除してやり直してください。");
}

QVector<MenuEntry> menuEntries(const QStringList &lines, const Catalogue &catalogue, bool english)
{
    QVector<MenuEntry> top;
    int folder = -1; // index in top of the folder members go to
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // Blank lines and lines whose second character is '#' produce no entry and do not change
        // the current folder.
        if (TextFile::trimmed(line).isEmpty() || (line.size() > 1 && line[1] == u'#'))
            continue;
        MenuEntry e;
        if (isFolder(line)) {
            e.folder = true;
            e.caption = cut(value(line));
            e.image = kFolderImage;
            top.append(e);
            folder = top.size() - 1;
            continue;
        }
        e.zip = value(line);
        int record = -1;
        e.caption = cut(gameCaption(catalogue, e.zip, english, &record));
        e.image = menuImage(catalogue, record);
        // The index into LINES lets RunFavorite2 read the game's line back when its menu action
        // fires.
        e.line = i;
        // Any prefix other than "-1" sends the game to the last folder seen, whatever number it
        // holds; before the first folder the game stays at the top level.
        if (prefix(line) == QLatin1String("-1") || folder < 0)
            top.append(e);
        else
            top[folder].members.append(e);
    }
    return top;
}

QStringList menuText(const QVector<MenuEntry> &entries)
{
    QStringList out;
    for (const MenuEntry &e : entries) {
        if (e.folder) {
            out.append(u'[' + e.caption + u']');
            for (const MenuEntry &m : e.members)
                out.append(QStringLiteral("  ") + m.caption + u'\t' + m.zip);
        } else {
            out.append(e.caption + u'\t' + e.zip);
        }
    }
    return out;
}

} // namespace FavoriteList
