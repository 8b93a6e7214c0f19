/*
 * Joins the physical lines of a CDL file into logical lines and cuts them into words, then picks
 * calls, parameters and pin directions out of those words. CdlLines keeps one physical line read
 * ahead, since only the following line shows whether the current one continues. The words are
 * views into one buffer that the next call of next() overwrites, so whatever must last longer has
 * to be copied.
 */
#include "translators/cdl/cdlLines.h"

#include "libcdb/db.h"

#include <algorithm>
#include <climits>

namespace io {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

/// Names are handed on as C strings, so a zero byte cannot be part of one.
bool separatesWords(char c)
{
    return cppIsSpace(c) || c == '\0';
}

} // namespace

bool CdlLines::next()
{
    if (m_linesRead == 0)
        readAhead();
    m_words.clear();
    // A line of nothing but "+" yields no words, so the loop goes on to the next line.
    while (m_words.empty() && !m_ahead.empty()) {
        m_text.clear();
        do {
            // The comparison serves as the start offset, 1 to skip a '+' and 0 otherwise. The
            // added space keeps words of joined lines apart and gives the last word a separator
            // for split() to end it at.
            m_text.append(m_ahead, m_ahead.front() == '+').push_back(' ');
            m_number = m_linesRead;
            readAhead();
        } while (m_ahead.starts_with('+'));
        split();
    }
    return !m_words.empty();
}

void CdlLines::readAhead()
{
    while (m_file.readLine(m_ahead)) {
        // Only the first physical line can carry the mark, so this has to come before the count
        // goes up.
        if (m_linesRead == 0 && m_ahead.starts_with(byteOrderMark))
            m_ahead.erase(0, byteOrderMark.size());
        m_linesRead += m_linesRead < INT_MAX;
        // Leading blanks go here so that an indented '+' is still seen as a continuation.
        m_ahead.erase(m_ahead.begin(), std::ranges::find_if_not(m_ahead, separatesWords));
        if (!m_ahead.empty())
            return;
    }
}

void CdlLines::split()
{
    const char* start = m_text.data();
    for (char& c : m_text) {
        if (!separatesWords(c))
            continue;
        if (&c != start)
            m_words.emplace_back(start, &c - start);
        // Overwriting the separator ends the word before it as a C string; runs of separators give
        // no empty words.
        c = '\0';
        start = &c + 1;
    }
}

CdlParameter::CdlParameter(std::string_view word) : value(word)
{
    // Splits at the first '=': A=B=C has the name A and the value B=C.
    if (const size_t equals = word.find('='); equals != word.npos) {
        isNamed = true;
        name = word.substr(0, equals);
        value = word.substr(equals + 1);
    }
}

CdlWords positionalWords(CdlWords words)
{
    const auto isNamed = [](std::string_view word) { return CdlParameter(word).isNamed; };
    return {words.begin(), std::ranges::find_if(words, isNamed)};
}

bool beginsLikeNumber(std::string_view word)
{
    return !word.empty() && (cppIsDigit(word[0]) || word[0] == '+' || word[0] == '-' || word[0] == '.');
}

// For "X1 a b / inv W=1" the slash is at 2 and the master at 3, so the nodes are a and b and the
// parameters W=1. Without a slash the last positional word is the master. The line must hold at
// least its first word.
CdlCall::CdlCall(CdlWords line)
{
    const CdlWords words = line.subspan(1);
    const CdlWords positional = positionalWords(words);
    if (positional.empty())
        return;
    const size_t slash = std::ranges::find(positional, "/") - positional.begin();
    const bool hasSlash = slash < positional.size();
    const size_t masterAt = hasSlash ? slash + 1 : positional.size() - 1;
    // A slash with nothing positional behind it names no master, so all members stay empty.
    if (masterAt == positional.size())
        return;
    nodes = words.first(masterAt - hasSlash);
    master = words[masterAt];
    parameters = words.subspan(masterAt + 1);
}

bool hasSubstrateNode(CdlWords line)
{
    // Behind a model there may be an area and the word OFF, but no other name.
    return positionalWords(line).size() > 5 && cppIsLetter(line[5][0]) && !cppIsEqualNoCase(line[5], "off");
}

CdlPinInfo::CdlPinInfo(std::string_view word)
{
    // The pin may be a bus, with a colon of its own.
    const size_t colon = word.ends_with('>') ? word.npos : word.rfind(':');
    pin = word.substr(0, colon);
    if (colon != word.npos)
        direction = word.substr(colon + 1);
}

void warnOfMissingEnds(const char* subckt, int line)
{
    db::warn("Subckt %s ends at line %d without .ENDS\n", subckt, line);
}

void warnOfRepeatedPin(const char* pin, const char* subckt, int line)
{
    db::warn("Pin %s of subckt %s is repeated at line %d; only its last position is connected\n", pin, subckt,
             line);
}

void warnOfNodeCount(const char* instance, const char* parent, size_t nodes, const char* master, size_t pins)
{
    db::warn("Instance %s in %s has %zu nodes, but its master %s has %zu pins\n", instance, parent, nodes,
             master, pins);
}

} // namespace io
