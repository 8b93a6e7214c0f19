// The lines and words of a CDL file, as the reader and the flattener both see them.
#pragma once

#include "libcpp/cpp_streamreader.h"
#include "libcpp/cpp_string.h"

#include <span>

namespace io {

using CdlWords = std::span<const std::string_view>;

/// Reads logical lines: a line together with the '+' lines that continue it. Blank lines are skipped.
class CdlLines {
public:
    /// Throws when the file cannot be opened.
    explicit CdlLines(const std::string& fileName) : m_file(fileName) {}

    /// Moves on to the next line. At the end of the file it is false, and there are no words.
    bool next();

    /// The words of the line. Each is followed by a zero byte, and holds until the next line is read.
    CdlWords words() const { return m_words; }
    /// Whether the first word is `keyword`, in any case.
    bool is(std::string_view keyword) const { return cppIsEqualNoCase(m_words.front(), keyword); }
    /// The number, from 1, of the last physical line that belongs to the line.
    int number() const { return m_number; }

private:
    /// Makes `m_ahead` the next physical line that is not blank, or empty at the end of the file.
    void readAhead();
    void split();

    cppStreamReader m_file;
    std::string m_text;
    std::vector<std::string_view> m_words;
    int m_number = 0;
    std::string m_ahead;
    int m_linesRead = 0;
};

/// A word of the form NAME=VALUE. Without a '=' the whole word is the value.
struct CdlParameter {
    explicit CdlParameter(std::string_view word);

    bool isNamed = false;
    std::string_view name;
    std::string_view value;
};

/// The words before the first one that holds a '='.
CdlWords positionalWords(CdlWords words);

/// Whether `word` begins with a digit, a sign or a point.
bool beginsLikeNumber(std::string_view word);

/// An X line: `Xname NODE... [/] MASTER PARAMETER...`.
struct CdlCall {
    explicit CdlCall(CdlWords line);

    CdlWords nodes;
    /// Empty when the line names none.
    std::string_view master;
    CdlWords parameters;
};

/// Whether a Q line has a fourth node before its model: `Qname C B E SUBSTRATE MODEL`.
bool hasSubstrateNode(CdlWords line);

/// A word of a *.PININFO line: `PIN:DIRECTION`.
struct CdlPinInfo {
    explicit CdlPinInfo(std::string_view word);

    std::string pin;
    std::string direction;
};

// What both readers warn of.
void warnOfMissingEnds(const char* subckt, int line);
void warnOfRepeatedPin(const char* pin, const char* subckt, int line);
void warnOfNodeCount(const char* instance, const char* parent, size_t nodes, const char* master, size_t pins);

} // namespace io
