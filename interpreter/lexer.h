#pragma once

#include "interpreter/interpreter.h"

namespace skill {

enum class TokenKind { End, Blank, Comma, Open, Close, String, Number, Symbol, Operator };

struct Operator {
    std::string_view text;
    /// The function that it stands for between two operands, and before one; null where it may not stand.
    const char* infix;
    const char* prefix;
    /// A lower level binds tighter.
    int level;
};

/// The character that a backslash and the letter at the same position of `escapeLetters` stand for.
inline constexpr std::string_view escapedCharacters = "\a\b\f\n\r\t\v";
inline constexpr std::string_view escapeLetters = "abfnrtv";

/// Whether a symbol can hold the character without a backslash.
constexpr bool isSymbolCharacter(char c)
{
    return cppIsLetter(c) || cppIsDigit(c) || c == '?' || c == '_';
}

/// Cuts a text into tokens, one at a time. A comment is a blank.
class skill_lexer {
public:
    /// Reads the first token.
    skill_lexer(skill_interp& interp, std::string_view input);

    void next();

    TokenKind kind() const { return m_kind; }
    /// The text of a string, a number or a symbol, with its escapes resolved.
    const std::string& text() const { return m_text; }
    /// The operator that the token is, or null.
    const Operator* op() const { return m_operator; }
    unsigned line() const { return m_tokenLine; }

    /// Fails with the position of the current token.
    [[noreturn]] void syntaxError(const char* message) const;

private:
    /// 0 at the end.
    char current() const { return m_input.empty() ? '\0' : m_input.front(); }
    void advance(size_t count = 1);
    /// Stores the current character and advances.
    void take();
    bool takeOneOf(std::string_view characters);
    bool takeDigits();

    TokenKind readToken();
    TokenKind readBlockComment();
    TokenKind readString();
    TokenKind readNumber();
    TokenKind readSymbol();
    bool readOperator();
    void checkLength(const char* message) const;

    skill_interp& m_interp;
    std::string_view m_input;
    unsigned m_line = 1;
    /// How many characters of the line have been passed.
    unsigned m_passed = 0;

    TokenKind m_kind = TokenKind::End;
    std::string m_text;
    const Operator* m_operator = nullptr;
    unsigned m_tokenLine = 1;
    unsigned m_tokenColumn = 0;
};

} // namespace skill
