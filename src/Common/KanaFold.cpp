#include "Common/KanaFold.h"

namespace KanaFold {

QString fold(const QString &text)
{
    // Compatibility composition turns full-width ASCII into ASCII and
    // half-width katakana (with its sound marks) into full-width katakana.
    QString s = text.normalized(QString::NormalizationForm_KC);
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        // Hiragana ぁ..ゖ and the iteration marks ゝゞ to their katakana.
        if ((u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E)
            c = QChar(char16_t(u + 0x60));
    }
    return s.toLower();
}

} // namespace KanaFold
