// Cell-name maps: which cell view of the database a name in a GDSII or OASIS file stands for.
#pragma once

#include "libcdb/cellView.h"
#include "translators/common/api.h"

#include <list>

namespace io {

/// One entry of a cell-name map.
struct LAYOUTIO_API CellMapRecord {
    /// Copies the names.
    CellMapRecord(std::string_view lib, std::string_view cell, std::string_view view, std::string_view inFile)
        : libName(lib), cellName(cell), viewName(view), nameInFile(inFile)
    {}

    friend bool operator==(const CellMapRecord&, const CellMapRecord&) = default;

    std::string libName;
    std::string cellName;
    std::string viewName;
    std::string nameInFile;
};

/// Searches a host's list of records, in which the first match wins. The list must outlive this object.
class CellMap {
public:
    CellMap() = default;

    /// `records` may be null.
    template <class Record>
    explicit CellMap(const std::list<Record>* records)
    {
        if (records) {
            for (const CellMapRecord& record : *records)
                add(record);
        }
    }

    /// The record for a name in the file, or null.
    const CellMapRecord* find(std::string_view nameInFile) const;

    /// The name under which a cell view, or an instance's master, is written: its record's, or else its
    /// cell's.
    const char* nameInFile(const cdb::cellView& view) const;
    const char* nameInFile(const cdb::inst& instance) const;

private:
    void add(const CellMapRecord& record);
    const char* nameInFile(const char* libName, const char* cellName, const char* viewName) const;

    cppStringMap<const CellMapRecord*> m_byNameInFile;
    cppStringMap<std::vector<const CellMapRecord*>> m_byCell;
};

} // namespace io

/// The records of each translator, made from a library, cell and view name and the name in the file.
struct LAYOUTIO_API gdsReadCellMap : io::CellMapRecord {
    using CellMapRecord::CellMapRecord;
};
struct LAYOUTIO_API gdsWriteCellMap : io::CellMapRecord {
    using CellMapRecord::CellMapRecord;
};
struct LAYOUTIO_API oasisReadCellMap : io::CellMapRecord {
    using CellMapRecord::CellMapRecord;
};
struct LAYOUTIO_API oasisWriteCellMap : io::CellMapRecord {
    using CellMapRecord::CellMapRecord;
};
