#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <vector>

// Matches a sequence of keys against a list with a cursor that only moves
// forward: each take() gives the first position at or after the cursor whose
// key equals the one asked for, and moves the cursor just past it. A miss
// leaves the cursor where it was. The positions of each key are looked up by
// hash, so a miss costs no scan of the rest of the list.
class ForwardCursorMatch {
public:
    template <typename KeyAt>
    ForwardCursorMatch(int count, KeyAt keyAt)
    {
        m_positions.reserve(count);
        for (int i = 0; i < count; ++i)
            m_positions[keyAt(i)].push_back(i);
    }

    int take(const QString &key)
    {
        return take(key, [](int) { return true; });
    }

    // As take(), skipping positions the predicate refuses.
    template <typename Pred>
    int take(const QString &key, Pred accept)
    {
        const auto it = m_positions.constFind(key);
        if (it == m_positions.constEnd())
            return -1;
        const std::vector<int> &pos = it.value();
        for (auto p = std::lower_bound(pos.begin(), pos.end(), m_cursor); p != pos.end(); ++p) {
            if (accept(*p)) {
                m_cursor = *p + 1;
                return *p;
            }
        }
        return -1;
    }

private:
    QHash<QString, std::vector<int>> m_positions;
    int m_cursor = 0;
};
