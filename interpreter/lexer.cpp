/*
 * Cuts the text of a program into tokens, one at a time. The constructor reads the first, and
 * `next` notes where a token starts, clears the old text and operator, and lets `readToken` choose
 * a reader by the first characters. The readers move through `advance`, which keeps the line and
 * column, and gather text with `take`. Blanks and comments come out as tokens too, and bad input
 * stores an error and throws a `Failure`.
 */
#include "interpreter/lexer.h"

#include <algorithm>

namespace skill {
namespace {

constexpr size_t longestToken = 16383;

// Those of two characters come first, so that the longest one matches.
constexpr Operator operators[] = {
    {"<=", "leqp", nullptr, 6},      {">=", "geqp", nullptr, 7},    {"==", "equal", nullptr, 8},
    {"!=", "nequal", nullptr, 9},    {"&&", "and", nullptr, 10},    {"||", "or", nullptr, 11},
    {"*", "times", nullptr, 1},      {"/", "quotient", nullptr, 1}, {"+", "plus", nullptr, 2},
    {"-", "difference", "minus", 2}, {":", "range", nullptr, 3},    {"<", "lessp", nullptr, 4},
    {">", "greaterp", nullptr, 5},   {"=", "setq", nullptr, 12},    {"!", nullptr, "not", 0},
    {"'", nullptr, "quote", 0},
};

bool isPunctuation(char c)
{
    return c > ' ' && c <= '~' && !cppIsLetter(c) && !cppIsDigit(c);
}

} // namespace

skill_lexer::skill_lexer(skill_interp& interp, std::string_view input) : m_interp(interp), m_input(input)
{
    next();
}

void skill_lexer::syntaxError(const char* message) const
{
    // Names the start of the token being read, where `fail` would name the line of the running
    // call.
    const std::string text =
        cppFormat("Syntax error at line %u(%u): %s", m_tokenLine, m_tokenColumn, message);
    m_interp.result = makeAtom(m_interp, SKILL_STRING, text);
    m_interp.status = -1;
    throw Failure();
}

void skill_lexer::advance(size_t count)
{
    // Stops at the end of the input, so a count may be too large, even npos.
    for (; count > 0 && !m_input.empty(); --count) {
        const bool endsLine = m_input.front() == '\n';
        m_line += endsLine;
        m_passed = endsLine ? 0 : m_passed + 1;
        m_input.remove_prefix(1);
    }
}

void skill_lexer::take()
{
    m_text += m_input.substr(0, 1);
    advance();
}

bool skill_lexer::takeOneOf(std::string_view characters)
{
    const bool isOne = characters.find(current()) != std::string_view::npos;
    if (isOne)
        take();
    return isOne;
}

bool skill_lexer::takeDigits()
{
    const bool hasDigit = cppIsDigit(current());
    while (cppIsDigit(current()))
        take();
    return hasDigit;
}

void skill_lexer::checkLength(const char* message) const
{
    if (m_text.size() > longestToken)
        syntaxError(message);
}

void skill_lexer::next()
{
    m_tokenLine = m_line;
    // Columns count from 1. At the end of the input there is no character to add, so after "ab"
    // the column stays 2.
    m_tokenColumn = m_passed + !m_input.empty();
    m_text.clear();
    m_operator = nullptr;
    m_kind = readToken();
}

TokenKind skill_lexer::readToken()
{
    // The order of the tests matters: comments come before the operator "/", and numbers before
    // "-". A character that no reader claims becomes a symbol by itself.
    const char c = current();
    if (m_input.empty())
        return TokenKind::End;
    if (cppIsSpace(c)) {
        advance(m_input.find_first_not_of(cppWhiteSpace));
        return TokenKind::Blank;
    }
    if (c == ';') {
        // Without `min`, a comment on a last line with no line end would give npos + 1, which is
        // 0, and the lexer would not move.
        advance(std::min(m_input.find('\n'), m_input.size()) + 1);
        return TokenKind::Blank;
    }
    if (m_input.starts_with("/*"))
        return readBlockComment();
    if (takeOneOf(",()"))
        return c == ',' ? TokenKind::Comma : c == '(' ? TokenKind::Open : TokenKind::Close;
    if (c == '"')
        return readString();
    // A minus sign before a digit belongs to the number, even right after an operand.
    if (cppIsDigit(c) || (c == '-' && m_input.size() > 1 && cppIsDigit(m_input[1])))
        return readNumber();
    if (isSymbolCharacter(c))
        return readSymbol();
    if (readOperator())
        return TokenKind::Operator;
    take();
    return TokenKind::Symbol;
}

TokenKind skill_lexer::readBlockComment()
{
    const size_t end = m_input.find("*/", 2);
    if (end == std::string_view::npos)
        syntaxError("Unterminated comment");
    advance(end + 2);
    return TokenKind::Blank;
}

TokenKind skill_lexer::readString()
{
    for (advance(); current() != '"'; advance()) {
        const bool isEscaped = current() == '\\';
        if (isEscaped)
            advance();
        if (m_input.empty())
            syntaxError("Unterminated string constant");
        // The place of the letter in `escapeLetters` picks the character from `escapedCharacters`.
        // Others stand for themselves, so \" adds a quote without ending the string.
        const size_t escape = isEscaped ? escapeLetters.find(current()) : std::string_view::npos;
        m_text += escape == std::string_view::npos ? current() : escapedCharacters[escape];
    }
    advance();
    checkLength("String constant is too long");
    return TokenKind::String;
}

TokenKind skill_lexer::readNumber()
{
    takeOneOf("-");
    takeDigits();
    if (takeOneOf(".") && !takeDigits())
        syntaxError("Invalid numeric constant (missing fractional part)");
    if (takeOneOf("eE")) {
        takeOneOf("+-");
        if (!takeDigits())
            syntaxError("Invalid numeric constant (missing exponent)");
    }
    // One suffix letter at most is taken, and it stays in the text: "10u" is a number, while in
    // "10um" the m is left over and fails.
    takeOneOf("YZEPTGMkK%munpfazy");
    if (!m_input.empty() && !cppIsSpace(current()) && !isPunctuation(current()))
        syntaxError("Invalid numeric constant (extra characters at the end)");
    checkLength("Numeric constant is too long");
    return TokenKind::Number;
}

TokenKind skill_lexer::readSymbol()
{
    while (isSymbolCharacter(current()) || current() == '\\') {
        // The backslash is dropped and the character after it taken whatever it is: a\-b is the
        // symbol a-b.
        if (current() == '\\')
            advance();
        take();
    }
    checkLength("Symbol is too long");
    return TokenKind::Symbol;
}

bool skill_lexer::readOperator()
{
    for (const Operator& candidate : operators) {
        if (m_input.starts_with(candidate.text)) {
            // Points into the constant table, so it stays valid after the lexer is gone. The
            // token's text stays empty.
            m_operator = &candidate;
            advance(candidate.text.size());
            return true;
        }
    }
    return false;
}

} // namespace skill
