#include "libcpp/cpp_alloc.h"

#include <algorithm>
#include <memory_resource>

// Pools would hide use after free and leaks from AddressSanitizer. GCC tells of it by a macro, clang by a
// feature.
#if defined(__SANITIZE_ADDRESS__)
#define CPP_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CPP_POOLS 0
#endif
#endif
#ifndef CPP_POOLS
#define CPP_POOLS 1
#endif

namespace {

std::pmr::memory_resource& pools()
{
#if CPP_POOLS
    // Never destroyed: static objects may free pooled storage while the process ends.
    static auto* const resource = new std::pmr::synchronized_pool_resource;
    return *resource;
#else
    return *std::pmr::new_delete_resource();
#endif
}

// A pool cuts its blocks at a stride of the size asked for, so a size that is no multiple of the alignment
// would leave every other block misaligned.
size_t blockSize(size_t size, size_t alignment)
{
    return (std::max(size, size_t(1)) + alignment - 1) & ~(alignment - 1);
}

} // namespace

void* cppOAAllocate(size_t size, size_t alignment)
{
    return pools().allocate(blockSize(size, alignment), alignment);
}

void cppOAFree(void* storage, size_t size, size_t alignment) noexcept
{
    pools().deallocate(storage, blockSize(size, alignment), alignment);
}

const char* cppArena::copy(std::string_view text)
{
    char* storage = static_cast<char*>(allocate(text.size() + 1));
    *std::copy(text.begin(), text.end(), storage) = '\0';
    return storage;
}

void cppArena::addBlock(size_t atLeast)
{
    // Blocks double from 256 bytes to 1 MiB, so that a library of tiny cells wastes as little as one huge
    // cell.
    const size_t size = std::max(atLeast, size_t(256) << std::min<size_t>(m_blocks.size(), 12));
    m_next = m_blocks.emplace_back(std::make_unique_for_overwrite<std::byte[]>(size)).get();
    m_left = size;
}
