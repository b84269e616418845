#pragma once
// An event with any number of listeners, called in the order they connected.
// A listener may connect or disconnect others while the event runs; those
// changes take effect at the next call.
#include <functional>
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
        m_listeners.push_back({++m_lastKey, std::move(f)});
        return m_lastKey;
    }
    void disconnect(int key)
    {
        std::erase_if(m_listeners, [key](const auto& l) { return l.first == key; });
    }
    bool isEmpty() const { return m_listeners.empty(); }

    void operator()(Args... args) const
    {
        if (m_listeners.empty())
            return;
        const auto listeners = m_listeners;
        for (const auto& l : listeners)
            l.second(args...);
    }

private:
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_lastKey = 0;
};

} // namespace meridox::db
