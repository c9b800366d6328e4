#pragma once
// Pictures drawn on a second thread ahead of the main thread's need for them
// (the first moments of a start, see CStartWarmUp). The main thread takes
// what is there and draws the rest itself, never waiting: whichever side
// comes to a picture first claims it, and the other leaves it.
#include <QImage>

#include <map>
#include <mutex>
#include <set>
#include <utility>

template <class Key>
class CDrawnAhead {
public:
    // On the main thread: the picture drawn ahead, or null; either way the
    // picture is the main thread's from now on.
    QImage Take(const Key& key)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_claimed.insert(key);
        const auto it = m_images.find(key);
        if (it == m_images.end())
            return {};
        QImage image = std::move(it->second);
        m_images.erase(it);
        return image;
    }

    // On the second thread: draws the picture with `draw` unless the main
    // thread has claimed it or it waits already, and leaves it for the main
    // thread. True when it was left.
    template <class Draw>
    bool Offer(const Key& key, Draw&& draw)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (m_claimed.count(key) != 0 || m_images.count(key) != 0)
                return false;
        }
        QImage image = std::forward<Draw>(draw)();
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_claimed.count(key) == 0 && m_images.emplace(key, std::move(image)).second;
    }

    // How many pictures wait to be taken.
    int Waiting()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return static_cast<int>(m_images.size());
    }

    void Clear()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_images.clear();
        m_claimed.clear();
    }

private:
    std::mutex m_lock;
    std::map<Key, QImage> m_images;
    std::set<Key> m_claimed;
};
