#pragma once

#include "libcpp/cpp_alloc.h"

#include <bit>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace cdb {

/// A list that grows at its end in chunks and never moves what it holds, so that growing it neither copies
/// the entries nor holds them twice for a moment. Chunks double from a few entries, so that a short list
/// stays small, up to a size from which on they stay the same, so that a long list ends in little unused
/// room. An entry is found by its position in a few steps.
///
/// Full chunks come from an arena, which backs them with memory ahead of their use, and go with it. The few
/// small ones come from the heap: in a small arena's blocks, which double too, they would leave more unused.
template <class T>
class chunkedList {
    static_assert(std::is_trivially_destructible_v<T>, "an arena runs no destructors");
    static_assert(alignof(T) <= alignof(double), "an arena aligns for pointers and doubles");

public:
    explicit chunkedList(cppArena& storage) : m_storage(storage) { addChunk(); }
    ~chunkedList()
    {
        for (size_t chunk = 0; chunk < m_chunks.size() && chunk < doublings; ++chunk)
            delete[] m_chunks[chunk];
    }
    chunkedList(const chunkedList&) = delete;
    chunkedList& operator=(const chunkedList&) = delete;

    /// The number of entries.
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    T& operator[](size_t position) { return *locate(position); }
    const T& operator[](size_t position) const { return *locate(position); }

    void push_back(T value)
    {
        *m_next++ = std::move(value);
        ++m_size;
        if (m_next == m_chunkEnd)
            addChunk();
    }

    /// A place in the list that stays valid as the list grows: walked on, it reaches what is added behind it.
    class cursor {
    public:
        cursor() = default;
        explicit cursor(const chunkedList* list) : m_list(list) { settle(); }

        bool atEnd() const { return !m_list || m_position >= m_list->size(); }
        const T& operator*() const { return *m_at; }
        /// Whether there is an entry `distance` places on, and that entry.
        bool hasAhead(size_t distance) const { return m_position + distance < m_list->size(); }
        const T& ahead(size_t distance) const
        {
            return distance < size_t(m_chunkEnd - m_at) ? m_at[distance] : (*m_list)[m_position + distance];
        }

        void advance()
        {
            ++m_position;
            if (++m_at == m_chunkEnd)
                settle();
        }

    private:
        /// Finds the place in its chunk, which is there even at the end of the list.
        void settle()
        {
            if (!m_list)
                return;
            const Place place = placeOf(m_position);
            m_at = &m_list->m_chunks[place.chunk][place.offset];
            m_chunkEnd = m_at - place.offset + capacityOf(place.chunk);
        }

        const chunkedList* m_list = nullptr;
        size_t m_position = 0;
        const T* m_at = nullptr;
        const T* m_chunkEnd = nullptr;
    };

    /// The entries in their order, as they are now.
    class iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        explicit iterator(const chunkedList* list) : m_cursor(list) {}

        const T& operator*() const { return *m_cursor; }
        bool operator==(std::default_sentinel_t) const { return m_cursor.atEnd(); }
        iterator& operator++()
        {
            m_cursor.advance();
            return *this;
        }
        void operator++(int) { ++*this; }

    private:
        cursor m_cursor;
    };

    iterator begin() const { return iterator(this); }
    std::default_sentinel_t end() const { return {}; }

private:
    /// The first chunk holds `firstCapacity` entries; each next one twice as many, up to `fullCapacity`. The
    /// arena backs all of a chunk at once, used or not, so a full one is a page.
    static constexpr size_t firstCapacity = 4;
    static constexpr size_t fullCapacity = std::bit_floor(size_t(4096) / sizeof(T));
    static constexpr int doublings = std::countr_zero(fullCapacity / firstCapacity);

    static size_t capacityOf(size_t chunk)
    {
        return chunk < doublings ? firstCapacity << chunk : fullCapacity;
    }

    struct Place {
        size_t chunk;
        size_t offset;
    };

    // Counted from `firstCapacity` on, the chunks that double begin at the powers of two, and the full ones
    // at the multiples of `fullCapacity`.
    static Place placeOf(size_t position)
    {
        const size_t shifted = position + firstCapacity;
        if (shifted < fullCapacity) {
            const int top = std::bit_width(shifted) - 1;
            return {size_t(top - std::countr_zero(firstCapacity)), shifted - (size_t(1) << top)};
        }
        return {shifted / fullCapacity - 1 + doublings, shifted % fullCapacity};
    }

    T* locate(size_t position) const
    {
        const Place place = placeOf(position);
        return &m_chunks[place.chunk][place.offset];
    }

    /// The chunk for the entry after the last one is always there, so that a cursor at the end has its place.
    /// Growing is rare, and kept apart so that adding an entry stays small enough to be inlined.
    [[gnu::noinline]] void addChunk()
    {
        const size_t capacity = capacityOf(m_chunks.size());
        m_next = m_chunks.emplace_back(m_chunks.size() < doublings
                                           ? new T[capacity]
                                           : static_cast<T*>(m_storage.allocate(capacity * sizeof(T))));
        m_chunkEnd = m_next + capacity;
    }

    cppArena& m_storage;
    std::vector<T*> m_chunks;
    size_t m_size = 0;
    /// Where the next entry goes, and the end of the last chunk.
    T* m_next = nullptr;
    T* m_chunkEnd = nullptr;
};

} // namespace cdb
