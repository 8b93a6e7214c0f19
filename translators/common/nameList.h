#pragma once

#include "libcpp/cpp_string.h"

#include <algorithm>

namespace io {

/// The names that the host gave in one string, in their order.
class NameList {
public:
    NameList() = default;

    /// Splits `list`, which may be null, at any of the `separators`.
    explicit NameList(const char* list, std::string_view separators = ", \t\n\v\f\r")
    {
        for (const std::string_view name : cppSplit(list ? list : "", separators))
            m_names.emplace_back(name);
    }

    void add(std::string_view name) { m_names.emplace_back(name); }

    bool contains(std::string_view name) const { return std::ranges::find(m_names, name) != m_names.end(); }
    bool empty() const { return m_names.empty(); }
    auto begin() const { return m_names.begin(); }
    auto end() const { return m_names.end(); }

    /// The names with a blank between each two.
    std::string joined() const
    {
        std::string text;
        for (const std::string& name : m_names)
            text += (text.empty() ? "" : " ") + name;
        return text;
    }

private:
    std::vector<std::string> m_names;
};

} // namespace io
