#pragma once

#include "libcpp/cpp_string.h"

namespace cdb {

/// The words of a text.
class wlist {
public:
    /// Splits `text` at any of the `delimiters`. No word is empty.
    static wlist parseString(std::string_view text, std::string_view delimiters)
    {
        wlist list;
        for (const std::string_view word : cppSplit(text, delimiters))
            list.m_words.emplace_back(word);
        return list;
    }

    /// The word at `n`, counting from 1, or null.
    const char* nthelem(size_t n) const { return n - 1 < m_words.size() ? m_words[n - 1].c_str() : nullptr; }

    /// The first word, or null; and the list without it.
    const char* car() const { return nthelem(1); }
    wlist cdr() const
    {
        wlist rest;
        rest.m_words.assign(m_words.begin() + !m_words.empty(), m_words.end());
        return rest;
    }

private:
    std::vector<std::string> m_words;
};

} // namespace cdb
