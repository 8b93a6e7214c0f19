#pragma once

#include "libcdb/dbObj.h"
#include "libcpp/cpp_alloc.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace cdb {

/// The objects of one layer, each lying right behind the one before it, in chunks that never move. A walk
/// steps from an object over its bytes to the next, so a layer keeps no list of pointers to its objects, and
/// a walk over a large layer reads memory in order.
///
/// Chunks double from a few objects up to a size from which on they stay the same, so that a short layer
/// stays small and a long one ends in little unused room; an object larger than that has a chunk of its own.
/// They come from an arena and go with it.
class layerObjects {
    struct Chunk {
        std::byte* begin;
        /// The end of the objects in it, and of the chunk.
        std::byte* end;
        std::byte* limit;
    };

public:
    explicit layerObjects(cppArena& storage) : m_storage(storage) {}
    layerObjects(const layerObjects&) = delete;
    layerObjects& operator=(const layerObjects&) = delete;

    /// The bytes that an object of `bytes` takes, so that the next lies where pointers and doubles may.
    static constexpr size_t rounded(size_t bytes)
    {
        return (bytes + alignof(void*) - 1) & ~(alignof(void*) - 1);
    }

    /// The number of objects, deleted ones too.
    size_t size() const { return m_size; }

    /// Room for the next object, which takes `bytes`, a multiple of eight, as `recordBytes` will tell once it
    /// is made there. It must be made there before the next call or walk.
    void* allocate(size_t bytes)
    {
        if (m_chunks.empty() || size_t(m_chunks.back().limit - m_chunks.back().end) < bytes)
            addChunk(bytes);
        Chunk& last = m_chunks.back();
        std::byte* storage = last.end;
        last.end += bytes;
        if (m_size++ == 0)
            m_stride = bytes;
        else if (bytes != m_stride)
            m_stride = 0;
        return storage;
    }

    /// Where an object lies, as a number that grows in the order in which the objects were made.
    using Key = uint64_t;
    dbObj* at(Key key) const
    {
        return reinterpret_cast<dbObj*>(m_chunks[key >> offsetBits].begin + (key & offsetMask));
    }

    /// A place among the objects that stays valid as the layer grows: walked on, it reaches what is added
    /// behind it.
    class cursor {
    public:
        cursor() = default;
        explicit cursor(const layerObjects* objects) : m_objects(objects) {}

        /// The objects that it walks, or null.
        const layerObjects* walks() const { return m_objects; }

        bool atEnd() const
        {
            // A walk is mostly within a chunk.
            if (m_at && m_at != m_objects->m_chunks[m_chunk].end)
                return false;
            settle();
            return !m_at || m_at == m_objects->m_chunks[m_chunk].end;
        }
        dbObj* operator*() const { return reinterpret_cast<dbObj*>(m_at); }
        void advance()
        {
            const size_t stride = m_objects->m_stride;
            m_at += stride ? stride : recordBytes(*reinterpret_cast<const dbObj*>(m_at));
        }
        /// The key of the object here; the cursor must not be at the end.
        Key key() const
        {
            return Key(m_chunk) << offsetBits | Key(m_at - m_objects->m_chunks[m_chunk].begin);
        }

    private:
        /// Moves on from the end of a chunk to the next one, if there is one.
        void settle() const
        {
            if (!m_objects || m_objects->m_chunks.empty())
                return;
            if (!m_at)
                m_at = m_objects->m_chunks[0].begin;
            while (m_at == m_objects->m_chunks[m_chunk].end && m_chunk + 1 < m_objects->m_chunks.size())
                m_at = m_objects->m_chunks[++m_chunk].begin;
        }

        const layerObjects* m_objects = nullptr;
        mutable size_t m_chunk = 0;
        mutable std::byte* m_at = nullptr;
    };

    /// Every object in the order of creation, deleted ones too.
    class iterator {
    public:
        using value_type = dbObj*;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        explicit iterator(const layerObjects* objects) : m_cursor(objects) {}

        dbObj* operator*() const { return *m_cursor; }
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
    static constexpr int offsetBits = 40;
    static constexpr Key offsetMask = (Key(1) << offsetBits) - 1;
    /// The first chunk has room for a few small objects; each next one twice as much, up to `fullBytes`.
    static constexpr size_t firstBytes = 64;
    static constexpr size_t fullBytes = 64 * 1024;

    /// Growing is rare, and kept apart so that adding an object stays small enough to be inlined.
    [[gnu::noinline]] void addChunk(size_t atLeast);

    cppArena& m_storage;
    std::vector<Chunk> m_chunks;
    size_t m_size = 0;
    /// The bytes of every object while all take the same, as the objects of many layers do; otherwise 0.
    size_t m_stride = 0;
};

} // namespace cdb
