#include "Common/HideSubsets.h"

#include "Common/Vocabulary.h"

static int kindBits(const TRecordset &r, const MessFilter &mess)
{
    int bits = 0;
    if (r.isMechanical)
        bits |= 1;
    if (IsGambling(r.Source))
        bits |= 2;
    if (mess.isMess(r.Source))
        bits |= 4;
    return bits;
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
    for (int i = 0; i < n; ++i) {
        const int bits = kindBits(catalogue[i], mess);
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
