#include "libcpp/cpp_alloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

template <size_t Size, size_t Alignment>
struct alignas(Alignment) Pooled : cppObjectAlloc {
    std::byte bytes[Size];
};

/// Whether each of many objects of the type, made one after another, lies on its type's alignment.
template <class T>
bool allAligned()
{
    std::vector<std::unique_ptr<T>> objects;
    for (int i = 0; i < 100; ++i)
        objects.push_back(std::make_unique<T>());
    for (const auto& object : objects) {
        if (reinterpret_cast<uintptr_t>(object.get()) % alignof(T) != 0)
            return false;
    }
    return true;
}

TEST(ObjectAlloc, EveryObjectHasTheAlignmentOfItsType)
{
    // A size that is no multiple of 16, such as 24, is where a pool would lose the alignment.
    const struct {
        bool aligned;
        const char* type;
    } cases[] = {
        {allAligned<Pooled<1, 1>>(), "1 byte"},
        {allAligned<Pooled<8, 8>>(), "8 bytes"},
        {allAligned<Pooled<24, 8>>(), "24 bytes"},
        {allAligned<Pooled<24, 16>>(), "24 bytes at 16"},
        {allAligned<Pooled<40, 16>>(), "40 bytes at 16"},
        {allAligned<Pooled<24, 32>>(), "24 bytes at 32"},
        {allAligned<Pooled<200, 64>>(), "200 bytes at 64"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.aligned) << c.type;
}

} // namespace
