// Values that few of millions of objects have, kept beside them rather than in each.
#pragma once

#include <mutex>
#include <unordered_map>

namespace cdb {

/// The `Value`s of the objects that have one, by object. Objects of several views may be made on several
/// threads at once, so the table is shared under a lock; a value stays in its place while it is there.
template <class Value>
class sideTable {
public:
    /// The one table of `Value`s. Never destroyed, since objects that outlive `main` may still drop theirs.
    static sideTable& instance()
    {
        static sideTable& table = *new sideTable;
        return table;
    }

    /// Null when the object has none.
    Value* find(const void* object)
    {
        const std::scoped_lock lock(m_mutex);
        const auto found = m_values.find(object);
        return found == m_values.end() ? nullptr : &found->second;
    }

    /// The object's value, made if it has none.
    Value& of(const void* object)
    {
        const std::scoped_lock lock(m_mutex);
        return m_values[object];
    }

    void erase(const void* object)
    {
        const std::scoped_lock lock(m_mutex);
        m_values.erase(object);
    }

    /// Gives the value of `from` to `to`, which has none.
    void move(const void* from, const void* to)
    {
        const std::scoped_lock lock(m_mutex);
        auto entry = m_values.extract(from);
        entry.key() = to;
        m_values.insert(std::move(entry));
    }

private:
    sideTable() = default;

    std::mutex m_mutex;
    std::unordered_map<const void*, Value> m_values;
};

} // namespace cdb
