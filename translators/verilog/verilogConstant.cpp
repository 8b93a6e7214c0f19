/*
 * Turns the text of a Verilog number into a row of '0', '1' and 'x' characters. Parsing takes the
 * size and base off the front and hands the digits to one of two converters, which return an empty
 * string for a bad digit. An empty result makes parsing fail, so a parsed constant holds at least
 * one bit, and bit() relies on that.
 */
#include "translators/verilog/verilogConstant.h"

#include "libcpp/cpp_string.h"

#include <cstdint>

namespace io {
namespace {

constexpr std::string_view digitsByValue = "0123456789abcdef";

bool isUnknown(char digit)
{
    return digit == 'x' || digit == 'z' || digit == '?';
}

/// The bits of a binary, octal or hexadecimal number; none when a digit is wrong.
std::string bitsOfDigits(std::string_view digits, unsigned bitsPerDigit)
{
    std::string bits;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        const size_t value = digitsByValue.find(*digit);
        // For a wrong digit find() gives npos, which the shift leaves above zero. A digit too
        // large for the base fails as well: in octal, 8 >> 3 is 1.
        if (!isUnknown(*digit) && value >> bitsPerDigit != 0)
            return {};
        for (unsigned bit = 0; bit < bitsPerDigit; ++bit)
            bits += isUnknown(*digit) ? 'x' : digitsByValue[(value >> bit) & 1];
    }
    return bits;
}

/// The same for a decimal number of any length.
std::string bitsOfDecimal(std::string_view digits)
{
    if (digits.size() == 1 && isUnknown(digits.front()))
        return "x";
    std::vector<uint32_t> words;
    for (const char digit : digits) {
        if (!cppIsDigit(digit))
            return {};
        uint64_t carry = digit - '0';
        for (uint32_t& word : words) {
            // With the word at 429496729, the digit 6 gives 4294967296: the word becomes 0 and the
            // carry of 1 opens a second word.
            carry += uint64_t(word) * 10;
            word = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0 || words.empty())
            words.push_back(static_cast<uint32_t>(carry));
    }
    std::string bits;
    for (const uint32_t word : words) {
        for (unsigned bit = 0; bit < 32; ++bit)
            bits += digitsByValue[(word >> bit) & 1];
    }
    return bits;
}

} // namespace

std::optional<VerilogConstant> VerilogConstant::parse(std::string_view text)
{
    std::string plain = cppToLower(text);
    std::erase(plain, '_');
    std::string_view digits = plain;

    VerilogConstant constant;
    char base = 'd';
    if (digits.find('\'') != std::string_view::npos) {
        constant.width = cppTakeNumber<int>(digits);
        const size_t baseAt = digits.starts_with("'s") ? 2 : 1;
        if (!digits.starts_with('\'') || digits.size() <= baseAt || constant.width == 0)
            return std::nullopt;
        base = digits[baseAt];
        digits.remove_prefix(baseAt + 1);
    }
    if (base == 'd')
        constant.bits = bitsOfDecimal(digits);
    else if (base == 'b' || base == 'o' || base == 'h')
        constant.bits = bitsOfDigits(digits, base == 'b' ? 1 : base == 'o' ? 3 : 4);
    return constant.bits.empty() ? std::nullopt : std::optional(constant);
}

char VerilogConstant::bit(size_t position) const
{
    if (position < bits.size())
        return bits[position];
    // Beyond the written bits an x repeats itself: in `12'hx5`, bits 4 to 7 are written and bits 8
    // to 11 read as x too.
    return bits.back() == 'x' ? 'x' : '0';
}

} // namespace io
