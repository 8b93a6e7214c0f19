/*
 * Keeps two indexes over the same records, one for reading by the name in the file and one for
 * writing by cell name. Both hold pointers into the host's list.
 */
#include "translators/common/cellMap.h"

namespace io {

void CellMap::add(const CellMapRecord& record)
{
    // `emplace` leaves an existing entry alone, so the first record for a name wins.
    m_byNameInFile.emplace(record.nameInFile, &record);
    m_byCell[record.cellName].push_back(&record);
}

const CellMapRecord* CellMap::find(std::string_view nameInFile) const
{
    if (m_byNameInFile.empty())
        return nullptr;
    const auto found = m_byNameInFile.find(nameInFile);
    return found == m_byNameInFile.end() ? nullptr : found->second;
}

const char* CellMap::nameInFile(const cdb::cellView& view) const
{
    return nameInFile(view.libName(), view.cellName(), view.viewName());
}

const char* CellMap::nameInFile(const cdb::inst& instance) const
{
    // Most maps are empty, and a layout may have millions of instances.
    if (m_byCell.empty())
        return instance.cellName();
    return nameInFile(instance.libName(), instance.cellName(), instance.viewName());
}

const char* CellMap::nameInFile(const char* libName, const char* cellName, const char* viewName) const
{
    if (m_byCell.empty())
        return cellName;
    if (const auto found = m_byCell.find(cellName); found != m_byCell.end()) {
        // Library and view must both match. If only the layout view of TOP is mapped, its abstract
        // view is still written as TOP.
        for (const CellMapRecord* record : found->second) {
            if (record->libName == libName && record->viewName == viewName)
                return record->nameInFile.c_str();
        }
    }
    return cellName;
}

} // namespace io
