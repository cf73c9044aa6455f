#pragma once

#include "Common/Catalogue.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Japanese title lists: "mame32j.lst"/"mame32jp.lst", the message catalogues
// "lst.mmo"/"readings.mmo", and the exported lists.
namespace TitleList {

// Resets every record's titles, then applies PROGRAMDIR/mame32j.lst (or
// mame32jp.lst). False when neither exists. Read errors throw TextFile::ReadError.
bool ReadTitleList(Catalogue &catalogue, const QString &programDir);

enum class LangResult { Applied, Missing, LstError, ReadingsError };

// Applies LANGDIR/ja_JP/lst.mmo and readings.mmo. On any result but Applied no record changes.
LangResult ReadLang(Catalogue &catalogue, const QString &langDir);
// The message shown for LstError and ReadingsError (caption "エラー").
QString langErrorMessage(LangResult result);

// The string pool of a message catalogue; nullopt when no group starts one.
std::optional<std::vector<QString>> mmoStrings(const QByteArray &bytes);

// Lines of the two title-list forms and of the English list, in catalogue order.
QStringList titleListLines(const Catalogue &catalogue, bool utf8Form);
QStringList englishListLines(const Catalogue &catalogue);

// The writers; each replaces the file atomically and returns false when it could not be written.
bool WriteTitleListAnsi(const Catalogue &catalogue, const QString &path);
bool WriteTitleListUtf8(const Catalogue &catalogue, const QString &path);
bool WriteEnglishList(const Catalogue &catalogue, const QString &path);

} // namespace TitleList
