#pragma once

#include <iterator>
#include <vector>

namespace cdb {

/// A walk over database objects in the order of their creation. It skips deleted objects, survives deletion
/// and creation (it reaches what is added on the way), and walks may nest.
///
/// The objects are held as `Stored` and handed out as `T`.
template <class T, class Stored = T>
class liveRange {
public:
    using Entries = std::vector<Stored*>;

    class iterator {
    public:
        using value_type = T*;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        explicit iterator(const Entries* entries) : m_entries(entries) { skipDeleted(); }

        T* operator*() const { return static_cast<T*>((*m_entries)[m_index]); }
        bool operator==(std::default_sentinel_t) const { return !m_entries || m_index >= m_entries->size(); }
        void operator++(int) { ++*this; }
        iterator& operator++()
        {
            ++m_index;
            // Objects made one after the other on different layers lie apart in memory. Asking for one a few
            // steps ahead, with the points that follow it, keeps a walk over a large layer from waiting for
            // memory at every object.
            if (m_index + lookAhead < m_entries->size()) {
                if (const auto* ahead = reinterpret_cast<const char*>((*m_entries)[m_index + lookAhead])) {
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead + cacheLine);
                }
            }
            skipDeleted();
            return *this;
        }

    private:
        static bool isLive(const Stored* entry)
        {
            if constexpr (requires { entry->isDeleted(); })
                return entry && !entry->isDeleted();
            else
                return entry != nullptr;
        }

        void skipDeleted()
        {
            while (*this != std::default_sentinel && !isLive((*m_entries)[m_index]))
                ++m_index;
        }

        static constexpr size_t lookAhead = 16;
        static constexpr size_t cacheLine = 64;

        const Entries* m_entries = nullptr;
        size_t m_index = 0;
    };

    /// The empty range.
    liveRange() = default;
    explicit liveRange(const Entries& entries) : m_entries(&entries) {}

    iterator begin() const { return iterator(m_entries); }
    std::default_sentinel_t end() const { return {}; }

    bool empty() const { return begin() == end(); }
    /// The first object, or null.
    T* front() const { return empty() ? nullptr : *begin(); }

    /// The objects as they are now.
    std::vector<T*> snapshot() const
    {
        std::vector<T*> objects;
        for (T* object : *this)
            objects.push_back(object);
        return objects;
    }

private:
    const Entries* m_entries = nullptr;
};

} // namespace cdb
