#include "libcpp/cpp_alloc.h"

#include "libcpp/cpp_background.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory_resource>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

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

/// How much of a block the arena asks to be backed at a time. It is backed up to twice this ahead of the last
/// allocation, so that memory which is never used stays unbacked.
constexpr size_t prefaultStep = 64 * 1024;

/// Backs fresh storage with memory on a thread of its own, so that the page faults of a large block overlap
/// the work that fills it. The contents are left alone, so the owner may write to the block meanwhile;
/// storage that is freed before its turn comes is backed in vain, or not at all once it has gone back to the
/// system. The thread starts with the first arena: started while an arena fills the heap, the few bytes that
/// it takes there would keep freed room from being used again.
class Prefaulter {
public:
    static Prefaulter& instance()
    {
        static Prefaulter prefaulter;
        return prefaulter;
    }

    void add(std::byte* storage, size_t size)
    {
        static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        // From the page that holds the first byte, which is mapped since the storage is, to the page that
        // holds the last, which the next request of the same block begins with. Rounding the start up instead
        // would leave the page between two requests to the owner's own fault, once a step.
        const uintptr_t begin = reinterpret_cast<uintptr_t>(storage) & ~(page - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(storage) + size) & ~(page - 1);
        // A request that is not taken leaves the owner to take those faults itself. The task holds no more
        // than a task can hold without storage of its own.
        if (end > begin && s_works)
            m_thread.post([begin, end] { back(begin, end); });
    }

private:
    static void back(uintptr_t begin, uintptr_t end)
    {
        // A system that does not know the request costs nothing but the faults.
        if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
            s_works = false;
    }

    inline static std::atomic<bool> s_works = true;
    cppBackgroundThread& m_thread = cppBackgroundThread::start();
};

} // namespace

void* cppOAAllocate(size_t size, size_t alignment)
{
    return pools().allocate(blockSize(size, alignment), alignment);
}

void cppOAFree(void* storage, size_t size, size_t alignment) noexcept
{
    pools().deallocate(storage, blockSize(size, alignment), alignment);
}

cppArena::cppArena()
{
    // The thread starts before the arena's owner fills the heap.
    Prefaulter::instance();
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
    // The mark of a small block lies at its end, which no allocation passes.
    m_prefaulted = m_next;
    m_prefaultMark = m_next + size;
    if (size >= 2 * prefaultStep) {
        m_prefaultMark = m_next;
        prefaultAhead();
    }
}

void cppArena::prefaultAhead()
{
    std::byte* const end = m_next + m_left;
    // An allocation larger than a step may have passed what was asked for.
    m_prefaulted = std::max(m_prefaulted, m_next);
    const size_t step = std::min<size_t>(prefaultStep, end - m_prefaulted);
    if (step == 0) {
        m_prefaultMark = end;
        return;
    }
    Prefaulter::instance().add(m_prefaulted, step);
    m_prefaulted += step;
    m_prefaultMark = std::max(m_prefaultMark, m_prefaulted - prefaultStep);
}
