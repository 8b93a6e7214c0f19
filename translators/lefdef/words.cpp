/*
 * Translates between the words of LEF and DEF and the database's codes, in most cases by position:
 * a word's place in its list, added to the first code, gives the code. The lists must therefore
 * keep the order in which the enumerations are declared.
 */
#include "translators/lefdef/words.h"

namespace io {
namespace {

/// `words` stand in the order of their codes, from `first` on.
template <class Code>
std::optional<Code> codeOf(std::string_view word, Code first, std::initializer_list<std::string_view> words)
{
    // The match is exact, including case. "INOUT" stands at index 2 of the directions and so gives
    // the code two after Input.
    const auto* found = std::ranges::find(words, word);
    if (found == words.end())
        return std::nullopt;
    return Code(static_cast<int>(first) + (found - words.begin()));
}

/// In the order of `defiOrient`.
constexpr orient_t defOrients[] = {R0, R90, R180, R270, MY, MXR90, MX, MYR90};

} // namespace

std::optional<db_PinDirection> directionNamed(std::string_view word)
{
    // "OUTPUT TRISTATE" is one entry, so the caller must pass both words as one string with a
    // single blank.
    return codeOf(word, db_PinDirection::Input, {"INPUT", "OUTPUT", "INOUT", "FEEDTHRU", "OUTPUT TRISTATE"});
}

std::optional<cdb::PinShape> pinShapeNamed(std::string_view word)
{
    return codeOf(word, cdb::PinShape::Abutment, {"ABUTMENT", "RING", "FEEDTHRU"});
}

std::optional<cdb::SignalUse> useNamed(std::string_view word, bool withTies)
{
    const auto use = codeOf(word, cdb::SignalUse::Signal,
                            {"SIGNAL", "ANALOG", "CLOCK", "GROUND", "POWER", "RESET", "SCAN", "TIEOFF"});
    // The tie words are tried only when the common list has no match.
    return use || !withTies ? use : codeOf(word, cdb::SignalUse::TieHi, {"TIEHI", "TIELO"});
}

std::optional<cdb::ShapeType> shapeTypeNamed(std::string_view word)
{
    return codeOf(word, cdb::ShapeType::Ring,
                  {"RING", "PADRING", "BLOCKRING", "STRIPE", "FOLLOWPIN", "IOWIRE", "COREWIRE", "BLOCKWIRE",
                   "BLOCKAGEWIRE", "FILLWIRE", "DRCFILL"});
}

std::optional<cdb::PlacementSource> sourceNamed(std::string_view word)
{
    return codeOf(word, cdb::PlacementSource::Netlist, {"NETLIST", "DIST", "USER", "TIMING"});
}

orient_t orientOf(LefDefParser::defiOrient orient)
{
    return defOrients[static_cast<size_t>(orient)];
}

const char* getDEFOrient(orient_t orient)
{
    // The same table read backwards: the index of the orientation is its DEF code.
    return defiOrientStr(LefDefParser::defiOrient(std::ranges::find(defOrients, orient) - defOrients));
}

} // namespace io
