/*
 * Checks the bracket structure of an EDIF text and turns its first form into a flat array of items
 * that can be asked for words, numbers and arguments. The syntax check must run first, because the
 * parser does not test for a missing quote or bracket itself. A parsed form is followed by
 * everything nested in it and stores how many items that is, so a walk over its arguments steps
 * across whole subtrees. Instances and nets are passed over at first and parsed into a second
 * array on request. Items point into the document's text and must not outlive it.
 */
#include "translators/edif/forms.h"

#include "libcdb/db.h"
#include "libcpp/cpp_exception.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace io::edif {
namespace {

/// In the order of `Keyword`.
// clang-format off
constexpr std::string_view keywordSpellings[] = {
    "",
    "annotate", "arc", "array", "author", "boolean", "boundingbox", "cell", "cellref", "celltype", "circle",
    "color", "commentgraphics", "connectlocation", "contents", "criticality", "curve", "dataorigin",
    "design", "direction", "display", "dot", "e", "edif", "ediflevel", "edifversion", "external", "figure",
    "figuregroup", "figuregroupoverride", "float", "instance", "instanceref", "integer", "interface",
    "joined", "justify", "keyworddisplay", "keywordmap", "library", "libraryref", "member", "name", "net",
    "number", "numberdefinition", "openshape", "orientation", "origin", "owner", "page", "path",
    "pathwidth", "pointlist", "polygon", "port", "portimplementation", "portlist", "portref", "program",
    "property", "propertydisplay", "pt", "rectangle", "rename", "scale", "shape", "status", "string",
    "stringdisplay", "symbol", "technology", "textheight", "timestamp", "transform", "unit", "view",
    "viewref", "viewtype", "visible", "wire", "written",
};
// clang-format on
static_assert(std::size(keywordSpellings) == size_t(Keyword::Written) + 1);

/// Finds keywords by open addressing.
class KeywordTable {
public:
    constexpr KeywordTable()
    {
        // Code 0 stays out of the table, because Unknown marks a free slot.
        for (size_t code = 1; code < std::size(keywordSpellings); ++code)
            m_slots[slotOf(keywordSpellings[code])] = Keyword(code);
    }

    // The search for a word that is no keyword ends at a free slot, which holds Unknown, so a miss
    // needs no test of its own.
    Keyword operator[](std::string_view word) const { return m_slots[slotOf(word)]; }

private:
    constexpr size_t slotOf(std::string_view word) const
    {
        const auto lower = [](char c) { return cppToLower(c); };
        // "net" and "NET" both give 3 + 31 * 110 + 7 * 116 = 4225 and start at slot 4225 % 512 =
        // 129. An empty word has no letters to read and starts at slot 0.
        size_t at =
            word.empty() ? 0 : word.size() + 31 * size_t(lower(word[0])) + 7 * size_t(lower(word.back()));
        for (;; ++at) {
            // The remainder wraps the search round at the end of the table. It stops for any word
            // only while some slot is free, so the table must stay larger than the number of
            // keywords.
            const Keyword held = m_slots[at %= m_slots.size()];
            if (held == Keyword::Unknown ||
                std::ranges::equal(word, keywordSpellings[size_t(held)], {}, lower))
                return at;
        }
    }

    std::array<Keyword, 512> m_slots{};
};

constexpr KeywordTable keywords;

// Lookups return references, so a miss needs an object that outlives the call.
const Item missingItem;

// The scanning functions rely on the zero that ends a std::string.

const char* skipSpace(const char* at)
{
    while (cppIsSpace(*at))
        ++at;
    return at;
}

/// Where the first item of a file stands, behind blanks and a byte order mark.
const char* startOf(const std::string& text)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    return skipSpace(text.data() + (text.starts_with(byteOrderMark) ? byteOrderMark.size() : 0));
}

std::string_view wordAt(const char* start)
{
    // The result is empty if `start` is already at a delimiter. The cast keeps bytes above 127
    // from comparing as negative, so they stay part of the word.
    const char* at = start;
    while (static_cast<unsigned char>(*at) > ' ' && *at != '(' && *at != ')' && *at != '"')
        ++at;
    return {start, at};
}

struct FormEnd {
    const char* position;
    /// Not 0 when the search has stopped short: at a control character, the end of the text or too deep down.
    size_t depth;
};

/// Finds the place behind the bracket that closes the form in which `at` stands.
FormEnd endOfForm(const char* at)
{
    // The opening bracket is already behind `at`. For "a (b))" the depth goes 1, 2, 1, 0, and the
    // loop's last increment leaves `at` behind the final bracket.
    size_t depth = 1;
    for (; depth > 0 && depth <= Document::maxDepth; ++at) {
        // Brackets within a string do not count. If the closing quote is missing, this stops at
        // the terminating zero, and the next test ends the search.
        if (*at == '"')
            at += 1 + std::strcspn(at + 1, "\"");
        if (static_cast<unsigned char>(*at) < ' ' && !cppIsSpace(*at))
            break;
        depth += (*at == '(') - (*at == ')');
    }
    return {at, depth};
}

/// Takes an escape such as "%34%" or "%13 10%" off the front of `text`, and gives its characters.
std::optional<std::string> takeEscape(std::string_view& text)
{
    std::string characters;
    for (std::string_view rest = text.substr(1);;) {
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(cppWhiteSpace)));
        if (rest.starts_with('%') && !characters.empty()) {
            // `text` moves on only here, so after a failure the caller still has the percent sign
            // in front and can keep it as a plain character.
            text = rest.substr(1);
            return characters;
        }
        const uint8_t code = cppTakeNumber<uint8_t>(rest).value_or(0);
        if (code == 0)
            return std::nullopt;
        characters += static_cast<char>(code);
    }
}

} // namespace

std::string_view Item::word() const
{
    // A form stores an item count in place of a text length, so the end of its keyword has to be
    // found again.
    return isForm() ? wordAt(m_text) : std::string_view(m_text, m_size);
}

std::string Item::text() const
{
    std::string_view rest = word();
    std::string decoded;
    while (m_kind == Kind::String) {
        const auto special =
            std::ranges::find_if(rest, [](char c) { return c == '%' || c == '\r' || c == '\n'; });
        if (special == rest.end())
            break;
        // Each round copies the plain stretch before a special character, then deals with that
        // character: "A%34%B" becomes A, a double quote, and B.
        decoded.append(rest.begin(), special);
        rest = {special, rest.end()};
        if (*special != '%') {
            // Writers wrap long lines even within a string, and write a line end that belongs to it as an
            // escape; so a line end is layout.
            rest.remove_prefix(1);
        } else if (const auto characters = takeEscape(rest)) {
            decoded += *characters;
        } else {
            decoded += '%';
            rest.remove_prefix(1);
        }
    }
    decoded += rest;
    return decoded;
}

std::optional<double> Item::number() const
{
    std::optional<double> value;
    if (is(Keyword::E)) {
        // As one decimal number it is rounded once, which a product with a power of ten is not.
        const Item& exponent = (*this)[1];
        // `(e 254 -4)` becomes "254e-4", which is 0.0254. A missing exponent counts as 0.
        value = cppToNumber<double>((*this)[0].text() + 'e' + (exponent ? exponent.text() : "0"));
    } else if (!isForm()) {
        const auto whole = cppToNumber<int>(word());
        value = whole ? std::optional<double>(*whole) : cppToNumber<double>(word());
    }
    return value && std::isfinite(*value) ? value : std::nullopt;
}

const Item& Item::operator[](size_t index) const
{
    // This walks from the first argument, so its cost grows with the index. An index past the last
    // argument gives the missing item.
    const Items rest = arguments(index);
    return rest.empty() ? missingItem : *rest;
}

const Item& Item::find(Keyword keyword) const
{
    // Only direct arguments are compared, since the iteration steps over what is nested in them.
    for (const Item& argument : arguments()) {
        if (argument.is(keyword))
            return argument;
    }
    return missingItem;
}

Document::Document(std::string text) : m_text(std::move(text)), m_counted(m_text.data())
{
    // After a syntax error nothing is parsed, and the empty array is what makes `top` return null.
    if (const char* start = firstBracket(); checkSyntax(start))
        parse(start + 1, m_items, true);
}

const Item& Document::unfolded(const Item& form)
{
    if (!form.m_isFolded)
        return form;
    // This invalidates the arguments of the form unfolded before. Items in this array are never
    // folded themselves, so `form` cannot be one of those destroyed here.
    m_unfolded.clear();
    parse(form.m_text, m_unfolded, false);
    return m_unfolded.front();
}

bool beginsWithEdifForm(const std::string& text)
{
    const char* at = startOf(text);
    return *at == '(' && keywords[wordAt(skipSpace(at + 1))] == Keyword::Edif;
}

const char* Document::firstBracket() const
{
    const char* at = startOf(m_text);
    if (*at == '(')
        return at;
    if (at[std::strcspn(at, ")\n")] == ')')
        db::error("io_EdifIn::getKeywordAndArgs : no leading bracket!\n");
    else
        db::error("io_EdifIn::getKeywordAndArgs : no ending bracket!\n");
    cppUnreachable();
}

bool Document::checkSyntax(const char* at)
{
    const char* const end = m_text.data() + m_text.size();
    // If this form is sound, the text behind it is scanned as if one more form were open. In "(a)
    // b)" that scan reaches depth 0, which reveals the surplus bracket.
    const FormEnd form = endOfForm(at + 1);
    if (form.depth > maxDepth)
        db::error("Forms nested too deeply at line %zu, aborting.\n", lineAt(form.position));
    else if (form.depth > 0 && form.position != end)
        db::error("Binary data at line %zu, aborting.\n", lineAt(form.position));
    // One closing bracket too many ends the form early, and the rest of the design would be lost.
    else if (form.depth > 0 || endOfForm(form.position).depth == 0)
        db::error("Unmatched brackets, aborting.\n");
    else
        return true;
    return false;
}

/// Appends the items of a sound form, from behind its opening bracket.
void Document::parse(const char* at, std::vector<Item>& items, bool folds)
{
    const auto openForm = [&] {
        const std::string_view keyword = wordAt(skipSpace(at));
        Item& form = items.emplace_back(Item::Kind::Form, keyword, keywords[keyword]);
        at = keyword.data() + keyword.size();
        form.m_isFolded = folds && (form.is(Keyword::Instance) || form.is(Keyword::Net));
        // A folded form is not pushed as open, so its size stays 0 and it appears to have no
        // arguments.
        if (form.m_isFolded)
            at = endOfForm(at).position;
        else
            m_open.push_back(items.size() - 1);
    };
    // The loop ends with the bracket of the form opened first, so text behind that form is not
    // parsed.
    for (openForm(); !m_open.empty();) {
        at = skipSpace(at);
        if (*at == '(') {
            ++at;
            openForm();
        } else if (*at == ')') {
            ++at;
            cppAssert(items.size() <= UINT32_MAX, "the items can be counted");
            // In `(net a (joined b))`, `joined` closes with 4 - 2 - 1 = 1 item and `net` with 4 -
            // 0 - 1 = 3. Indices are kept because the array may move as it grows.
            items[m_open.back()].m_size = uint32_t(items.size() - m_open.back() - 1);
            m_open.pop_back();
        } else if (*at == '"') {
            // The quote is certain to be found, because `checkSyntax` has rejected unclosed
            // strings.
            const char* quote = std::strchr(at + 1, '"');
            items.emplace_back(Item::Kind::String, std::string_view(at + 1, quote));
            at = quote + 1;
        } else {
            const std::string_view word = wordAt(at);
            items.emplace_back(Item::Kind::Word, word);
            at += word.size();
        }
    }
}

size_t Document::lineAt(const char* position)
{
    // Only the line ends between the last position asked for and this one are counted, in either
    // direction. Both must lie in this document's text.
    if (position < m_counted)
        m_countedLine -= std::count(position, m_counted, '\n');
    else
        m_countedLine += std::count(m_counted, position, '\n');
    m_counted = position;
    return m_countedLine;
}

} // namespace io::edif
