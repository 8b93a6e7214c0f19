/*
 * Turns text into a flat vector of tokens in which an opening bracket records the extent of its
 * list, so that nested lists are walked by jumping over extents and no tree is built. tokenize
 * scans once, and a second time with repairs allowed when brackets do not pair up; sectionAt and
 * the methods of Item then cut spans out of the result. Words are views into the text and Items
 * are views into the vector, so both must outlive the Items.
 */
#include "translators/tech/techText.h"

#include "libcdb/db.h"

#include <algorithm>
#include <cmath>

namespace io::tech {
namespace {

bool isWordCharacter(char c)
{
    return cppIsLetter(c) || cppIsDigit(c) || c == '_';
}

// A Parameter token fits no kind, so a row with a techParam reference in a tested place does not
// match the pattern.
bool fits(const Token& token, char kind)
{
    if (kind == '(' || kind == ')')
        return token.kind == (kind == '(' ? Token::Open : Token::Close);
    if (token.kind != Token::Word)
        return false;
    if (kind == 'd')
        return std::ranges::all_of(token.text, cppIsDigit);
    // For 'n' only the first character is tested: a-b fits 'n' but not 'w'. A quoted word fits
    // neither, because its text keeps the quotes.
    return std::ranges::all_of(token.text.substr(0, kind == 'n' ? 1 : token.text.size()), isWordCharacter);
}

/// The word or the list that begins at `index`.
Item itemAt(std::span<const Token> tokens, size_t index)
{
    // The extent is clipped because the span may end inside a list, as one made by lines() does
    // when the list runs over several lines.
    return Item(tokens.subspan(index, std::min(tokens[index].extent, tokens.size() - index)));
}

// Does the whole pass in its constructor; the public members are its results.
class Tokenizer {
public:
    /// Up to `repairs` rows that lack their closing bracket end where the next one begins in the same column,
    /// and up to `strayRepairs` closing brackets too many are passed over where the text goes on inside the
    /// list that they would close.
    Tokenizer(std::string_view text, const Syntax& syntax, size_t repairs, size_t strayRepairs)
        : m_text(text), m_syntax(syntax), m_repairs(repairs), m_strayRepairs(strayRepairs)
    {
        while (m_at < m_text.size())
            scan();
        // Counted before the loop below empties m_open. Lists that openList gave up earlier are
        // not included.
        unclosedCount = m_open.size();
        while (!m_open.empty())
            abandonList();
    }

    std::vector<Token> tokens;
    size_t unclosedCount = 0;
    size_t strayCount = 0;
    /// The lines of the first fault of each kind, or 0.
    int unclosedLine = 0;
    int strayLine = 0;
    /// The line of the first closing bracket that was passed over, or 0.
    int passedOverLine = 0;

private:
    // Holds an index and not a pointer, since the token vector moves its elements as it grows.
    struct OpenList {
        size_t index;
        size_t column;
        /// Of the first word on the line where the list opens.
        size_t indent;
    };

    // Each branch moves m_at forward by at least one, which is what ends the constructor's loop.
    // The newline after a line comment is left for the next call.
    void scan()
    {
        const char c = m_text[m_at];
        if (cppIsSpace(c))
            skipTo(m_at + 1);
        else if (c == m_syntax.comment || (c == m_syntax.lineComment && isLineStart()))
            skipTo(m_text.find('\n', m_at));
        else if (m_syntax.isProgram && m_text.substr(m_at, 2) == "/*")
            skipBlockComment();
        else if (c == m_syntax.open)
            openList();
        else if (c == m_syntax.close)
            closeList();
        else
            add(Token::Word, wordEnd() - m_at);
    }

    // Lines are counted only here, so text that may hold a newline must be passed through this
    // method. Words go through add instead, which is sound because wordEnd stops before a newline.
    void skipTo(size_t end)
    {
        for (; m_at < std::min(end, m_text.size()); ++m_at) {
            if (m_text[m_at] == '\n') {
                ++m_line;
                m_lineStart = m_at + 1;
            }
        }
    }

    void skipBlockComment()
    {
        const size_t end = m_text.find("*/", m_at + 2);
        // Only the line is noted, not unclosedCount, since the repairs deal with brackets; an open
        // comment alone causes no second pass.
        if (end == std::string_view::npos && unclosedLine == 0)
            unclosedLine = m_line;
        // The minimum is taken before adding, because npos + 2 would wrap round to 1 and the scan
        // would stop moving.
        skipTo(std::min(end, m_text.size()) + 2);
    }

    /// The position after the character at `at`, and after the next one too when that is escaped.
    size_t after(size_t at) const
    {
        const bool escapes = m_syntax.isProgram && m_text[at] == '\\';
        // An escaped newline is not swallowed, so a word or string still ends with its line.
        return at + 1 + (escapes && at + 1 < m_text.size() && m_text[at + 1] != '\n');
    }

    /// The end of the string that begins at `at`, or 0. A quote without a partner on its line begins none.
    size_t stringEnd(size_t at) const
    {
        if (!m_syntax.isProgram || m_text[at] != '"')
            return 0;
        // Stepping with after() keeps an escaped quote from ending the string: "a\"b" is one
        // string of six characters.
        for (++at; at < m_text.size() && m_text[at] != '\n'; at = after(at)) {
            if (m_text[at] == '"')
                return at + 1;
        }
        return 0;
    }

    size_t wordEnd() const
    {
        if (const size_t end = stringEnd(m_at))
            return end;
        // The first character is taken untested, so that a quote without a partner still yields a
        // word and the scan moves on.
        size_t at = after(m_at);
        for (; at < m_text.size(); at = after(at)) {
            const char c = m_text[at];
            // A string that starts inside a word ends it: a"b" gives the two tokens a and "b".
            if (cppIsSpace(c) || c == m_syntax.open || c == m_syntax.close || c == m_syntax.comment ||
                stringEnd(at))
                break;
        }
        return at;
    }

    /// Whether only blanks stand before the position on its line.
    bool isLineStart() const
    {
        return std::ranges::all_of(m_text.substr(m_lineStart, m_at - m_lineStart), cppIsSpace);
    }

    // Goes by tokens where isLineStart goes by text: a word after a block comment still counts as
    // the first on its line.
    bool isAtLineStart() const { return tokens.empty() || tokens.back().line != m_line; }

    void add(Token::Kind kind, size_t length)
    {
        tokens.push_back({m_text.substr(m_at, length), 1, m_line, kind, isAtLineStart()});
        m_at += length;
    }

    void openList()
    {
        const size_t column = m_at - m_lineStart;
        // A bracket that starts a line in the same column as the innermost open one is taken for
        // its sibling, not its child. With "( a" above "( b )" and one repair left, the first list
        // ends with an extent of 2 and stays marked as not closed.
        if (m_repairs > 0 && isAtLineStart() && !m_open.empty() && m_open.back().column == column &&
            tokens[m_open.back().index].startsLine) {
            --m_repairs;
            abandonList();
        }
        // Pushed before add, so tokens.size() is the index that the bracket is about to take.
        m_open.push_back({tokens.size(), column, indentOf(m_lineStart)});
        add(Token::Open, 1);
    }

    size_t indentOf(size_t lineStart) const
    {
        const size_t first = m_text.find_first_not_of(" \t", lineStart);
        return (first == std::string_view::npos ? m_text.size() : first) - lineStart;
    }

    /// Whether the bracket at the position closes its list too early: the list began on an earlier line, and
    /// the next line goes on deeper than the line that began it.
    bool isStrayClose() const
    {
        const OpenList& list = m_open.back();
        if (tokens[list.index].line == m_line)
            return false;
        const size_t lineEnd = m_text.find('\n', m_at);
        if (lineEnd == std::string_view::npos)
            return false;
        const std::string_view rest = m_text.substr(m_at + 1, lineEnd - m_at - 1);
        const size_t restStart = rest.find_first_not_of(" \t\r");
        // Anything but a comment after the bracket on its line means that it is taken as a real
        // close.
        if (restStart != std::string_view::npos && rest[restStart] != m_syntax.comment)
            return false;
        const size_t next = m_text.find_first_not_of(" \t\r\n", lineEnd);
        if (next == std::string_view::npos || m_text[next] == m_syntax.close ||
            m_text[next] == m_syntax.comment)
            return false;
        const size_t nextLineStart = m_text.rfind('\n', next) + 1;
        return next - nextLineStart > list.indent;
    }

    void closeList()
    {
        if (m_open.empty()) {
            ++strayCount;
            strayLine = strayLine > 0 ? strayLine : m_line;
            ++m_at;
            return;
        }
        if (m_strayRepairs > 0 && isStrayClose()) {
            --m_strayRepairs;
            passedOverLine = passedOverLine > 0 ? passedOverLine : m_line;
            ++m_at;
            return;
        }
        add(Token::Close, 1);
        // Must follow add, so that the extent counts the closing bracket: (a) has 3.
        endList().isClosed = true;
        if (m_syntax.isProgram)
            joinParameter();
    }

    // Leaves isClosed false, so rows() drops the list although fields() still returns it.
    void abandonList()
    {
        const int line = endList().line;
        unclosedLine = unclosedLine > 0 ? unclosedLine : line;
    }

    // The reference holds only until the next token is added.
    Token& endList()
    {
        Token& open = tokens[m_open.back().index];
        open.extent = tokens.size() - m_open.back().index;
        m_open.pop_back();
        return open;
    }

    /// Makes one token of the last four when they are techParam("name").
    void joinParameter()
    {
        if (tokens.size() < 4)
            return;
        // The four tokens of techParam("w") become one Parameter whose text is "w" with its
        // quotes. The fourth needs no test, as closeList has just added it. Enclosing lists are
        // still open, so their extents, set later, count the single token that remains.
        const auto last = std::span(tokens).last(4);
        if (last[0].kind != Token::Word || last[1].kind != Token::Open || last[2].kind != Token::Word ||
            !cppIsEqualNoCase(last[0].text, "techParam"))
            return;
        last[0].kind = Token::Parameter;
        last[0].text = last[2].text;
        tokens.resize(tokens.size() - 3);
    }

    std::string_view m_text;
    Syntax m_syntax;
    size_t m_repairs;
    size_t m_strayRepairs;
    size_t m_at = 0;
    size_t m_lineStart = 0;
    int m_line = 1;
    std::vector<OpenList> m_open;
};

} // namespace

std::vector<Token> tokenize(std::string_view text, const Syntax& syntax)
{
    Tokenizer file(text, syntax, 0, 0);
    // The fault counts of the strict first pass limit the repairs of the second, whose tokens and
    // line numbers replace the first's. A file with paired brackets is scanned once and never
    // altered by a repair.
    if (file.unclosedCount > 0 || file.strayCount > 0)
        file = Tokenizer(text, syntax, file.unclosedCount, file.strayCount);
    if (file.passedOverLine > 0)
        db::error("Line %d: Unexpected '%c' within a section, passed over\n", file.passedOverLine,
                  syntax.close);
    if (file.strayLine > 0)
        db::error("Line %d: Unexpected '%c' outside any section\n", file.strayLine, syntax.close);
    if (file.unclosedLine > 0)
        db::error("Line %d: What begins here is not closed; the file ends inside a section\n",
                  file.unclosedLine);
    return std::move(file.tokens);
}

bool isKeyword(std::string_view word, std::string_view keyword, Match match)
{
    // A longer word matches too, so where one keyword begins another, parseSections takes the one
    // listed first.
    if (match == Match::PrefixInAnyCase)
        return cppStartsWithNoCase(word, keyword);
    return match == Match::AnyCase ? cppIsEqualNoCase(word, keyword) : word == keyword;
}

Item sectionAt(std::span<const Token> tokens, size_t index)
{
    const Token& word = tokens[index];
    if (word.kind != Token::Word || index + 1 == tokens.size() || tokens[index + 1].kind != Token::Open)
        return {};
    // Within a row, a name may well stand before a list; but it does not touch it.
    const bool touches = word.text.data() + word.text.size() == tokens[index + 1].text.data();
    // With a in mid-line, a(1) is a section but a (1) is not; at the start of a line both are.
    return word.startsLine || touches ? itemAt(tokens, index + 1) : Item();
}

bool Item::startsLike(std::string_view pattern) const
{
    // The pattern is matched token by token and may be shorter than the item: "(wd)" fits (abc
    // 12).
    return m_tokens.size() >= pattern.size() &&
           std::ranges::equal(m_tokens.first(pattern.size()), pattern, fits);
}

std::string Item::name() const
{
    std::string unquoted(text());
    std::erase(unquoted, '"');
    return unquoted;
}

std::optional<double> Item::number() const
{
    const auto value = is(Token::Word) ? cppToNumber<double>(text()) : std::nullopt;
    return value && std::isfinite(*value) ? value : std::nullopt;
}

int Item::integer() const
{
    // A missing or non-numeric field also gives 0; number() tells these cases apart.
    return cppToNumber<int>(text()).value_or(0);
}

Item Item::inside() const
{
    // An unclosed list has no closing bracket to drop, so there only the first token goes.
    return isList() ? Item(m_tokens.first(m_tokens.size() - isClosedList()).subspan(1)) : Item();
}

Items Item::fields() const
{
    Items fields;
    const auto tokens = inside().tokens();
    // Jumping by extent keeps to the direct children; what a nested list holds stays inside its
    // own Item.
    for (size_t i = 0; i < tokens.size(); i += tokens[i].extent)
        fields.add(itemAt(tokens, i));
    return fields;
}

std::vector<Item> Item::rows() const
{
    std::vector<Item> rows;
    for (const Item field : fields()) {
        if (field.isClosedList())
            rows.push_back(field);
    }
    return rows;
}

Items Item::words() const
{
    Items words;
    for (const Token& token : m_tokens) {
        // Parameter tokens count as words here.
        if (token.kind != Token::Open && token.kind != Token::Close)
            words.add(Item({&token, 1}));
    }
    return words;
}

std::vector<Item> Item::lines() const
{
    std::vector<Item> lines;
    size_t start = 0;
    // Runs one step past the last token to store the final line; an empty item gives no lines.
    for (size_t i = 1; i <= m_tokens.size(); ++i) {
        if (i == m_tokens.size() || m_tokens[i].startsLine) {
            lines.emplace_back(m_tokens.subspan(start, i - start));
            start = i;
        }
    }
    return lines;
}

} // namespace io::tech
