/*
 * Joins a line with its '+' continuations in one buffer and cuts that into tokens. The tokens are
 * views into the buffer, so they end with the next `read`, and whoever needs them longer must copy
 * them. `takeGroup` then walks through the bracketed fields from where the last call stopped. A
 * missing token throws, while an unusable number only gives a warning.
 */
#include "translators/dspf/dspfLine.h"

#include "libcdb/db.h"
#include "translators/common/spiceNumber.h"

#include <algorithm>
#include <cfloat>

namespace io {

bool DspfLine::read(cppStreamReader& file)
{
    m_tokens.clear();
    while (m_tokens.empty() && file.readLine(m_text)) {
        ++m_number;
        while (file.peek() == '+' && file.readLine(m_continuation)) {
            ++m_number;
            m_continuation.front() = ' ';
            m_text += m_continuation;
        }
        split();
    }
    m_nextGroup = 1;
    return !m_tokens.empty();
}

void DspfLine::split()
{
    // The database's names end at a zero byte, so no token may hold one.
    const auto isGap = [](char c) { return cppIsSpace(c) || c == '\0'; };
    for (auto at = m_text.cbegin(); (at = std::find_if_not(at, m_text.cend(), isGap)) != m_text.cend();) {
        const auto end = std::find_if(at, m_text.cend(), isGap);
        m_tokens.emplace_back(std::exchange(at, end), end);
    }
}

std::string_view DspfLine::at(Tokens tokens, size_t index)
{
    if (index >= tokens.size())
        throw DspfFault("Too few fields");
    return tokens[index];
}

DspfLine::Tokens DspfLine::takeGroup()
{
    m_group.clear();
    const size_t first = m_nextGroup;
    // Only the first group may lack its opening bracket.
    if (first > 1 && (first == size() || !m_tokens[first].starts_with('(')))
        return m_group;
    for (bool isClosed = false; !isClosed && m_nextGroup < size(); ++m_nextGroup) {
        std::string_view field = m_tokens[m_nextGroup];
        if (m_nextGroup == first && field.starts_with('('))
            field.remove_prefix(1);
        // A name may have brackets of its own, as in "d(3)".
        isClosed = field.ends_with(')') && std::ranges::count(field, ')') > std::ranges::count(field, '(');
        field.remove_suffix(isClosed);
        if (!field.empty())
            m_group.push_back(field);
    }
    // Throws for empty brackets or a keyword without fields, so an empty result can only mean that
    // no group is left.
    at(m_group, 0);
    return m_group;
}

double DspfLine::value(size_t index) const
{
    const std::optional<double> number = spiceNumber((*this)[index]);
    // Also refuses NaN and what exceeds a float, as callers narrow the result.
    if (number && std::abs(*number) <= FLT_MAX)
        return *number;
    db::warn("Value %s at line %u is taken as 0\n", std::string(m_tokens[index]).c_str(), m_number);
    return 0;
}

void DspfLine::report(const std::string& fault) const
{
    db::error("%s at line %u\n", fault.c_str(), m_number);
}

} // namespace io
