#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

/// Returns storage of `size` bytes that came from `cppObjectAlloc::operator new` to its pool.
void cppOAFree(void* storage, size_t size) noexcept;

/// A base for small objects that are made and freed one by one: they come from pools by size.
class cppObjectAlloc {
public:
    static void* operator new(size_t size);
    static void operator delete(void* storage, size_t size) noexcept { cppOAFree(storage, size); }
};

/// Storage for many objects that die together. An allocation is a pointer bump and carries no header; no
/// destructor is run.
class cppArena {
public:
    /// `size` bytes, aligned for pointers and doubles.
    void* allocate(size_t size)
    {
        size = (size + alignment - 1) & ~(alignment - 1);
        if (size > m_left)
            addBlock(size);
        std::byte* storage = m_next;
        m_next += size;
        m_left -= size;
        return storage;
    }

    /// A zero-terminated copy of `text`.
    const char* copy(std::string_view text);

private:
    static constexpr size_t alignment = 8;

    void addBlock(size_t atLeast);

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    size_t m_left = 0;
};
