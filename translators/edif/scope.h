#pragma once

#include "libcpp/cpp_hash.h"
#include "libcpp/cpp_string.h"

#include <utility>

namespace io::edif {

/// What a file has defined under the identifiers of one name space. EDIF ignores the case of identifiers, but
/// some writers do not, so the same spelling is preferred. The identifiers' text must outlive the scope.
template <class Definition>
class Scope {
public:
    /// The definition of `identifier`, which is made when it is new. It stays where it is.
    Definition& define(std::string_view identifier)
    {
        const auto [entry, isNew] = m_exact.try_emplace(identifier);
        if (isNew)
            m_unfolded.push_back(&*entry);
        return entry->second;
    }

    /// Null unless the identifier has been defined in this very spelling.
    Definition* findExactly(std::string_view identifier)
    {
        const auto found = m_exact.find(identifier);
        return found == m_exact.end() ? nullptr : &found->second;
    }

    /// Null for an identifier that has not been defined.
    Definition* find(std::string_view identifier)
    {
        if (Definition* definition = findExactly(identifier))
            return definition;
        // Few files get here, so only they pay for a second table.
        for (auto* entry : std::exchange(m_unfolded, {}))
            m_folded.emplace(cppToLower(entry->first), &entry->second);
        const auto found = m_folded.find(cppToLower(identifier));
        return found == m_folded.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::string_view, Definition> m_exact;
    std::vector<std::pair<const std::string_view, Definition>*> m_unfolded;
    cppStringMap<Definition*> m_folded;
};

} // namespace io::edif
