/*
 * Helpers for the info panel: a record's family (its master and clones), the status strip's icons
 * and hint, a history line, and status bar widths.
 */
#include "Common/InfoPanel.h"

namespace InfoPanel {

int familyId(const Catalogue &c, int index)
{
    // A MasterID that names no record falls back to the record itself.
    const int master = c[index].MasterID;
    return c.hasRecord(master) ? master : index;
}

std::vector<int> family(const Catalogue &c, int index)
{
    std::vector<int> out;
    if (!c.hasRecord(index))
        return out;
    const int master = c[index].MasterID;
    if (!c.hasRecord(master)) {
        out.push_back(index);
        return out;
    }
    out.push_back(master);
    // Clones are records that carry the master's MasterID with Master unset. They follow the
    // master in catalogue order, and the master itself is never added twice.
    for (int i = 0; i < c.size(); ++i) {
        if (c[i].MasterID == master && !c[i].Master && i != master)
            out.push_back(i);
    }
    return out;
}

QString memoText(const QString &text)
{
    QString out = text;
    // Every comma becomes a CRLF line break.
    out.replace(u',', QLatin1String("\r\n"));
    return out;
}

std::array<StripIcon, 12> stripIcons(const Catalogue &c, int index)
{
    const bool none = !c.hasRecord(index);
    // A status maps to icon 25 plus its enum value; with no record, every status slot shows 28.
    auto status = [&](TGameStatus s) { return none ? 28 : 25 + static_cast<int>(s); };
    const TRecordset *r = none ? nullptr : &c[index];
    return {{
        {18, 20}, {none ? 34 : 35, none ? 28 : (r->Status ? 25 : 27)},
        {67, 23}, {84, none ? 28 : status(r->GFX)},
        {117, 21}, {134, none ? 28 : status(r->Color)},
        {166, 22}, {184, none ? 28 : status(r->Sound)},
        {215, 24}, {234, none ? 28 : status(r->Protect)},
        {264, 34}, {284, none ? 28 : status(r->SaveState)},
    }};
}

QString stripHint(const TRecordset &r)
{
    QString h;
    auto line = [&](const char *text) { h += QString::fromUtf8(text) + QLatin1String("\r\n"); };
    if (!r.Status)
        line("動作不可");
    if (r.GFX == TGameStatus::gsImperfect)
        line("グラフィック：不完全");
    if (r.Color == TGameStatus::gsImperfect)
        line("色：不完全");
    else if (r.Color == TGameStatus::gsPreliminary)
        line("色：不良");
    if (r.Sound == TGameStatus::gsImperfect)
        line("サウンド：不完全");
    else if (r.Sound == TGameStatus::gsPreliminary)
        line("サウンド：なし");
    if (r.Protect == TGameStatus::gsPreliminary)
        line("プロテクト：不完全");
    if (r.Cocktail == TGameStatus::gsPreliminary)
        line("画面反転：未実装");
    if (r.SaveState == TGameStatus::gsPreliminary)
        line("セーブステート：未サポート");
    // trimmed() drops the trailing CRLF of the last line.
    return h.trimmed();
}

static QStringList familyZipList(const Catalogue &c, int index)
{
    QStringList zips;
    const int id = familyId(c, index);
    // Takes the family id's own record and every record whose MasterID is that id, stopping at 100
    // zips.
    for (int i = 0; i < c.size() && zips.size() < 100; ++i) {
        if (c[i].MasterID == id || i == id)
            zips << c[i].ZipName;
    }
    return zips;
}

QString historyRow(const Catalogue &c, int index)
{
    if (!c.hasRecord(index))
        return QString();
    const TRecordset &r = c[index];
    QString title = r.DescJ;
    // The title is cut before its first '(' and trimmed.
    const qsizetype paren = title.indexOf(u'(');
    if (paren >= 0)
        title = title.left(paren).trimmed();
    QString maker = r.Maker;
    maker.replace(QLatin1String("<unknown>"), QStringLiteral("メーカー不明"));
    QStringList cols{title};
    if (maker == QLatin1String("bootleg")) {
        cols << QStringLiteral("※海賊版") << QStringLiteral("※海賊版");
    } else {
        cols << QStringLiteral("※海外製品（") + maker + QStringLiteral("）") << QStringLiteral("※国内販売なし");
    }
    cols << r.Year << QStringLiteral("※未分類") << QString() << QStringLiteral("※未分類") << QString()
         << QStringLiteral("●") << (QStringLiteral("v") + c.versionText).trimmed() << QString();
    // The family's zips follow as further tab-separated columns.
    cols << familyZipList(c, index);
    return cols.join(u'\t');
}

QString familyZips(const Catalogue &c, int index)
{
    if (!c.hasRecord(index))
        return QString();
    return familyZipList(c, index).join(u'\t');
}

int statusPanel3Width(int barWidth, const std::array<int, 6> &widths)
{
    // Panel 3 gets whatever the bar has left after the other five panels, and never less than 0.
    const int others = widths[0] + widths[1] + widths[2] + widths[4] + widths[5];
    return qMax(0, barWidth - others);
}

bool overStrip(int x, const std::array<int, 6> &widths)
{
    // The point must lie strictly inside panel 4, which starts where panel 3 ends; the borders
    // themselves do not count.
    const int from = widths[0] + widths[1] + widths[2] + widths[3];
    return x > from && x < from + widths[4];
}

} // namespace InfoPanel
