/*
 * Checks a hash table with text keys: refusal of duplicates, lookup among equal keys, growth,
 * iteration, visiting and clearing. Insert looks for an existing key, whereas Add does not, and
 * the second test relies on that to store one key twice.
 */
#include "libcpp/cpp_hashtableimpl.h"

#include <gtest/gtest.h>

namespace {

using Table = cppHashTable<const char*, int>;

TEST(HashTable, InsertRefusesADuplicateAndKeepsTheFirstValue)
{
    Table table;
    table.Insert("a", 1);
    table.Insert("A", 2);
    try {
        // The key lies at another address than the first "a", so the refusal shows that contents
        // are compared.
        table.Insert(std::string("a").c_str(), 3);
        FAIL();
    } catch (const cppException& exception) {
        EXPECT_STREQ(exception.what(), "Duplicate hash table entry!!Lookup(key)\n");
        EXPECT_EQ(exception.file(), "cpp_hashtableimpl");
    }
    EXPECT_EQ(table.Lookup("a")->value, 1);
    EXPECT_EQ(table.count(), 2U);
}

TEST(HashTable, OfTwoEqualKeysTheNewerIsFoundUntilTheTableGrows)
{
    Table table;
    table.Add("k", 1);
    table.Add("k", 2);
    table.Resize(table.bucketCount());
    EXPECT_EQ(table.Lookup("k")->value, 2);
    EXPECT_EQ(table.resizeCount(), 1U);
    table.Resize(100);
    // Growing turns the order of equal keys round, so the older value is found again.
    EXPECT_EQ(table.Lookup("k")->value, 1);
}

TEST(HashTable, GrowsWalksAndClears)
{
    cppArena keys;
    Table table;
    for (int i = 0; i < 1000; ++i)
        table.Insert(keys.copy(std::to_string(i)), i);
    const uint32_t buckets = table.bucketCount();
    EXPECT_GT(buckets, 400U);

    int sum = 0;
    for (const Table::Node& node : table)
        sum += table.Lookup(node.key)->value;
    EXPECT_EQ(sum, 999 * 1000 / 2);

    struct : Table::HashVisitor {
        int visits = 0;
        // Returning false ends the walk, here at the third visit.
        bool visit(const char*, int&) override { return ++visits < 3; }
    } visitor;
    table.Walk(visitor);
    EXPECT_EQ(visitor.visits, 3);

    table.Clear();
    EXPECT_EQ(table.Lookup("7"), nullptr);
    EXPECT_EQ(table.bucketCount(), buckets);
}

} // namespace
