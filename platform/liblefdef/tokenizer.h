#pragma once

#include "libcpp/cpp_string.h"
#include "liblefdef/input.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>

namespace LefDefParser {

using Keywords = std::initializer_list<std::string_view>;

/// The words of a LEF or DEF file, with one word of look-ahead. Words are separated by white space, "#"
/// begins a comment, and a quoted string is one word. Keywords are given in upper case and match in any case.
///
/// A word that is returned as a view holds until the next one is looked at. Whatever does not find what it
/// expects ends the read with a syntax error.
class Tokenizer {
public:
    /// The longest word or quoted string, quotes included, that a file may hold. Longer ones are an error, so
    /// that damaged input cannot take the memory of the machine.
    static constexpr size_t maxWordLength = size_t(1) << 20;

    explicit Tokenizer(const Input& input) : m_input(input) {}

    /// Runs `grammar`, telling `callbacks` where it stands meanwhile. Returns 0, or 1 when it has logged a
    /// syntax error. A `cppException` passes through with the file and line put before its message, and other
    /// exceptions as they are.
    int run(Located& callbacks, const std::function<void()>& grammar);

    /// The next word, which stays in place; empty at the end of the file.
    std::string_view peek()
    {
        if (m_taken)
            scan();
        return m_word;
    }

    bool at(std::string_view keyword)
    {
        return std::ranges::equal(peek(), keyword, {}, [](char c) { return cppToUpper(c); });
    }
    bool atAny(Keywords keywords);
    /// Whether the next word begins with one of `prefixes`, which so stand for families of keywords.
    bool atFamily(Keywords prefixes);
    bool atNumber();

    /// Takes the next word if it is `keyword`, or one of `keywords`.
    bool accept(std::string_view keyword) { return m_taken = at(keyword); }
    bool acceptAny(Keywords keywords) { return m_taken = atAny(keywords); }
    void expect(std::string_view keyword)
    {
        if (!accept(keyword))
            fail('"' + std::string(keyword) + '"');
    }

    /// A name as it stands, with its escapes. `what` says in an error what was expected.
    std::string_view name(const char* what);
    /// A name in upper case.
    std::string keyword(const char* what) { return cppToUpper(name(what)); }
    /// A string without its quotes, or a single word.
    std::string_view text();
    /// A finite number.
    double number();
    /// A number within 32 bits. A fraction, which some tools write, is rounded.
    int integer();

    /// Passes on the last value of a statement, and takes the ";".
    template <class Value>
    Value ended(Value value)
    {
        expect(";");
        return value;
    }

    /// Skips up to and including the ";" of a statement.
    void skipStatement();
    /// Skips up to the "+" or ";" that ends a DEF option.
    void skipOption();
    /// Skips up to and including END and `name`.
    void skipBlock(std::string_view name);
    /// Skips up to and including `keyword`.
    void skipThrough(std::string_view keyword);
    /// Skips any characters up to and including a ";". The word before them must have been taken.
    void skipFreeText();

    /// Warns, unless it has done so before, that `what` is skipped.
    void reportSkipped(const std::string& what);

    /// Ends the read, saying that `expected` should stand where the next word does.
    [[noreturn]] void fail(const std::string& expected);

private:
    struct SyntaxError {
        std::string message;
    };

    void scan();
    bool skipBlanksAndComments();
    void scanWord();
    void scanString();
    /// Adds a character to a word that is joined from pieces; `what` names the word in the error that refuses
    /// it when it grows too long.
    void join(char c, const char* what);
    /// Whether a character is left; it reads on when the chunk is used up.
    bool hasCharacter() { return m_next != m_end || readChunk(); }
    bool readChunk();
    std::string position() const;

    const Input& m_input;
    const char* m_next = nullptr;
    const char* m_end = nullptr;
    uint64_t m_line = 1;

    std::string_view m_word;
    uint64_t m_wordLine = 1;
    bool m_taken = true;
    /// Holds the word when it does not lie within one chunk.
    std::string m_joined;
    std::set<std::string> m_reported;
};

} // namespace LefDefParser
