// A list file of MAME's hash folder through both readers: where the plain
// reader reads it, its result must be expat's; parseList's always is.
#include "FuzzSupport.h"

#include "Unit2/HashSoftlists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    const QByteArray xml = Fuzz::bytes(data, size);
    QString whyExpat, whyList;
    const std::optional<HashSoftlists::Parsed> expat = HashSoftlists::parseListExpat(xml, QStringLiteral("t"), &whyExpat);
    const std::optional<HashSoftlists::Parsed> plain = HashSoftlists::parseListPlain(xml, QStringLiteral("t"));
    const std::optional<HashSoftlists::Parsed> list = HashSoftlists::parseList(xml, QStringLiteral("t"), &whyList);
    const auto same = [](const std::optional<HashSoftlists::Parsed> &a, const std::optional<HashSoftlists::Parsed> &b) {
        return a.has_value() == b.has_value() && (!a || (a->mameForm == b->mameForm && a->items == b->items));
    };
    if (plain && !same(plain, expat))
        abort();
    if (!same(list, expat) || whyList != whyExpat)
        abort();
    return 0;
}
