// What goes into an EDIF file, and in which order.
#pragma once

#include "libcdb/library.h"
#include "translators/common/nameList.h"

namespace io::edif {

/// A cell of a library form.
struct CellOutline {
    const cdb::cell* cell;
    /// Gives the ports: the symbol, or else the view that stands for the cell.
    const cdb::cellView* interface;
    /// Whether that view's figures are a symbol.
    bool hasSymbol;
    /// Null unless the view that was named or walked has instances, or is a schematic that draws something.
    const cdb::cellView* contents;
    /// Whether the view is a drawing of its own, such as a title block or a page frame, that is written whole
    /// under its own name.
    bool isDrawing = false;

    auto instances() const { return contents ? contents->insts() : decltype(contents->insts())(); }
};

struct LibraryOutline {
    const cdb::library* lib;
    std::vector<CellOutline> cells;
};

/// The library forms for `top`: one for each open library that is not external, with those of its cells that
/// the hierarchy uses. They follow the order of `db::m_libs`, except that everything is defined before it is
/// used; for that, libraries that use each other come in several forms. Reports instances that it cannot
/// follow.
std::vector<LibraryOutline> outlineLibraries(cdb::cellView& top, const NameList& externalLibs);

} // namespace io::edif
