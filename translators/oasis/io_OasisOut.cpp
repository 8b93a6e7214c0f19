/*
 * Collects the export's settings in one options record, answers name queries from its cell map,
 * and has a temporary Writer produce the file.
 */
#include "translators/oasis/io_OasisOut.h"

#include "translators/oasis/oasisWriter.h"

void io_OasisOut::setViews(const char* views)
{
    m_options.views = io::unquotedNames(views);
}

void io_OasisOut::setCells(bool allCells, const char* cellList)
{
    m_options.allCells = allCells;
    if (!allCells && cellList)
        m_options.cells = io::unquotedNames(cellList);
}

void io_OasisOut::setMapList(const std::list<oasisWriteCellMap>* mapList)
{
    m_options.cellMap = io::CellMap(mapList);
}

const char* io_OasisOut::getCellName(const cdb::cellView* view) const
{
    return m_options.cellMap.nameInFile(*view);
}

const char* io_OasisOut::getInstName(const cdb::inst* instance) const
{
    return m_options.cellMap.nameInFile(*instance);
}

void io_OasisOut::write()
{
    // The Writer's constructor dereferences the library, so the pointer is checked first.
    cppCheckPointer(m_options.lib, "lib");
    io::oasis::Writer(*this, m_options).write();
}
