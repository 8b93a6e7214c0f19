/*
 * Cuts the text into statements without copying it: the tokens are views into the text, apart from
 * the marker for an unclosed comment. getLine() alternates between scanToken() and
 * skipWhiteSpace() to fill m_tokens, which the parser then takes one by one through m_next.
 * Whatever moves m_at past a '\n' must also count its line, since messages are given that number.
 * getLineAt() can return to a start noted earlier, so m_warnedUpTo keeps the directive warnings
 * from coming twice.
 */
#include "translators/verilog/verilogLexer.h"

#include "libcdb/db.h"
#include "libcpp/cpp_exception.h"
#include "translators/verilog/verilogNames.h"

#include <algorithm>

namespace io {
namespace {

constexpr int statementLimit = 65536;

/// Stands for a comment or attribute that the text ends in, so that a statement is left unfinished.
constexpr VerilogToken unclosed{VerilogToken::Symbol, "/*"};

bool isVisible(char c)
{
    // Where char is signed, bytes above 127 are negative and would pass for blanks without the
    // cast.
    return static_cast<unsigned char>(c) > ' ';
}

bool isNumberCharacter(char c)
{
    return isVerilogNameCharacter(c) || c == '\'' || c == '?';
}

} // namespace

bool VerilogLexer::getLine()
{
    m_tokens.clear();
    m_next = 0;
    skipWhiteSpace();
    m_start = m_at;
    for (size_t length = 0; m_at.offset < m_text.size();) {
        const size_t before = m_at.offset;
        const VerilogToken token = scanToken();
        const bool isEndModule = token.is("endmodule");
        // An endmodule after other tokens means that the ';' is missing. Going back makes it the
        // next statement, so that the module is still closed.
        if (isEndModule && !m_tokens.empty()) {
            m_at.offset = before;
            break;
        }
        if (isEndModule)
            m_tokens.push_back(token);
        // The ';' is not stored, so a lone ';' is a statement without tokens. Returning before
        // blanks are skipped keeps line() at the line of the ';'.
        if (isEndModule || token.is(";"))
            return m_isFinished = true;

        m_tokens.push_back(token);
        length += m_at.offset - before;
        // Comments, attributes and directives do not count towards the limit, only tokens and
        // white space.
        length += skipWhiteSpace();
        if (length >= statementLimit)
            cppThrow(cppFormat("Line %u too long (more than %d chars)", m_at.line, statementLimit));
    }
    m_isFinished = false;
    return !m_tokens.empty();
}

void VerilogLexer::getLineAt(Position start)
{
    m_at = start;
    getLine();
}

VerilogToken VerilogLexer::scanToken()
{
    const size_t begin = m_at.offset;
    const auto take = [&](VerilogToken::Kind kind, size_t from, auto belongs) {
        m_at.offset = std::find_if_not(m_text.begin() + from, m_text.end(), belongs) - m_text.begin();
        return VerilogToken{kind, m_text.substr(from, m_at.offset - from)};
    };
    const char first = m_text[begin];
    if (cppIsLetter(first) || first == '_')
        return take(VerilogToken::Word, begin, [](char c) { return isVerilogNameCharacter(c); });
    if (cppIsDigit(first) || first == '\'')
        return take(VerilogToken::Number, begin, isNumberCharacter);
    // An escaped name runs to the next blank, so `\a;b ` is the single name `a;b`. A backslash
    // with a blank after it is a symbol.
    if (first == '\\' && begin + 1 < m_text.size() && isVisible(m_text[begin + 1]))
        return take(VerilogToken::EscapedName, begin + 1, isVisible);
    m_at.offset = first == '"' ? endOfString(begin) : begin + 1;
    return {VerilogToken::Symbol, m_text.substr(begin, m_at.offset - begin)};
}

size_t VerilogLexer::skipWhiteSpace()
{
    size_t blanks = 0;
    while (m_at.offset < m_text.size()) {
        const std::string_view rest = m_text.substr(m_at.offset);
        if (cppIsSpace(rest.front())) {
            m_at.line += rest.front() == '\n';
            ++m_at.offset;
            ++blanks;
        } else if (rest.starts_with("//")) {
            // Stops at the '\n' itself, which the next round skips and counts.
            m_at.offset = endOfLine(m_at.offset);
        } else if (rest.starts_with("/*")) {
            skipComment();
        } else if (rest.starts_with("(*") && !rest.starts_with("(*)")) {
            skipAttribute();
        } else if (rest.front() == '`' && isAtDirective()) {
            skipDirective();
        } else {
            break;
        }
    }
    return blanks;
}

void VerilogLexer::skipComment()
{
    skipPast(m_text.find("*/", m_at.offset + 2));
}

void VerilogLexer::skipAttribute()
{
    // A string in an attribute may hold the closing pair, so strings are passed as a whole.
    size_t at = m_at.offset + 2;
    while (at < m_text.size() && !m_text.substr(at).starts_with("*)"))
        at = m_text[at] == '"' ? endOfString(at) : at + 1;
    skipPast(at);
}

void VerilogLexer::skipPast(size_t closer)
{
    // The marker makes the token list non-empty, so getLine() returns true once more and the
    // parser sees an unfinished statement.
    if (closer >= m_text.size())
        m_tokens.push_back(unclosed);
    moveTo(closer < m_text.size() ? closer + 2 : m_text.size());
}

// Within a line of a statement, a back quote calls a macro, and skipping the line would change the circuit.
bool VerilogLexer::isAtDirective() const
{
    // When there are tokens, a character other than a blank lies before the offset, so the search
    // finds one.
    return m_tokens.empty() || m_text[m_text.find_last_not_of(" \t", m_at.offset - 1)] == '\n';
}

void VerilogLexer::skipDirective()
{
    const std::string_view rest = m_text.substr(m_at.offset);
    for (const char* directive : {"`ifdef", "`ifndef", "`include"}) {
        // Only the directive's own line is skipped: the text of both branches of an `ifdef is
        // read.
        if (rest.starts_with(directive) && m_at.offset >= m_warnedUpTo)
            db::warnNoPrompt("Directive %s is ignored at line %u\n", directive, m_at.line);
    }
    // A backslash continues the line.
    size_t end = endOfLine(m_at.offset);
    // With line ends of "\r\n", the '\r' stands between the backslash and the '\n'.
    while (end < m_text.size() && m_text[end - 1 - (m_text[end - 1] == '\r')] == '\\')
        end = endOfLine(end + 1);
    moveTo(end);
    m_warnedUpTo = std::max(m_warnedUpTo, end);
}

void VerilogLexer::moveTo(size_t offset)
{
    m_at.line += std::count(m_text.begin() + m_at.offset, m_text.begin() + offset, '\n');
    m_at.offset = offset;
}

size_t VerilogLexer::endOfLine(size_t offset) const
{
    return std::min(m_text.find('\n', offset), m_text.size());
}

size_t VerilogLexer::endOfString(size_t quote) const
{
    size_t at = quote + 1;
    for (bool isEscaped = false; at < m_text.size() && m_text[at] != '\n'; ++at) {
        if (m_text[at] == '"' && !isEscaped)
            return at + 1;
        // In `\\"` the second backslash is itself escaped, so the quote ends the string.
        isEscaped = m_text[at] == '\\' && !isEscaped;
    }
    return at;
}

std::string VerilogLexer::textFrom(size_t cursor) const
{
    std::string text;
    for (size_t at = cursor; at < m_next; ++at)
        text += m_tokens[at].text;
    return text;
}

void VerilogLexer::expect(std::string_view spelling)
{
    if (!accept(spelling))
        unexpected("'" + std::string(spelling) + "'");
}

void VerilogLexer::expectEnd() const
{
    if (peek().kind != VerilogToken::End)
        unexpected("';'");
}

std::string_view VerilogLexer::getName()
{
    if (!peek().isName())
        unexpected("a name");
    return getToken().text;
}

void VerilogLexer::unexpected(const std::string& wanted) const
{
    const std::string found(peek().kind == VerilogToken::End ? ";" : peek().text);
    throw VerilogFault("Expecting " + wanted + ", got '" + found + "'");
}

} // namespace io
