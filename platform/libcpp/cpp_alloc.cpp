#include "libcpp/cpp_alloc.h"

#include <algorithm>
#include <memory_resource>

namespace {

std::pmr::memory_resource& pools()
{
#ifdef __SANITIZE_ADDRESS__
    // Pools would hide use after free and leaks from the sanitizer.
    return *std::pmr::new_delete_resource();
#else
    // Never destroyed: static objects may free pooled storage while the process ends.
    static auto* const resource = new std::pmr::synchronized_pool_resource;
    return *resource;
#endif
}

} // namespace

void* cppObjectAlloc::operator new(size_t size)
{
    return pools().allocate(size);
}

void cppOAFree(void* storage, size_t size) noexcept
{
    pools().deallocate(storage, size);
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
