#pragma once

#include <QHash>
#include <QString>

#include <vector>

// Matches a sequence of keys against a list with a cursor that only moves
// forward: each take() gives the first position at or after the cursor whose
// key equals the one asked for, and moves the cursor just past it. A miss
// leaves the cursor where it was. The positions of each key are found by
// hash, so a miss costs no scan of the rest of the list. Key is QString or,
// over text that outlives the matcher, QStringView.
template <typename Key = QString>
class ForwardCursorMatch {
public:
    template <typename KeyAt>
    ForwardCursorMatch(int count, KeyAt keyAt) : m_next(static_cast<size_t>(count), -1)
    {
        m_head.reserve(count);
        // Walking backwards links each key's positions in ascending order.
        for (int i = count - 1; i >= 0; --i) {
            const Key key = keyAt(i);
            const auto it = m_head.find(key);
            if (it == m_head.end()) {
                m_head.insert(key, i);
            } else {
                m_next[static_cast<size_t>(i)] = it.value();
                it.value() = i;
            }
        }
    }

    int take(const Key &key)
    {
        return take(key, [](int) { return true; });
    }

    // As take(), skipping positions the predicate refuses.
    template <typename Pred>
    int take(const Key &key, Pred accept)
    {
        const auto it = m_head.find(key);
        if (it == m_head.end())
            return -1;
        // Positions behind the cursor can never match again: drop them for good.
        int p = it.value();
        while (p >= 0 && p < m_cursor)
            p = m_next[static_cast<size_t>(p)];
        it.value() = p;
        for (; p >= 0; p = m_next[static_cast<size_t>(p)]) {
            if (accept(p)) {
                m_cursor = p + 1;
                return p;
            }
        }
        return -1;
    }

private:
    QHash<Key, int> m_head;
    std::vector<int> m_next;
    int m_cursor = 0;
};
