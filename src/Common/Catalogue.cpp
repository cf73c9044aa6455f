/*
 * Builds and uses a first-character index over the catalogue's records, so that a lookup by zip
 * name scans only the records whose name shares its initial. BuildZipIndex must run again whenever
 * the records change, since FindZip reads only the stored ranges.
 */
#include "Common/Catalogue.h"

#include "Common/TextFile.h"

int zipInitial(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'z')
        return 10 + (u - u'a');
    return -1;
}

void Catalogue::BuildZipIndex()
{
    const int n = size();
    m_zipIndex.fill(-1);
    // One pass gives the first record of each initial, as a scan per initial would.
    for (int i = 0; i < n; ++i) {
        const QString &zip = records[static_cast<size_t>(i)].ZipName;
        if (zip.isEmpty())
            continue;
        const int c = zipInitial(zip.at(0));
        if (c >= 0 && m_zipIndex[static_cast<size_t>(c)] < 0)
            m_zipIndex[static_cast<size_t>(c)] = i;
    }
    m_zipIndex[36] = n;
    // Filling from the end gives an initial with no records the start of the next one, so its
    // range is empty: with no 'z' records, entry 35 becomes entry 36, the count.
    for (int c = 35; c >= 0; --c) {
        if (m_zipIndex[static_cast<size_t>(c)] < 0)
            m_zipIndex[static_cast<size_t>(c)] = m_zipIndex[static_cast<size_t>(c) + 1];
    }
}

int Catalogue::FindZip(QStringView name) const
{
    const QStringView t = TextFile::trimmed(name);
    if (t.isEmpty())
        return -1;
    const int c = zipInitial(t.at(0).toLower());
    if (c < 0)
        return -1;
    const int from = m_zipIndex[static_cast<size_t>(c)];
    // The end is held to the record count.
    const int to = qMin(m_zipIndex[static_cast<size_t>(c) + 1], size());
    for (int i = from; i < to; ++i) {
        if (records[static_cast<size_t>(i)].ZipName == name)
            return i;
    }
    return -1;
}
