#include "libcdb/chunkedList.h"
#include "libcdb/liveRange.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <type_traits>
#include <vector>

namespace {

using namespace cdb;

TEST(ChunkedList, KeepsEveryEntryInPlaceAndAWalkAtTheEndReachesEachNewOne)
{
    // Far enough to pass from the chunks that double to those of the full size, and many of those.
    constexpr size_t count = 20'000;
    cppArena arena;
    chunkedList<size_t> list(arena);
    auto walk = list.begin();
    EXPECT_TRUE(walk == list.end());
    const size_t* first = nullptr;
    for (size_t value = 0; value < count; ++value) {
        list.push_back(value);
        ASSERT_FALSE(walk == list.end()) << value;
        ASSERT_EQ(*walk, value);
        ++walk;
        ASSERT_TRUE(walk == list.end()) << value;
        if (!first)
            first = &list[0];
    }
    EXPECT_EQ(&list[0], first);
    EXPECT_EQ(list.size(), count);

    size_t expected = 0;
    for (const size_t value : list)
        ASSERT_EQ(value, expected++);
    EXPECT_EQ(expected, count);
    for (size_t position = 0; position < count; ++position)
        ASSERT_EQ(list[position], position);
}

struct Item {
    int id;
    bool deleted = false;
    bool isDeleted() const { return deleted; }
};

/// What a walk meets and does on its way.
struct Scenario {
    const char* name;
    int count = 0;
    /// Deleted before the walk, and blanked out of the list (as a removal from a table does).
    std::set<int> deleted = {}, blanked = {};
    /// On meeting `growAt`, the walk adds `grown` items; on meeting `deleteAt`, it deletes the item after the
    /// next one.
    int growAt = -1, grown = 0, deleteAt = -1;
    /// Each time the walk finds its end, it adds an item, this many times.
    int lateAdditions = 0;
    /// On meeting `nestAt`, the walk walks the whole list and notes how many it met, as a negative number.
    int nestAt = -1;
};

template <class List>
std::vector<int> walked(const Scenario& scenario)
{
    std::deque<Item> items;
    cppArena arena;
    List list = [&] {
        if constexpr (std::is_constructible_v<List, cppArena&>)
            return List(arena);
        else
            return List();
    }();
    const auto add = [&] {
        items.push_back({int(items.size())});
        list.push_back(&items.back());
    };
    for (int i = 0; i < scenario.count; ++i)
        add();
    for (const int id : scenario.deleted)
        items[id].deleted = true;
    for (const int id : scenario.blanked)
        list[id] = nullptr;

    const liveRange<Item, Item, List> range(list);
    std::vector<int> met;
    int lateAdditions = scenario.lateAdditions;
    for (auto walk = range.begin();;) {
        if (walk == range.end()) {
            if (lateAdditions-- == 0)
                break;
            add();
            continue;
        }
        const Item& item = **walk;
        met.push_back(item.id);
        if (item.id == scenario.growAt) {
            for (int i = 0; i < scenario.grown; ++i)
                add();
        }
        if (item.id == scenario.deleteAt && size_t(item.id + 2) < items.size())
            items[item.id + 2].deleted = true;
        if (item.id == scenario.nestAt)
            met.push_back(-int(std::ranges::distance(range.begin(), range.end())));
        ++walk;
    }
    return met;
}

TEST(ChunkedList, WalksMeetWhatAWalkOverAMovingListMeets)
{
    const auto every = [](int from, int to, int step) {
        std::set<int> ids;
        for (int id = from; id < to; id += step)
            ids.insert(id);
        return ids;
    };
    const Scenario scenarios[] = {
        {.name = "empty", .count = 0},
        {.name = "empty, then added to", .count = 0, .lateAdditions = 3},
        {.name = "one chunk", .count = 4},
        {.name = "grows from the last entry of a chunk", .count = 12, .growAt = 11, .grown = 1},
        {.name = "grows by several chunks", .count = 16, .growAt = 15, .grown = 300},
        {.name = "grows from the middle", .count = 47, .growAt = 20, .grown = 40},
        {.name = "deleted across a border", .count = 60, .deleted = every(10, 50, 1)},
        {.name = "blanked across a border", .count = 60, .blanked = every(10, 50, 1)},
        {.name = "deleted and blanked at both ends", .count = 49, .deleted = {0, 48}, .blanked = {1, 47}},
        {.name = "deletes ahead", .count = 50, .deleted = every(0, 50, 7), .deleteAt = 14},
        {.name = "added to at its end across borders", .count = 10, .lateAdditions = 120},
        {.name = "nests", .count = 112, .deleted = {3}, .growAt = 111, .grown = 5, .nestAt = 40},
        {.name = "nests over what was added", .count = 20, .growAt = 2, .grown = 30, .nestAt = 40},
        // Chunks of 8-byte entries double from 4 to 256 entries, and from the 508th entry on they hold 512.
        {.name = "full chunks",
         .count = 2'000,
         .deleted = every(0, 2'000, 3),
         .blanked = every(480, 520, 1),
         .growAt = 1'019,
         .grown = 2},
    };
    for (const Scenario& scenario : scenarios)
        EXPECT_EQ(walked<chunkedList<Item*>>(scenario), walked<std::vector<Item*>>(scenario))
            << scenario.name;

    const Scenario small = {.name = "small",
                            .count = 4,
                            .deleted = {1},
                            .blanked = {2},
                            .growAt = 3,
                            .grown = 1,
                            .lateAdditions = 1,
                            .nestAt = 0};
    EXPECT_EQ(walked<chunkedList<Item*>>(small), (std::vector<int>{0, -2, 3, 4, 5}));
}

} // namespace
