#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace io {

/// What is wrong with a statement. The parser reports it with the line, and goes on with the next statement.
struct VerilogFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct VerilogToken {
    enum Kind { End, Word, EscapedName, Number, Symbol };

    bool isName() const { return kind == Word || kind == EscapedName; }
    /// Whether this is that keyword or symbol. An escaped name never is.
    bool is(std::string_view spelling) const { return kind != EscapedName && text == spelling; }

    Kind kind = End;
    /// Points into the file's text. An escaped name is without its backslash.
    std::string_view text;
};

/// Cuts a netlist into statements and those into tokens. Comments, attributes and directive lines are
/// skipped.
class VerilogLexer {
public:
    struct Position {
        size_t offset = 0;
        unsigned line = 0;
    };

    /// `text` must outlive the lexer and its tokens.
    explicit VerilogLexer(std::string_view text) : m_text(text) {}

    /// Reads the next statement; false at the end of the text. "endmodule" is a statement by itself. Throws a
    /// `cppException` for a statement that is too long.
    bool getLine();
    /// Reads a statement again that began at `start`.
    void getLineAt(Position start);

    /// Where the first token of the statement stands.
    Position start() const { return m_start; }
    /// The number of line ends before the end of the statement.
    unsigned line() const { return m_at.line; }
    /// False when "endmodule" or the end of the text came before the statement's ';'.
    bool isFinished() const { return m_isFinished; }

    /// The token `ahead` places after the next one; beyond the last it has the kind `End`.
    VerilogToken peek(size_t ahead = 0) const
    {
        return m_next + ahead < m_tokens.size() ? m_tokens[m_next + ahead] : VerilogToken();
    }
    VerilogToken getToken() { return m_next < m_tokens.size() ? m_tokens[m_next++] : VerilogToken(); }
    /// Takes the next token if it is that keyword or symbol.
    bool accept(std::string_view spelling)
    {
        const bool isThere = peek().is(spelling);
        m_next += isThere;
        return isThere;
    }
    /// How many tokens have been taken, and those that were taken since then, run together.
    size_t cursor() const { return m_next; }
    std::string textFrom(size_t cursor) const;

    // These throw a `VerilogFault` when something else comes.
    void expect(std::string_view spelling);
    void expectEnd() const;
    std::string_view getName();
    [[noreturn]] void unexpected(const std::string& wanted) const;

private:
    /// Returns how many of the characters that it skipped are white space.
    size_t skipWhiteSpace();
    void skipComment();
    void skipAttribute();
    void skipDirective();
    bool isAtDirective() const;
    /// Moves past the two characters at `closer` that end a comment or attribute, or to the end of the text.
    void skipPast(size_t closer);
    void moveTo(size_t offset);
    size_t endOfLine(size_t offset) const;
    size_t endOfString(size_t quote) const;
    VerilogToken scanToken();

    std::string_view m_text;
    Position m_at;
    Position m_start;
    /// What lies before this offset has had its warnings.
    size_t m_warnedUpTo = 0;
    std::vector<VerilogToken> m_tokens;
    size_t m_next = 0;
    bool m_isFinished = false;
};

} // namespace io
