#pragma once

#include "libcpp/cpp_hash.h"
#include "libcpp/cpp_string.h"

namespace io {

/// The names that the host gave in one string, in their order. A writer asks whether each of millions of
/// objects is named, so `contains` takes the same time however many names there are.
class NameList {
public:
    NameList() = default;

    /// Splits `list`, which may be null, at any of the `separators`.
    explicit NameList(const char* list, std::string_view separators = ", \t\n\v\f\r")
    {
        for (const std::string_view name : cppSplit(list ? list : "", separators))
            add(name);
    }

    void add(std::string_view name)
    {
        m_names.emplace_back(name);
        m_set.emplace(name);
    }

    bool contains(std::string_view name) const { return m_set.contains(name); }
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
    cppStringSet m_set;
};

} // namespace io
