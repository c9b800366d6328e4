#pragma once
// The pictures made last under a key, most recent at the back: a picture
// asked for again is handed out shared (a copy is made only by whoever
// draws on it) instead of being drawn anew; the oldest goes when more than
// `Kept` are held.
//
// User-interface thread only.
#include <QImage>

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename Key, std::size_t Kept>
class CRecentImages {
public:
    // The picture kept under `key`, else the one `make()` draws, kept.
    template <typename Make>
    QImage Get(const Key& key, Make make)
    {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.key == key; });
        if (it != m_entries.end()) {
            std::rotate(it, it + 1, m_entries.end());
            return m_entries.back().image;
        }
        if (m_entries.size() == Kept)
            m_entries.erase(m_entries.begin());
        m_entries.push_back({key, make()});
        return m_entries.back().image;
    }

private:
    struct Entry {
        Key key;
        QImage image;
    };
    std::vector<Entry> m_entries;
};
