#pragma once

#include "libcpp/cpp_hash.h"

#include <functional>

namespace io {

/// Gives out names of one name space that nothing else has: a stem as it stands, or else the stem with '_'
/// and a number. Each stem keeps the next number to try, so that many names made from one stem cost one
/// lookup each, and not one for each name made before.
class FreshNames {
public:
    /// `isTaken` tells of the names that are in use without having been given out here; it may be empty.
    explicit FreshNames(std::function<bool(std::string_view)> isTaken = {}) : m_isTaken(std::move(isTaken)) {}

    bool isFree(std::string_view name) const
    {
        return !m_given.contains(name) && !(m_isTaken && m_isTaken(name));
    }

    /// Keeps `name` from being given out.
    void reserve(std::string_view name) { m_given.emplace(name); }

    /// A free name made from `stem`, which is then taken.
    std::string take(std::string_view stem)
    {
        std::string name(stem);
        if (!isFree(name)) {
            int& next = m_nextNumber.try_emplace(std::string(stem), 1).first->second;
            do
                name = std::string(stem) + '_' + std::to_string(next++);
            while (!isFree(name));
        }
        reserve(name);
        return name;
    }

private:
    std::function<bool(std::string_view)> m_isTaken;
    cppStringSet m_given;
    cppStringMap<int> m_nextNumber;
};

} // namespace io
