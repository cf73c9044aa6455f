/*
 * Precomputes, for each of the eight combinations of the three hide flags, the catalogue positions
 * that survive it, so base() is a single lookup. excluded() applies the same test to one record
 * that comes from outside those lists. A record's kind is a 3-bit mask: 1 mechanical, 2 gambling,
 * 4 MESS source.
 */
#include "Common/HideSubsets.h"

#include "Common/Vocabulary.h"

#include <QHash>

static int sourceBits(const QString &source, const MessFilter &mess)
{
    return (IsGambling(source) ? 2 : 0) | (mess.isMess(source) ? 4 : 0);
}

static int kindBits(const TRecordset &r, const MessFilter &mess)
{
    return (r.isMechanical ? 1 : 0) | sourceBits(r.Source, mess);
}

void HideSubsets::clear()
{
    for (auto &s : m_sets)
        s.clear();
}

void HideSubsets::BuildHideSubsets(const Catalogue &catalogue, const MessFilter &mess)
{
    clear();
    const int n = catalogue.size();
    for (auto &s : m_sets)
        s.reserve(static_cast<size_t>(n));
    // A driver source is shared by many records, and a loaded catalogue
    // holds one copy of each: its answers are asked once per copy.
    QHash<const QChar *, int> bitsOfSource;
    for (int i = 0; i < n; ++i) {
        const TRecordset &r = catalogue[i];
        // The cache is keyed by the text's data pointer, so only records sharing one string buffer
        // share an answer; equal texts in separate buffers are simply asked again.
        auto it = bitsOfSource.constFind(r.Source.constData());
        if (it == bitsOfSource.constEnd())
            it = bitsOfSource.insert(r.Source.constData(), sourceBits(r.Source, mess));
        const int bits = (r.isMechanical ? 1 : 0) | it.value();
        // A record goes into set mask when it shares no bit with it: a gambling record (2) lands
        // in sets 0, 1, 4 and 5.
        for (int mask = 0; mask < 8; ++mask) {
            if ((bits & mask) == 0)
                m_sets[static_cast<size_t>(mask)].push_back(i);
        }
    }
}

const std::vector<int> &HideSubsets::base(bool hideMechanical, bool hideGambling, bool hideMess) const
{
    const int mask = (hideMechanical ? 1 : 0) | (hideGambling ? 2 : 0) | (hideMess ? 4 : 0);
    return m_sets[static_cast<size_t>(mask)];
}

bool HideSubsets::excluded(const TRecordset &r, const MessFilter &mess, bool hideMechanical, bool hideGambling,
                           bool hideMess)
{
    const int mask = (hideMechanical ? 1 : 0) | (hideGambling ? 2 : 0) | (hideMess ? 4 : 0);
    return (kindBits(r, mess) & mask) != 0;
}
