#pragma once

#include <memory>
#include <mutex>

// A value of a render made by the first of its tasks that asks, while the
// others that ask at the same time wait, and then only read by all. When
// making it throws, the next task to ask makes it.
template <class V>
class PreparedOnce {
public:
    template <class Make>
    V const& Get(Make const& make) {
        // Tasks ask once per block: a lock costs nothing beside their work.
        std::lock_guard lock(mutex);
        if (!value) value = std::make_unique<V const>(make());
        return *value;
    }

private:
    std::mutex mutex;
    std::unique_ptr<V const> value;
};
