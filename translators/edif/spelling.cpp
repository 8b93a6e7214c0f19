/*
 * Turns database names, strings and numbers into EDIF text. A name space keeps one table, keyed by
 * lower-case word, of what is reserved or taken, and both legal and made-up words are checked
 * against it. Reservations protect a spelling only from words made up after them, so they must
 * come before the definitions.
 */
#include "translators/edif/spelling.h"

#include "libcpp/cpp_string.h"

#include <algorithm>
#include <utility>

namespace io::edif {
namespace {

constexpr size_t maxIdentifierLength = 255;

bool isWordCharacter(char c)
{
    return cppIsLetter(c) || cppIsDigit(c) || c == '_';
}

bool isIdentifier(std::string_view name)
{
    return !name.empty() && name.size() <= maxIdentifierLength && cppIsLetter(name[0]) &&
           std::ranges::all_of(name, isWordCharacter);
}

/// An identifier that resembles `name` and leaves room for a number. EDIF puts "&" before one that does not
/// begin with a letter.
std::string legalised(std::string_view name)
{
    // The cut to 240 characters leaves space for the "&" and for an underscore with a number,
    // within the limit of 255.
    constexpr size_t roomForNumber = 15;

    std::string word(name.empty() ? "_" : name.substr(0, maxIdentifierLength - roomForNumber));
    std::ranges::replace_if(word, std::not_fn(isWordCharacter), '_');
    return cppIsLetter(word[0]) ? word : '&' + word;
}

} // namespace

std::string Identifier::definition() const
{
    return word == name ? word : "(rename " + word + ' ' + quoted(name) + ')';
}

void NameSpace::reserve(std::string_view name)
{
    if (isIdentifier(name))
        m_uses.try_emplace(cppToLower(name));
}

Identifier NameSpace::define(std::string_view name)
{
    // A reserved word is in the table but not taken, so its own name can still claim it here,
    // while the loop below passes over it.
    if (isIdentifier(name) && !std::exchange(m_uses[cppToLower(name)].isTaken, true))
        return {name, std::string(name)};

    const std::string stem = legalised(name);
    std::string word = stem;
    // With "A" taken, "a" becomes "a_1"; the count stays with the stem, so a further "A" becomes
    // "A_2".
    while (!m_uses.try_emplace(cppToLower(word), Use{.isTaken = true}).second)
        word = stem + '_' + std::to_string(++m_uses[cppToLower(stem)].variants);
    return {name, word};
}

const Identifier& NameTable::operator[](std::string_view name)
{
    const auto [entry, isNew] = m_identifiers.try_emplace(name);
    if (isNew)
        entry->second = m_space.define(name);
    return entry->second;
}

std::string quoted(std::string_view text, std::string_view alsoEscaped)
{
    std::string result = "\"";
    for (const char c : text) {
        // A plain char may be negative above 127, which would spoil the escape's number. A quote
        // becomes %34%.
        const auto code = static_cast<unsigned char>(c);
        if (code < ' ' || code > '~' || c == '"' || c == '%' || alsoEscaped.find(c) != alsoEscaped.npos)
            result += '%' + std::to_string(code) + '%';
        else
            result += c;
    }
    return result + '"';
}

std::string exponentForm(double value)
{
    constexpr int decimals = 8;

    std::string digits = cppFormat("%.*e", decimals, value);
    std::erase(digits, '.');
    auto mantissa = cppLeadingNumber<int64_t>(digits);
    int exponent = cppLeadingNumber<int>(digits.substr(digits.find('e') + 1)) - decimals;
    // A whole number that fits is written out; any other loses its trailing zeros.
    const bool fits = exponent <= 0;
    // 1.5 gives (E 15 -1), 1500 gives (E 1500 0) and 2e10 gives (E 2 10). Zero stops at exponent
    // 0, as it always fits.
    for (; mantissa % 10 == 0 && (exponent < 0 || !fits); ++exponent)
        mantissa /= 10;
    return "(E " + std::to_string(mantissa) + ' ' + std::to_string(exponent) + ')';
}

} // namespace io::edif
