#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <utility>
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
    ForwardCursorMatch(int count, KeyAt keyAt) : m_count(count), m_keyAt(std::move(keyAt))
    {
    }

    int take(const Key &key)
    {
        return take(key, [](int) { return true; });
    }

    // As take(), skipping positions the predicate refuses.
    template <typename Pred>
    int take(const Key &key, Pred accept)
    {
        // Lists in the same order as the keys asked for (a file saved from the
        // same catalogue) match at the cursor, and never need the hash.
        if (m_cursor < m_count && m_keyAt(m_cursor) == key && accept(m_cursor))
            return m_cursor++;
        if (!m_indexed)
            index();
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
    void index()
    {
        m_indexed = true;
        m_next.assign(static_cast<size_t>(m_count), -1);
        m_head.reserve(m_count);
        // Walking backwards links each key's positions in ascending order.
        for (int i = m_count - 1; i >= 0; --i) {
            const Key key = m_keyAt(i);
            const auto it = m_head.find(key);
            if (it == m_head.end()) {
                m_head.insert(key, i);
            } else {
                m_next[static_cast<size_t>(i)] = it.value();
                it.value() = i;
            }
        }
    }

    int m_count;
    std::function<Key(int)> m_keyAt;
    bool m_indexed = false;
    QHash<Key, int> m_head;
    std::vector<int> m_next;
    int m_cursor = 0;
};
