#pragma once

#include <QString>

// The reading search's comparison form: hiragana and katakana, full-width
// and half-width forms, and letter case compare equal.
namespace KanaFold {

QString fold(const QString &text);

} // namespace KanaFold
