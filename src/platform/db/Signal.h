#pragma once
// An event with any number of listeners, called in the order they connected.
// A listener may connect or disconnect others while the event runs: one
// connected meanwhile is first called by the next event, and one disconnected
// meanwhile is not called again, not even later in the same event (its
// object may be gone).
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace meridox::db {

template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    // Returns a key for disconnect().
    int connect(Listener f)
    {
        m_listeners.push_back(std::make_shared<Entry>(Entry{++m_lastKey, std::move(f), true}));
        return m_lastKey;
    }
    void disconnect(int key)
    {
        std::erase_if(m_listeners, [key](const auto& l) {
            if (l->key != key)
                return false;
            l->alive = false;
            return true;
        });
    }
    bool isEmpty() const { return m_listeners.empty(); }

    void operator()(Args... args) const
    {
        if (m_listeners.empty())
            return;
        const auto listeners = m_listeners;
        for (const auto& l : listeners)
            if (l->alive)
                l->f(args...);
    }

private:
    struct Entry {
        int key;
        Listener f;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> m_listeners;
    int m_lastKey = 0;
};

} // namespace meridox::db
