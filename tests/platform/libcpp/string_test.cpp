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

TEST(String, PrintableKeepsTextAndUtf8AndEscapesTheRest)
{
    using namespace std::string_literals;
    const struct {
        std::string text, shown;
    } cases[] = {
        {"VDD! a<3>/b_c-d.e \\", "VDD! a<3>/b_c-d.e \\"},
        {"\x06\x0e\x02\t\x7f\0x"s, "\\x06\\x0e\\x02\\x09\\x7f\\x00x"},
        // Two, three and four bytes, then the same cut short, a stray continuation and a lead without one.
        {"r\xc3\xa9s \xe2\x82\xac \xf0\x9f\x98\x80", "r\xc3\xa9s \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xe2\x82 \xf0\x9f\x98 \x80 \xc3", "\\xe2\\x82 \\xf0\\x9f\\x98 \\x80 \\xc3"},
        // Overlong forms, a surrogate, a code point past U+10FFFF and the control characters after U+007F.
        {"\xc0\xaf \xe0\x80\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xc2\x85",
         "\\xc0\\xaf \\xe0\\x80\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80 \\xc2\\x85"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cppPrintable(c.text), c.shown) << c.shown;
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
