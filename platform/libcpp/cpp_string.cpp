#include "libcpp/cpp_string.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>

namespace {

/// Puts the calling thread into the C locale for as long as it lives.
class CLocaleScope {
public:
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

bool cppIsEqualNoCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return cppToLower(x) == cppToLower(y); });
}

bool cppStartsWithNoCase(std::string_view text, std::string_view prefix)
{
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
    va_copy(firstTry, arguments);
    const size_t length = std::max(0, std::vsnprintf(buffer, sizeof buffer, format, firstTry));
    va_end(firstTry);
    if (length < sizeof buffer)
        return {buffer, length};

    std::string text(length, '\0');
    std::vsnprintf(text.data(), length + 1, format, arguments);
    return text;
}
