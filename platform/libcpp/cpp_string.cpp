/*
 * Changes, cuts, compares and formats text without regard to the locale that the host has set. The
 * string forms of the case functions and the comparisons go through the one-character functions of
 * the header, so they agree on what a letter is. cppPrintable walks its input by the lengths that
 * printableLength gives, and cppFormat passes its arguments on to cppFormatList, which prints
 * inside a CLocaleScope. cppTrim and cppSplit return views, so the caller must keep the text
 * alive.
 */
#include "libcpp/cpp_string.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>

namespace {

/// Puts the calling thread into the C locale for as long as it lives.
class CLocaleScope {
public:
    // uselocale switches the calling thread alone and returns what was set before, so other
    // threads are not disturbed and scopes can nest.
    CLocaleScope() : m_previous(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t cLocale()
    {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
        return locale;
    }

    locale_t m_previous;
};

} // namespace

std::string cppToUpper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = cppToUpper(c);
    return result;
}

std::string cppToLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = cppToLower(c);
    return result;
}

namespace {

/// The length of the printable UTF-8 character that `text` begins with, or 0.
size_t printableLength(std::string_view text)
{
    // Reading past the end gives 0, which no range below admits, so a character that is cut short
    // counts as unprintable.
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0U; };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    // The range that the second byte must fall in excludes overlong forms, surrogates, code points beyond
    // U+10FFFF and, after 0xc2, the control characters U+0080 to U+009F.
    const struct {
        unsigned first, last;
        size_t length;
        unsigned secondLow, secondHigh;
    } forms[] = {
        {0xc2, 0xc2, 2, 0xa0, 0xbf}, {0xc3, 0xdf, 2, 0x80, 0xbf}, {0xe0, 0xe0, 3, 0xa0, 0xbf},
        {0xe1, 0xec, 3, 0x80, 0xbf}, {0xed, 0xed, 3, 0x80, 0x9f}, {0xee, 0xef, 3, 0x80, 0xbf},
        {0xf0, 0xf0, 4, 0x90, 0xbf}, {0xf1, 0xf3, 4, 0x80, 0xbf}, {0xf4, 0xf4, 4, 0x80, 0x8f},
    };
    // For e2 82 ac the row e1 to ec applies: 82 and ac both lie in 80 to bf, so the length is 3. A
    // stray 85 finds no row and gives 0.
    for (const auto& form : forms) {
        if (lead < form.first || lead > form.last)
            continue;
        if (byte(1) < form.secondLow || byte(1) > form.secondHigh)
            return 0;
        for (size_t i = 2; i < form.length; ++i) {
            if (byte(i) < 0x80 || byte(i) > 0xbf)
                return 0;
        }
        return form.length;
    }
    return 0;
}

} // namespace

std::string cppPrintable(std::string_view text, std::string_view keep)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const size_t length = keep.find(text[0]) != std::string_view::npos ? 1 : printableLength(text);
        if (length > 0) {
            shown += text.substr(0, length);
        } else {
            constexpr std::string_view digits = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(text[0]);
            shown += {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
        }
        // A rejected byte is skipped alone and the next one is judged afresh, so c2 85 becomes
        // \xc2\x85.
        text.remove_prefix(std::max<size_t>(length, 1));
    }
    return shown;
}

bool cppIsEqualNoCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return cppToLower(x) == cppToLower(y); });
}

bool cppStartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // For a text shorter than the prefix, substr gives the whole text; the lengths then differ and
    // the answer is false.
    return cppIsEqualNoCase(text.substr(0, prefix.size()), prefix);
}

std::string_view cppTrim(std::string_view text)
{
    while (!text.empty() && cppIsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && cppIsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> cppSplit(std::string_view text, std::string_view separators)
{
    std::array<bool, 256> separates{};
    for (const unsigned char c : separators)
        separates[c] = true;

    std::vector<std::string_view> parts;
    size_t start = 0;
    // The end counts as a separator, so the last part needs no code of its own. With "a,,b" and
    // ",", parts end at 1 and 4; at 2 nothing lies between, so nothing is added.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !separates[static_cast<unsigned char>(text[i])])
            continue;
        if (i > start)
            parts.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return parts;
}

std::string cppFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = cppFormatList(format, arguments);
    va_end(arguments);
    return text;
}

std::string cppFormatList(const char* format, va_list arguments)
{
    const CLocaleScope locale;
    char buffer[256];
    va_list firstTry;
    // Printing uses up an argument list, and a long text needs a second pass, so the first works
    // on a copy.
    va_copy(firstTry, arguments);
    const size_t length = std::max(0, std::vsnprintf(buffer, sizeof buffer, format, firstTry));
    va_end(firstTry);
    // A length of 255 still fits with its terminator. A failed print counts as length 0 and gives
    // an empty string.
    if (length < sizeof buffer)
        return {buffer, length};

    std::string text(length, '\0');
    std::vsnprintf(text.data(), length + 1, format, arguments);
    return text;
}
