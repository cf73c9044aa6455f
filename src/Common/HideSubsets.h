#pragma once

#include "Common/Catalogue.h"

#include <array>
#include <vector>

class MessFilter;

// The catalogue minus mechanical, gambling and MESS machines, in every
// combination, precomputed so that hiding costs nothing per list rebuild.
class HideSubsets {
public:
    void BuildHideSubsets(const Catalogue &catalogue, const MessFilter &mess);
    void clear();

    // Catalogue positions of the base set for these hide flags, in catalogue order.
    const std::vector<int> &base(bool hideMechanical, bool hideGambling, bool hideMess) const;

    // Whether a record is excluded by the set hide flags.
    static bool excluded(const TRecordset &r, const MessFilter &mess, bool hideMechanical, bool hideGambling,
                         bool hideMess);

private:
    // Bit 0 mechanical, bit 1 gambling, bit 2 MESS: the record is kept when it has none of the set bits.
    std::array<std::vector<int>, 8> m_sets;
};
