#pragma once

#include "Common/Catalogue.h"

#include <QString>

// The rules of the title editor over the catalogue's records.
namespace TitleEditing {

// Neither a Japanese title nor a reading of its own.
bool untranslated(const TRecordset &r);
// The status bar's mark for R: "未訳" when it is untranslated, else empty.
QString untranslatedMark(const TRecordset &r);

// What entering the Japanese title selects: the part before " (", else all.
int descJSelectionLength(const QString &text);

// The reading of the master of the record at INDEX (empty when it has none in the catalogue).
QString masterKana(const Catalogue &c, int index);
// Every clone of family FAMILY gets KANA; returns how many.
int copyKanaToClones(Catalogue &c, int family, const QString &kana);
// Every clone of family FAMILY, then the master of the record at INDEX, get their English title back.
void resetFamilyTitles(Catalogue &c, int family, int index);

// The question before copying the reading.
QString kanaQuestion(const QString &kana);

} // namespace TitleEditing
