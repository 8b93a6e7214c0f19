#pragma once

#include "libcdb/dbObj.h"
#include "libcdb/layer.h"
#include "libcdb/lpp.h"
#include "libcdb/nameTable.h"

#include <unordered_map>
#include <vector>

namespace cdb {

class cellView;
class instPin;
class library;
class net;

/// A master's names and the view that has them, shared by all instances of that master in one library.
struct masterRef {
    std::string libName;
    std::string cellName;
    std::string viewName;
    library* holder;
    std::shared_ptr<cellView*> handle;

    cellView* resolve() { return handle && *handle ? *handle : search(); }
    cellView* search();
};

enum class PlacementStatus : uint8_t { Unplaced = 1, Placed = 2, Fixed = 3, Cover = 4 };
enum class PlacementSource : uint8_t { None = 1, Netlist = 2, Dist = 3, User = 4, Timing = 5 };

/// The repetition of an array. The pitches are signed and lie along the axes of the cell that holds it,
/// whatever its orientation: rows along y, columns along x.
struct Grid {
    uint16_t rows = 1;
    uint16_t columns = 1;
    int rowPitch = 0;
    int columnPitch = 0;

    /// The grid turned counter-clockwise by any number of quarter turns.
    [[nodiscard]] Grid turned(int turns) const
    {
        Grid grid = *this;
        for (int i = 0; i < (turns & 3); ++i)
            grid = {grid.columns, grid.rows, grid.columnPitch, dbClamp(-int64_t(grid.rowPitch))};
        return grid;
    }

    friend bool operator==(const Grid&, const Grid&) = default;
};

/// A placement of another cell view, its master; with kind `Array`, a grid of them. It lies on
/// `Layer::Instances`.
class inst : public dbObj {
public:
    /// The instance's name. One that was created without a name gets "I" and a number that is free, at the
    /// first time that any name is needed.
    const char* name() const;
    const char* instName() const { return name(); }
    void instName(std::string_view name);
    /// More than 1 for an iterated instance, whose name ends with a bit range.
    int numBits() const;

    /// The names of the master, which need not exist.
    const char* libName() const;
    const char* cellName() const;
    const char* viewName() const;
    /// Names another cell as the master, in the same library and view.
    void cellName(std::string_view name);

    /// The cell view that has the master's names now; null while there is none, and after
    /// `setMaster(nullptr)`.
    cellView* getMaster() const { return m_unbound ? nullptr : m_master->resolve(); }
    /// Binds to `master`, whose names become the master's names. Null leaves the names and unbinds for good.
    void setMaster(cellView* master);

    /// The cell view that holds the instance.
    cellView* owner() const { return m_owner; }

    Point origin() const { return m_origin; }
    void origin(Point origin);
    orient_t orient() const { return m_orient; }
    void orient(orient_t orient);
    double magnification() const { return m_extras ? m_extras->magnification : 1; }
    /// One row and one column unless this is an array.
    const Grid& grid() const { return m_extras ? m_extras->grid : single; }

    /// From the master's coordinates to the owner's, for an element of an array or for a single instance.
    transform getTransform(int row = 0, int column = 0) const
    {
        const transform first(m_orient, m_origin, magnification());
        return first.shifted(double(column) * grid().columnPitch, double(row) * grid().rowPitch);
    }

    /// The master's box, or its boundary, as placed, over all elements. Null without a master.
    Rect bBox() const;
    Rect getBoundary() const;
    /// The box around the placements' boxes.
    static Rect boxOf(layerRange<inst> placements);

    PlacementStatus placementStatus() const { return m_status; }
    void setPlacementStatus(PlacementStatus status) { m_status = status; }
    PlacementSource placementSource() const { return m_source; }
    void setPlacementSource(PlacementSource source) { m_source = source; }
    /// As DEF spells them.
    const char* getPlacementStatusStr() const;
    const char* getPlacementSourceStr() const;

    /// Connects the terminal of that name to `to`, a net of the same cell view. A terminal that exists is
    /// returned, and moved when it is on another net. Null when `to` is.
    instPin* dbCreateInstPin(net* to, std::string_view pinName);
    instPin* dbFindInstPinByName(std::string_view pinName) const;
    void dbDeleteInstPin(instPin* terminal);
    /// The connected terminals in the order of their creation.
    liveRange<instPin> instPins() const;

private:
    friend class cellView;
    friend class PlacedBoxes;
    friend class PlacementsBox;

    /// What few of the millions of instances of a layout have; kept apart, so that the others are small.
    struct Extras {
        Grid grid;
        double magnification = 1;
        const char* name = nullptr;
        std::unique_ptr<nameTable<instPin>> pins;
    };
    static constexpr Grid single{};

    /// An array, or an instance with a magnification other than 1, has its extras from the start.
    inst(ObjKind kind, cellView& owner, masterRef& master, Point origin, orient_t orient,
         double magnification, const Grid& grid)
        : dbObj(kind, Layer::Instances), m_orient(orient), m_origin(origin), m_owner(&owner),
          m_master(&master)
    {
        if (kind == ObjKind::Array || magnification != 1) {
            Extras& held = extras();
            held.grid = grid;
            held.magnification = magnification;
        }
    }
    ~inst();

    /// The extras, made when there are none yet.
    Extras& extras();
    const char* givenName() const { return m_extras ? m_extras->name : nullptr; }
    /// Whether the placement is one copy of its master at its size, whose box is the master's turned and
    /// shifted.
    bool isSingleAtSize() const { return kind() != ObjKind::Array && magnification() == 1; }
    Rect placed(const Rect& masterBox) const;
    void refer(masterRef& master);

    orient_t m_orient;
    PlacementStatus m_status = PlacementStatus::Unplaced;
    PlacementSource m_source = PlacementSource::None;
    bool m_unbound = false;
    Point m_origin;
    cellView* m_owner;
    masterRef* m_master;
    Extras* m_extras = nullptr;
};

/// A box turned and mirrored by an orientation, before it is shifted and kept within the coordinate range.
class OrientedBox {
public:
    OrientedBox() = default;
    OrientedBox(const Rect& box, orient_t orient)
        : m_x1(box.left), m_y1(box.bottom), m_x2(box.right), m_y2(box.top)
    {
        if (isMirrored(orient)) {
            m_y1 = -m_y1;
            m_y2 = -m_y2;
        }
        if (orient & R90) {
            std::swap(m_x1, m_y1);
            std::swap(m_x2, m_y2);
            m_x1 = -m_x1;
            m_x2 = -m_x2;
        }
        if (orient & R180) {
            m_x1 = -m_x1, m_y1 = -m_y1;
            m_x2 = -m_x2, m_y2 = -m_y2;
        }
    }

    [[nodiscard]] Rect shifted(int64_t dx, int64_t dy) const
    {
        return {dbClamp(m_x1 + dx), dbClamp(m_y1 + dy), dbClamp(m_x2 + dx), dbClamp(m_y2 + dy)};
    }

private:
    int64_t m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

/// Works out the boxes of placements. They come in runs of one master and orientation, so the master's box is
/// turned once for each run.
class PlacedBoxes {
public:
    /// The same as `placement.bBox()`.
    Rect of(const inst& placement);

private:
    Rect m_masterBox;
    orient_t m_orient = R0;
    OrientedBox m_turned;
};

/// The box around placements, kept up as they are added. The boxes of those of one master in one orientation
/// lie between the master's box, turned, at the lowest and at the highest of their origins; so only those
/// extremes are gathered, for each master and orientation. The last ones are at hand, since placements often
/// come in runs.
class PlacementsBox {
public:
    /// The placement must stay as it is, and stay, for as long as the box is asked for.
    void add(const inst& placement)
    {
        // Extras are an array's or a magnification's, or a name's.
        const bool continuesRun = m_last && !placement.m_extras && !placement.m_unbound &&
                                  placement.m_master == m_lastKey.master &&
                                  placement.m_orient == m_lastKey.orient;
        if (!continuesRun)
            return addAnother(placement);
        *m_last += placement.m_origin;
    }
    /// The box around the placements with their masters' boxes as they are now.
    [[nodiscard]] Rect box() const;

private:
    void addAnother(const inst& placement);

    struct Key {
        masterRef* master;
        orient_t orient;

        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const
        {
            return std::hash<const masterRef*>()(key.master) ^ key.orient;
        }
    };

    /// Arrays and magnified placements.
    std::vector<const inst*> m_others;
    std::unordered_map<Key, Rect, KeyHash> m_origins;
    Key m_lastKey{};
    Rect* m_last = nullptr;
};

} // namespace cdb
