#pragma once

#include "Common/Settings.h"

#include <QFont>

// A stored font as a QFont and back; the character set is reset to the default one.
inline QFont toQFont(const FontValue &f)
{
    QFont font(f.face);
    font.setPointSize(f.size > 0 ? f.size : 9);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

inline FontValue toFontValue(const QFont &font, const FontValue &base)
{
    FontValue f = base;
    f.charset = 1;
    f.face = font.family();
    f.size = font.pointSize() > 0 ? font.pointSize() : base.size;
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
    return f;
}
