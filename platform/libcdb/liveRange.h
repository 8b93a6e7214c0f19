#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

namespace cdb {

/// A place in a list whose entries may move as it grows, and so is kept by its position.
template <class Entries>
class positionCursor {
public:
    positionCursor() = default;
    explicit positionCursor(const Entries* entries) : m_entries(entries) {}

    bool atEnd() const { return !m_entries || m_position >= m_entries->size(); }
    auto operator*() const { return (*m_entries)[m_position]; }
    bool hasAhead(size_t distance) const { return m_position + distance < m_entries->size(); }
    auto ahead(size_t distance) const { return (*m_entries)[m_position + distance]; }
    void advance() { ++m_position; }

private:
    const Entries* m_entries = nullptr;
    size_t m_position = 0;
};

/// How a walk keeps its place in `Entries`: by the list's own cursor where it has one.
template <class Entries>
struct cursorOf {
    using type = positionCursor<Entries>;
};
template <class Entries>
requires requires
{
    typename Entries::cursor;
}
struct cursorOf<Entries> {
    using type = typename Entries::cursor;
};

/// A walk over database objects in the order of their creation. It skips deleted objects, survives deletion
/// and creation (it reaches what is added on the way), and walks may nest.
///
/// The objects are held as `Stored` in `Entries` and handed out as `T`.
template <class T, class Stored = T, class Entries = std::vector<Stored*>>
class liveRange {
public:
    class iterator {
    public:
        using value_type = T*;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        explicit iterator(const Entries* entries) : m_cursor(entries) { skipDeleted(); }

        T* operator*() const { return static_cast<T*>(*m_cursor); }
        bool operator==(std::default_sentinel_t) const { return m_cursor.atEnd(); }
        void operator++(int) { ++*this; }
        iterator& operator++()
        {
            m_cursor.advance();
            // Objects that a list points to may lie apart in memory. Asking for one a few steps ahead, with
            // what follows it, keeps a walk over a long list from waiting for memory at every object. Objects
            // that lie in order need no help.
            if constexpr (requires { m_cursor.hasAhead(lookAhead); }) {
                if (m_cursor.hasAhead(lookAhead)) {
                    if (const auto* ahead = reinterpret_cast<const char*>(m_cursor.ahead(lookAhead))) {
                        __builtin_prefetch(ahead);
                        __builtin_prefetch(ahead + cacheLine);
                    }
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
            while (!m_cursor.atEnd() && !isLive(*m_cursor))
                m_cursor.advance();
        }

        static constexpr size_t lookAhead = 16;
        static constexpr size_t cacheLine = 64;

        typename cursorOf<Entries>::type m_cursor;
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
