#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

/// Storage of `size` bytes from a pool, aligned to `alignment`, a power of two.
void* cppOAAllocate(size_t size, size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__);

/// Returns storage that `cppOAAllocate` gave for the same size and alignment to its pool.
void cppOAFree(void* storage, size_t size, size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__) noexcept;

/// A base for small objects that are made and freed one by one: they come from pools by size, each aligned
/// as its type needs.
class cppObjectAlloc {
public:
    static void* operator new(size_t size) { return cppOAAllocate(size); }
    static void* operator new(size_t size, std::align_val_t alignment)
    {
        return cppOAAllocate(size, static_cast<size_t>(alignment));
    }
    static void operator delete(void* storage, size_t size) noexcept { cppOAFree(storage, size); }
    static void operator delete(void* storage, size_t size, std::align_val_t alignment) noexcept
    {
        cppOAFree(storage, size, static_cast<size_t>(alignment));
    }
};

/// Storage for many objects that die together. An allocation is a pointer bump and carries no header; no
/// destructor is run. The system backs a large block with memory a little ahead of its use, on a thread of
/// its own, so that its page faults overlap the work of filling it.
class cppArena {
public:
    cppArena();

    /// `size` bytes, aligned for pointers and doubles.
    void* allocate(size_t size)
    {
        size = (size + alignment - 1) & ~(alignment - 1);
        if (size > m_left)
            addBlock(size);
        std::byte* storage = m_next;
        m_next += size;
        m_left -= size;
        if (m_next > m_prefaultMark)
            prefaultAhead();
        return storage;
    }

    /// A zero-terminated copy of `text`.
    const char* copy(std::string_view text);

private:
    static constexpr size_t alignment = 8;

    void addBlock(size_t atLeast);
    void prefaultAhead();

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    size_t m_left = 0;
    /// The end of what has been asked to be backed in the current block, and where to ask for more.
    std::byte* m_prefaulted = nullptr;
    std::byte* m_prefaultMark = nullptr;
};
