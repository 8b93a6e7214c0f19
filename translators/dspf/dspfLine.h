#pragma once

#include "libcpp/cpp_streamreader.h"

#include <span>
#include <stdexcept>

namespace io {

/// What is wrong with a line. The reader reports it with the line's number, and goes on with the next.
struct DspfFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A line of a DSPF file with its continuation lines, as tokens.
class DspfLine {
public:
    using Tokens = std::span<const std::string_view>;

    /// Reads the next line that is not blank; false at the end of the file.
    bool read(cppStreamReader& file);

    /// The number of physical lines read so far.
    unsigned number() const { return m_number; }
    size_t size() const { return m_tokens.size(); }
    /// Throws a `DspfFault` for a token that the line lacks.
    std::string_view operator[](size_t index) const { return at(m_tokens, index); }
    static std::string_view at(Tokens tokens, size_t index);
    /// The tokens from `index` on.
    Tokens from(size_t index) const { return Tokens(m_tokens).subspan(std::min(index, size())); }

    /// Takes the fields of the next pair of brackets after the keyword, as in `*|S (a:1 0.5 2)`. None when no
    /// further pair follows. They hold until the next call.
    Tokens takeGroup();

    /// The number at `index`, scaled by its SPICE suffix; 0, with a warning, for a token that is none.
    double value(size_t index) const;

    /// Reports an error of this line.
    void report(const std::string& fault) const;

private:
    void split();

    std::string m_text;
    std::string m_continuation;
    std::vector<std::string_view> m_tokens;
    std::vector<std::string_view> m_group;
    size_t m_nextGroup = 0;
    unsigned m_number = 0;
};

} // namespace io
