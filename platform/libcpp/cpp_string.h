// Text functions. None of them depends on the locale that the host has set.
#pragma once

#include <charconv>
#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Lets the compiler check a printf format, which is argument `n` (counting `this`), against what follows it.
#define CPP_PRINTF(n) __attribute__((format(printf, n, (n) + 1)))

/// The ASCII white-space characters.
inline constexpr std::string_view cppWhiteSpace = " \t\n\v\f\r";

constexpr bool cppIsSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool cppIsDigit(int c)
{
    return c >= '0' && c <= '9';
}
constexpr bool cppIsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr char cppToUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char cppToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// A copy with the ASCII letters in upper or lower case.
[[nodiscard]] std::string cppToUpper(std::string_view text);
[[nodiscard]] std::string cppToLower(std::string_view text);

/// `text` as a terminal may show it: each control character, and each byte that is not part of a UTF-8
/// character, becomes \\x and two hexadecimal digits. The ASCII characters of `keep`, such as line ends,
/// stay as they are.
[[nodiscard]] std::string cppPrintable(std::string_view text, std::string_view keep = {});

/// Compares byte by byte.
inline bool cppIsEqual(std::string_view a, std::string_view b)
{
    return a == b;
}

/// Compares without regard to the case of ASCII letters.
bool cppIsEqualNoCase(std::string_view a, std::string_view b);
bool cppStartsWithNoCase(std::string_view text, std::string_view prefix);

/// `text` without white space at either end.
std::string_view cppTrim(std::string_view text);

/// The non-empty parts of `text` between any of the `separators`. They point into `text`.
std::vector<std::string_view> cppSplit(std::string_view text, std::string_view separators = cppWhiteSpace);

/// printf into a string of any length.
std::string cppFormat(const char* format, ...) CPP_PRINTF(1);
std::string cppFormatList(const char* format, va_list arguments);

/// Reads the decimal number at the start of `text` and removes it; nothing when none stands there or it does
/// not fit `Number`.
template <class Number>
std::optional<Number> cppTakeNumber(std::string_view& text)
{
    const bool hasPlus = text.starts_with('+') && !text.starts_with("+-");
    Number value{};
    const auto [end, error] = std::from_chars(text.data() + hasPlus, text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    text.remove_prefix(end - text.data());
    return value;
}

/// The decimal number that is the whole of `text`. A floating-point one may be "inf" or "nan".
template <class Number>
std::optional<Number> cppToNumber(std::string_view text)
{
    const auto value = cppTakeNumber<Number>(text);
    return text.empty() ? value : std::nullopt;
}

/// The number that `text` begins with, after any white space, or 0: what atoi and atof give.
template <class Number>
Number cppLeadingNumber(std::string_view text)
{
    text = cppTrim(text);
    return cppTakeNumber<Number>(text).value_or(0);
}
