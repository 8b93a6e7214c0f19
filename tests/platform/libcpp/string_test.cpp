#include "libcpp/cpp_hash.h"
#include "libcpp/cpp_string.h"

#include <gtest/gtest.h>

namespace {

TEST(String, NumbersMustBeWholeTextsUnlessOnlyTheStartIsAskedFor)
{
    EXPECT_EQ(cppToNumber<double>("+1.5e3"), 1500.0);
    for (const char* text : {"", "1.5", "12 ", "+-1", "99999999999"})
        EXPECT_FALSE(cppToNumber<int>(text)) << text;
    EXPECT_EQ(cppLeadingNumber<double>(" -2.5u"), -2.5);
    EXPECT_EQ(cppLeadingNumber<int>("u2"), 0);
}

TEST(String, FormatHasNoLengthLimit)
{
    for (const size_t length : {254, 255, 256, 100'000})
        EXPECT_EQ(cppFormat("%s%d", std::string(length, 'x').c_str(), 7), std::string(length, 'x') + "7");
}

TEST(String, HashNeverChangesBecauseCellsAreNamedByIt)
{
    EXPECT_EQ(cppXorHashString("L100W500"), 2180272901U);
}

} // namespace
