// The token layer under both readers of technology files: words, and lists of them in brackets.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace io::tech {

struct Syntax {
    char open;
    char close;
    /// Starts a comment that ends with the line.
    char comment;
    /// Starts a comment that ends with the line where it is the first character of the line but blanks; 0 for
    /// none.
    char lineComment;
    /// Whether the text is a program, with strings, block comments and references to parameters.
    bool isProgram;
};

struct Token {
    enum Kind : uint8_t { Word, Parameter, Open, Close };

    /// A word with its quotes, or the name in techParam("name").
    std::string_view text;
    /// How many tokens the list that opens here has, its brackets included; 1 for any other token.
    size_t extent = 1;
    int line = 0;
    Kind kind = Word;
    bool startsLine = false;
    /// Whether the list that opens here has its closing bracket.
    bool isClosed = false;
};

class Items;

/// A run of tokens: a word, a list, a line or a file. The empty run stands for a field that is missing.
class Item {
public:
    Item() = default;
    explicit Item(std::span<const Token> tokens) : m_tokens(tokens) {}

    std::span<const Token> tokens() const { return m_tokens; }
    bool isMissing() const { return m_tokens.empty(); }
    bool isList() const { return is(Token::Open); }
    bool isClosedList() const { return isList() && m_tokens.front().isClosed; }
    bool isParameter() const { return is(Token::Parameter); }

    /// Whether the first tokens are of these kinds: '(' and ')' stand for the brackets, 'w' for a word of
    /// letters, digits and underscores, 'n' for a word that begins with one, and 'd' for a word of digits.
    bool startsLike(std::string_view pattern) const;

    /// The first token as it is written, and without double quotes.
    std::string_view text() const { return isMissing() ? "" : m_tokens.front().text; }
    std::string name() const;
    /// The finite decimal number that the word is.
    std::optional<double> number() const;
    /// The decimal integer that the word is, or 0.
    int integer() const;

    int line() const { return isMissing() ? 0 : m_tokens.front().line; }
    int lastLine() const { return isMissing() ? 0 : m_tokens.back().line; }

    /// What stands between the brackets of a list; nothing for any other item.
    Item inside() const;
    /// The words and lists that a list is made of.
    Items fields() const;
    /// Those of the fields that are lists, and complete.
    std::vector<Item> rows() const;
    /// The words, however deep they stand.
    Items words() const;
    /// The tokens line by line.
    std::vector<Item> lines() const;

private:
    bool is(Token::Kind kind) const { return !isMissing() && m_tokens.front().kind == kind; }

    std::span<const Token> m_tokens;
};

/// The fields of a row. Those beyond its end are missing.
class Items {
public:
    void add(Item item) { m_items.push_back(item); }

    Item operator[](size_t index) const { return index < m_items.size() ? m_items[index] : Item(); }
    int count() const { return static_cast<int>(m_items.size()); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<Item> m_items;
};

/// The tokens of a file, which point into `text`. Brackets that do not pair up are reported as errors.
std::vector<Token> tokenize(std::string_view text, const Syntax& syntax);

/// How a word is compared with a keyword.
enum class Match { PrefixInAnyCase, AnyCase, Exact };

bool isKeyword(std::string_view word, std::string_view keyword, Match match);

/// The list that the token at `index` is the keyword of; missing when it is no keyword.
Item sectionAt(std::span<const Token> tokens, size_t index);

template <class Reader>
struct Section {
    std::string_view keyword;
    /// Null for a section that is passed over.
    void (Reader::*parse)(Item);
    Match match = Match::PrefixInAnyCase;
};

/// Hands each of the known sections within `scope` to its parser. The search goes on inside all others.
/// Returns how many it found.
template <class Reader>
int parseSections(Reader& reader, Item scope, std::initializer_list<Section<Reader>> known)
{
    int found = 0;
    const auto tokens = scope.tokens();
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Item body = sectionAt(tokens, i);
        for (const auto& section : known) {
            if (body.isMissing() || !isKeyword(tokens[i].text, section.keyword, section.match))
                continue;
            if (section.parse)
                (reader.*section.parse)(body);
            i += body.tokens().size();
            ++found;
            break;
        }
    }
    return found;
}

} // namespace io::tech
