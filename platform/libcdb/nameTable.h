#pragma once

#include "libcdb/liveRange.h"
#include "libcpp/cpp_hash.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace cdb {

/// Objects in the order in which they were added, found by their `name()`. It owns neither. Of several
/// objects with one name the latest is found. An object's name must not change while it is in the table.
template <class T>
class nameTable {
public:
    T* find(std::string_view name) const
    {
        const size_t position = positionOf(name);
        return position < m_entries.size() ? m_entries[position] : nullptr;
    }

    void add(T* object)
    {
        m_entries.push_back(object);
        ++m_count;
        if (m_entries.size() <= searchedLinearly)
            return;
        if (2 * m_entries.size() > m_slots.size())
            rebuildIndex();
        else
            index(m_entries.size() - 1);
    }

    void remove(T* object)
    {
        size_t position = positionOf(object->name());
        if (position == m_entries.size() || m_entries[position] != object)
            position = std::ranges::find(m_entries, object) - m_entries.begin();
        if (position == m_entries.size())
            return;
        m_entries[position] = nullptr;
        --m_count;
        if (m_hasRepeats)
            uncoverEarlier(object->name(), position);
    }

    liveRange<T> all() const { return liveRange<T>(m_entries); }
    size_t size() const { return m_count; }

private:
    /// Most tables are tiny (the pins of a gate), and those need no index.
    static constexpr size_t searchedLinearly = 8;

    /// Open addressing. The slot of a removed entry stays, so that the search goes on past it.
    struct Slot {
        uint32_t hash = 0;
        uint32_t positionPlusOne = 0;
    };

    bool isNamed(size_t position, std::string_view name) const
    {
        return m_entries[position] && name == m_entries[position]->name();
    }

    /// The slot that holds `name`, or the free one where it belongs.
    size_t slotOf(std::string_view name, uint32_t hash) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t at = hash & mask;
        while (m_slots[at].positionPlusOne &&
               (m_slots[at].hash != hash || !isNamed(m_slots[at].positionPlusOne - 1, name)))
            at = (at + 1) & mask;
        return at;
    }

    /// The position of the latest entry of that name, or the end.
    size_t positionOf(std::string_view name) const
    {
        size_t positionPlusOne = m_entries.size();
        if (!m_slots.empty())
            positionPlusOne = m_slots[slotOf(name, cppXorHashString(name))].positionPlusOne;
        while (positionPlusOne > 0 && m_slots.empty() && !isNamed(positionPlusOne - 1, name))
            --positionPlusOne;
        return positionPlusOne > 0 ? positionPlusOne - 1 : m_entries.size();
    }

    void index(size_t position)
    {
        const std::string_view name = m_entries[position]->name();
        const uint32_t hash = cppXorHashString(name);
        Slot& slot = m_slots[slotOf(name, hash)];
        m_hasRepeats |= slot.positionPlusOne != 0;
        slot = {hash, static_cast<uint32_t>(position + 1)};
    }

    void rebuildIndex()
    {
        m_slots.assign(std::bit_ceil(2 * m_entries.size() + 1), Slot());
        for (size_t position = 0; position < m_entries.size(); ++position) {
            if (m_entries[position])
                index(position);
        }
    }

    /// Makes an entry findable again that a removed one of the same name had hidden.
    void uncoverEarlier(std::string_view name, size_t removed)
    {
        for (size_t position = find(name) ? 0 : removed; position-- > 0;) {
            if (isNamed(position, name))
                return index(position);
        }
    }

    std::vector<T*> m_entries;
    std::vector<Slot> m_slots;
    uint32_t m_count = 0;
    bool m_hasRepeats = false;
};

} // namespace cdb
