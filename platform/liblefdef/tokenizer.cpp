/*
 * Splits a stream of text into words and gives a grammar the operations to test, take and skip
 * them. Taking a word sets m_taken, which makes the next peek() scan on, so a word that was tested
 * but not taken stays in place. A word is a view into the current chunk where possible, and a copy
 * in m_joined where it may go on past the chunk or an escaped ";". Errors travel as SyntaxError up
 * to run(), which logs them and returns 1.
 */
#include "liblefdef/tokenizer.h"

#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_streamreader.h"

#include <climits>
#include <cmath>
#include <utility>

namespace LefDefParser {
namespace {

constexpr size_t chunkSize = size_t(64) * 1024;
/// How much of an unexpected word an error shows.
constexpr size_t shownLength = 60;

/// The formats want a blank before a ";", but files written by hand often lack it.
bool endsWord(char c)
{
    return cppIsSpace(c) || c == ';';
}

std::string quoted(std::string_view word)
{
    std::string shown(word.substr(0, shownLength));
    // Control characters would break up the log line. The comparison is on unsigned char, so that
    // the bytes of UTF-8 text, which may be negative as a plain char, are kept.
    std::ranges::replace_if(
        shown, [](unsigned char c) { return c < ' '; }, '?');
    return '"' + shown + '"';
}

} // namespace

int Tokenizer::run(Located& callbacks, const std::function<void()>& grammar)
{
    // The locator captures this tokenizer, so the destructor clears it on each way out, exceptions
    // included.
    struct Locating {
        Located& callbacks;
        ~Locating() { callbacks.locate({}); }
    } locating{callbacks};
    callbacks.locate([this] { return position(); });
    try {
        grammar();
        return 0;
    } catch (const SyntaxError& error) {
        m_input.logError(error.message);
        return 1;
    } catch (const cppException& error) {
        // What a record's reader refuses is told where it stands in the file.
        throw cppException(position() + error.what());
    }
}

bool Tokenizer::readChunk()
{
    const std::string_view chunk = m_input.stream.read(chunkSize);
    m_next = chunk.data();
    m_end = m_next + chunk.size();
    return !chunk.empty();
}

void Tokenizer::scan()
{
    m_taken = false;
    m_word = {};
    if (!skipBlanksAndComments())
        return;
    m_wordLine = m_line;
    if (*m_next == ';')
        m_word = {m_next++, 1};
    else if (*m_next == '"')
        scanString();
    else
        scanWord();
}

bool Tokenizer::skipBlanksAndComments()
{
    for (bool inComment = false; hasCharacter(); ++m_next) {
        if (*m_next == '\n') {
            ++m_line;
            inComment = false;
        } else if (*m_next == '#') {
            inComment = true;
        } else if (!inComment && !cppIsSpace(*m_next)) {
            return true;
        }
    }
    return false;
}

void Tokenizer::scanWord()
{
    const char* start = m_next;
    while (m_next != m_end && !endsWord(*m_next))
        ++m_next;
    m_word = {start, m_next};
    if (m_next != m_end && *m_next != ';')
        return;

    // The word may go on in the next chunk, or behind an escaped ";".
    m_joined = m_word;
    // m_joined already holds the start of the word here, because hasCharacter() may replace the
    // chunk that m_word points into. The word a\;b goes on past its ";", while a; ends before it.
    while (hasCharacter() && (!endsWord(*m_next) || (*m_next == ';' && m_joined.ends_with('\\'))))
        join(*m_next++, "a word");
    m_word = m_joined;
}

void Tokenizer::scanString()
{
    m_joined = *m_next++;
    for (bool escaped = false; hasCharacter();) {
        const char c = *m_next++;
        join(c, "a string");
        m_line += c == '\n';
        if (c == '"' && !escaped) {
            m_word = m_joined;
            return;
        }
        // A backslash that is itself escaped escapes nothing: in "a\\" the second one resets the
        // flag, and the quote closes the string.
        escaped = c == '\\' && !escaped;
    }
    m_word = {};
    fail("the closing quote of the string");
}

void Tokenizer::join(char c, const char* what)
{
    if (m_joined.size() == maxWordLength) {
        m_word = {};
        throw SyntaxError{position() + what + " is longer than " + std::to_string(maxWordLength) +
                          " characters\n"};
    }
    m_joined += c;
}

bool Tokenizer::atAny(Keywords keywords)
{
    return std::ranges::any_of(keywords, [this](std::string_view keyword) { return at(keyword); });
}

bool Tokenizer::atFamily(Keywords prefixes)
{
    return std::ranges::any_of(
        prefixes, [this](std::string_view prefix) { return cppStartsWithNoCase(peek(), prefix); });
}

bool Tokenizer::atNumber()
{
    return cppToNumber<double>(peek()).has_value();
}

std::string_view Tokenizer::name(const char* what)
{
    if (peek().empty() || m_word == ";" || m_word == "(" || m_word == ")" || m_word == "+")
        fail(what);
    m_taken = true;
    return m_word;
}

std::string_view Tokenizer::text()
{
    const std::string_view word = name("a string");
    return word.starts_with('"') ? word.substr(1, word.size() - 2) : word;
}

double Tokenizer::number()
{
    const std::optional<double> value = cppToNumber<double>(peek());
    if (!value || !std::isfinite(*value))
        fail("a number");
    m_taken = true;
    return *value;
}

int Tokenizer::integer()
{
    if (const std::optional<int> whole = cppToNumber<int>(peek())) {
        m_taken = true;
        return *whole;
    }
    const double rounded = std::round(number());
    if (rounded < INT_MIN || rounded > INT_MAX) {
        // number() has taken the word; putting it back lets fail() show it rather than the one
        // after.
        m_taken = false;
        fail("a number within 32 bits");
    }
    return static_cast<int>(rounded);
}

// A statement that lacks its ";" must not swallow what follows it, so skipping stops at what begins or ends a
// record.
void Tokenizer::skipStatement()
{
    // accept() leaves a word that does not match in place, and the step of the loop drops it. At
    // the end of the file or at END, expect() is certain to fail and so ends the read.
    for (; !accept(";"); m_taken = true) {
        if (m_word.empty() || m_word == "END")
            expect(";");
    }
}

void Tokenizer::skipOption()
{
    for (; !at("+") && !at(";"); m_taken = true) {
        if (m_word.empty() || m_word == "END" || m_word == "-")
            expect(";");
    }
}

void Tokenizer::skipBlock(std::string_view name)
{
    const std::string closing = cppToUpper(name);
    // When another word follows END, it is not taken, so the search goes on from that word and
    // also notices an END standing there.
    do
        skipThrough("END");
    while (!accept(closing));
}

void Tokenizer::skipThrough(std::string_view keyword)
{
    for (; !accept(keyword); m_taken = true) {
        if (m_word.empty())
            expect(keyword);
    }
}

void Tokenizer::skipFreeText()
{
    // Works on characters, so that a "#" or a quote in the text has no meaning. The expect() below
    // scans from where this stops, which needs m_taken to be set.
    for (; hasCharacter() && *m_next != ';'; ++m_next)
        m_line += *m_next == '\n';
    expect(";");
}

std::string Tokenizer::position() const
{
    return m_input.fileName + ", line " + std::to_string(m_wordLine) + ": ";
}

void Tokenizer::reportSkipped(const std::string& what)
{
    if (m_reported.insert(what).second)
        m_input.logWarning(position() + what + " is skipped, here and in the rest of the file\n");
}

void Tokenizer::fail(const std::string& expected)
{
    // peek() comes before position(), since it may scan a new word and so move m_wordLine to the
    // line to report.
    const std::string found = peek().empty() ? "the end of the file" : quoted(m_word);
    throw SyntaxError{position() + "expected " + expected + ", found " + found + '\n'};
}

} // namespace LefDefParser
