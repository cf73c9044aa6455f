/*
 * Stores each text under its case-folded form, so insert and insertAll keep only the first
 * spelling of every case variant. sorted() lists the kept spellings in the order of userCollator.
 */
#include "Common/TextSet.h"

#include <QCollator>

#include <algorithm>

void TextSet::insert(const QString &text)
{
    const QString folded = text.toCaseFolded();
    if (!m_items.contains(folded))
        m_items.insert(folded, text);
}

void TextSet::insertAll(const TextSet &other)
{
    for (auto it = other.m_items.begin(); it != other.m_items.end(); ++it) {
        if (!m_items.contains(it.key()))
            m_items.insert(it.key(), it.value());
    }
}

QStringList TextSet::sorted() const
{
    QStringList out(m_items.begin(), m_items.end());
    QCollator collator = userCollator();
    std::sort(out.begin(), out.end(), [&](const QString &a, const QString &b) {
        const int c = collator.compare(a, b);
        // When the collator calls two different spellings equal, plain code-unit order decides, so
        // the order is the same on every run.
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

QCollator userCollator()
{
    QLocale locale;
    // The C locale is replaced by Japanese (Japan).
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Japanese, QLocale::Japan);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}
