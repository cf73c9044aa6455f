// The message catalogues lst.mmo and readings.mmo. The input is both pools,
// cut at the first "\n--\n" (without one, both files hold the whole input).
#include "FuzzSupport.h"

#include "Common/TitleList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    static const Catalogue base = Fuzz::catalogue();
    const QByteArray in = Fuzz::bytes(data, size);
    const qsizetype cut = in.indexOf("\n--\n");
    const QByteArray lst = cut < 0 ? in : in.left(cut);
    const QByteArray readings = cut < 0 ? in : in.mid(cut + 4);
    TitleList::mmoStrings(in);
    Fuzz::put(QStringLiteral("lang/ja_JP/lst.mmo"), lst);
    Fuzz::put(QStringLiteral("lang/ja_JP/readings.mmo"), readings);
    Catalogue c = base;
    TitleList::ReadLang(c, QDir(Fuzz::scratch()).filePath(QStringLiteral("lang")));
    return 0;
}
