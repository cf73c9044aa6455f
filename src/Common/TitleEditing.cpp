/*
 * Small editing rules over catalogue records. A record is untranslated while its Japanese title
 * and its reading both still equal its English title. Family edits walk every record whose
 * MasterID is the family and that is not itself a master.
 */
#include "Common/TitleEditing.h"

namespace TitleEditing {

bool untranslated(const TRecordset &r)
{
    return r.DescJ == r.DescE && r.Kana == r.DescE;
}

QString untranslatedMark(const TRecordset &r)
{
    return untranslated(r) ? QStringLiteral("未訳") : QString();
}

int descJSelectionLength(const QString &text)
{
    // Example: "Foo (Japan)" gives 3, and "Foo" with no " (" gives 3, its whole length.
    const qsizetype at = text.indexOf(QLatin1String(" ("));
    return int(at >= 0 ? at : text.size());
}

QString masterKana(const Catalogue &c, int index)
{
    if (!c.hasRecord(index))
        return {};
    const int master = c[index].MasterID;
    // When the master index is not in the catalogue, the record's own reading is returned.
    return c.hasRecord(master) ? c[master].Kana : c[index].Kana;
}

int copyKanaToClones(Catalogue &c, int family, const QString &kana)
{
    int n = 0;
    for (TRecordset &r : c.records) {
        // The master itself is left out, so the count is of clones only.
        if (r.MasterID == family && !r.Master) {
            r.Kana = kana;
            ++n;
        }
    }
    return n;
}

void resetFamilyTitles(Catalogue &c, int family, int index)
{
    for (TRecordset &r : c.records) {
        if (r.MasterID == family && !r.Master)
            r.DescJ = r.DescE;
    }
    if (!c.hasRecord(index))
        return;
    const int master = c[index].MasterID;
    TRecordset &m = c.hasRecord(master) ? c[master] : c[index];
    m.DescJ = m.DescE;
}

QString kanaQuestion(const QString &kana)
{
    return QStringLiteral("マスタセットの読み仮名「") + kana + QStringLiteral("」を元に自動処理します。");
}

} // namespace TitleEditing
