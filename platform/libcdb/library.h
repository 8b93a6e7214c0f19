#pragma once

#include "libcdb/cellView.h"
#include "libcdb/routingRules.h"
#include "libcdb/techFile.h"

#include <deque>

namespace cdb {

/// A view name within a library. Its kind holds for every cell view of that name that has none of its own.
class view {
public:
    explicit view(std::string_view name);
    const char* name() const { return m_name.c_str(); }

    ViewKind kind;

private:
    std::string m_name;
};

/// A name with one or more cell views. It goes when its last view is deleted.
class cell {
public:
    cell(library& owner, std::string_view name) : m_lib(&owner), m_name(name) {}

    library* lib() const { return m_lib; }
    const char* name() const { return m_name.c_str(); }

    /// The views in the order of their creation, as they are now.
    std::vector<cellView*> cellViews() const;
    cellView* dbFindCellViewByView(std::string_view viewName) const;

private:
    friend class library;

    library* m_lib;
    std::string m_name;
    std::vector<std::unique_ptr<cellView>> m_views;
};

/// Cells with a technology and units. A library is open, in `db::m_libs`, for as long as it exists.
class library {
public:
    explicit library(std::string_view name);
    ~library();
    library(const library&) = delete;
    library& operator=(const library&) = delete;

    /// Empty for a library that has no name yet.
    const char* libName() const { return m_name.c_str(); }
    /// Renames the library; instances follow.
    void libName(std::string_view name);

    techFile* tech() { return &m_tech; }
    const techFile* tech() const { return &m_tech; }

    /// Database units per user unit, 1000 at first.
    int dbuPerUU() const { return m_dbuPerUU; }
    /// Sets the units, to a value above 0, and the size of a database unit as for a user unit of one micron,
    /// without changing the size of anything the library holds: what it holds is multiplied by new / old.
    /// When that is not a whole number, or would carry a coordinate out of range, and the library holds a
    /// distance other than 0, the units stay, the error is reported and the answer is false.
    bool setDbuPerUU(int units);
    /// The size of a database unit in metres.
    double metresPerDbu = 1e-9;
    /// 1 when the user unit is the inch, 0 when it is the micron.
    int userUnits = 0;

    /// The units per micron of LEF data: the database units until they are set.
    int lefUnits() const { return m_lefUnits > 0 ? m_lefUnits : m_dbuPerUU; }
    /// Whether the database units are those that a LEF declared. A change of units makes them no LEF's.
    bool hasLefUnits() const { return m_lefUnits > 0; }
    void setLefUnits(int units) { m_lefUnits = units; }
    /// What LEF and DEF files have declared; 0 or empty until one does.
    int defUnits = 0;
    std::string dividerChar;
    std::string defBusBitChars;
    std::string lefBusBitChars;

    Date createDate;
    Date modDate;

    // Cells and views

    /// Mode 'r' gives an existing cell view, which can still be changed, or null. 'a' makes a missing one,
    /// and 'w' also empties one that exists. The answer is null for an empty name.
    cellView* dbOpenCellView(std::string_view cellName, std::string_view viewName, char mode);
    cellView* dbFindCellViewByName(std::string_view cellName, std::string_view viewName) const;
    /// Instances of the view are left without a master. False when there is no such view.
    bool dbDeleteCellView(std::string_view cellName, std::string_view viewName);
    /// Gives the cell `from`, if there is one, and every placement of a cell of that name in this library,
    /// in any open library, the name `to`. The cell comes last in the order of cells. False, and nothing
    /// changes, when the library has a cell named `to`.
    bool dbRenameCell(std::string_view from, std::string_view to);

    cell* dbFindCellByName(std::string_view name) const { return m_cells.find(name); }
    /// Null until a cell view of that name has been opened.
    view* dbFindViewByName(std::string_view name) const { return m_viewsByName.find(name); }

    /// The cells in the order of their creation.
    liveRange<cell> cells() const { return m_cells.all(); }
    /// The views of all cells, cell by cell, as they are now.
    std::vector<cellView*> cellViews() const;

    /// Updates every cell view, masters before the views that place them, so that all boxes are right.
    /// Instances need no binding: they find their masters by name.
    void dbBindInstMasters();

    // Vias and multi-part path templates, in the order of their creation

    /// Returns the library's via of that name. One that exists stays as it is, unless `replace` is set: then
    /// it, and so each of its instances, takes the new definition.
    via* addVia(via definition, bool replace = false);
    via* getViaByName(std::string_view name) const { return m_viasByName.find(name); }
    const std::deque<via>& vias() const { return m_vias; }

    /// The template of that name, made when it is missing and emptied when it is not.
    mppRule* createMPPRule(std::string_view name);
    mppRule* getMPPRule(std::string_view name) const { return m_mppRulesByName.find(name); }
    /// Adds a part to the template, which is made when it is missing.
    void addMPPLayer(std::string_view ruleName, const mppLayer& part);

    // Routing rules

    /// The rule of that name, made when it is missing and emptied when it is not.
    nonDefRule* createNonDefRule(std::string_view name);
    nonDefRule* getNonDefRule(std::string_view name) const { return m_nonDefRulesByName.find(name); }
    const std::deque<nonDefRule>& nonDefRules() const { return m_nonDefRules; }

    std::vector<dbSegParam> segParams;
    /// By their numbers.
    std::map<int, style> styles;

private:
    friend class cellView;
    friend class inst;
    friend struct masterRef;

    masterRef& refTo(std::string_view libName, std::string_view cellName, std::string_view viewName);
    masterRef& refTo(cellView& master);
    void changeUnits(unitChange& change);
    static std::shared_ptr<cellView*> handleOf(const cellView& master) { return master.m_handle; }

    std::string m_name;
    techFile m_tech;
    int m_dbuPerUU = 1000;
    int m_lefUnits = 0;

    std::deque<view> m_views;
    nameTable<view> m_viewsByName;
    /// Owns the cells.
    nameTable<cell> m_cells;
    std::deque<via> m_vias;
    nameTable<via> m_viasByName;
    std::deque<mppRule> m_mppRules;
    nameTable<mppRule> m_mppRulesByName;
    std::deque<nonDefRule> m_nonDefRules;
    nameTable<nonDefRule> m_nonDefRulesByName;
    std::deque<masterRef> m_refs;
    cppStringMap<std::vector<masterRef*>> m_refsByCell;
    /// The reference that `refTo` gave last.
    masterRef* m_lastRef = nullptr;
};

} // namespace cdb
