#pragma once

#include "libcdb/db.h"
#include "libcdb/inst.h"
#include "libcdb/layer.h"
#include "libcdb/lpp.h"
#include "libcdb/mpp.h"
#include "libcdb/net.h"
#include "libcdb/via.h"
#include "libcpp/cpp_alloc.h"

#include <array>
#include <map>

namespace cdb {

class cell;
class library;
class unitChange;
class view;

enum class ViewKind : uint8_t { Layout = 0, Schematic = 1, Symbol = 2, Abstract = 3, AutoLayout = 4 };

/// The library, cell and view name of a master.
struct MasterName {
    std::string_view lib;
    std::string_view cell;
    std::string_view view;
};

/// What a cell view is to a parameterised cell.
struct PCellInfo {
    bool isSuperMaster = false;
    bool isSubMaster = false;
    std::string name;
};

/// One view of one cell: shapes on layers, instances, nets and pins.
///
/// The `dbCreate` operations return the new object. A shape is refused, with null, when its layer is not a
/// layer number or is the layer of instances, via instances or multi-part paths; the caller must report that.
/// Points are stored as given.
class cellView : public dbObj {
public:
    ~cellView();

    library* lib() const;
    cell* getCell() const { return m_cell; }
    view* getView() const { return m_view; }
    const char* libName() const;
    const char* cellName() const;
    const char* viewName() const;
    MasterName masterName() const { return {libName(), cellName(), viewName()}; }
    /// The kind of this cell view: its own where it has been given one, else that of its view name.
    ViewKind viewKind() const;
    /// Gives this cell view a kind of its own, as a file may call a drawing "symbol" and a schematic "1".
    void setViewKind(ViewKind kind) { m_kind = kind; }
    /// The library's.
    int dbuPerUU() const;

    const Date& createDate() const { return m_created; }
    void createDate(const Date& date) { m_created = date; }
    const Date& modDate() const { return m_changed; }
    void modDate(const Date& date) { m_changed = date; }

    /// Whether the box and the binding of instances may be stale. Every creation sets it; `update` clears it.
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    /// Whether the editor should offer to save the view.
    bool isEdited() const { return m_edited; }
    void setEdited(bool edited) { m_edited = edited; }

    /// Whether the editor has asked readers to leave the spatial trees alone.
    bool noOptimise = false;
    /// 1 when the user unit is the inch, 0 when it is the micron.
    int userUnits = 0;
    PCellInfo pcell;

    // Shapes

    rectangle* dbCreateRect(const Rect& box, int layer);
    polygon* dbCreatePolygon(PointSpan points, int layer);
    line* dbCreateLine(PointSpan points, int layer);
    path* dbCreatePath(PointSpan points, int layer, const Stroke& stroke);
    HSeg* dbCreateHSeg(Point from, Point to, int layer, const Stroke& stroke);
    VSeg* dbCreateVSeg(Point from, Point to, int layer, const Stroke& stroke);
    ellipse* dbCreateCircle(Point centre, int radius, int layer, unsigned numPoints = ellipse::defaultPoints);
    ellipse* dbCreateEllipse(Point centre, int xRadius, int yRadius, int layer,
                             unsigned numPoints = ellipse::defaultPoints);
    arc* dbCreateArc(Point centre, int xRadius, int yRadius, double startAngle, double spanAngle, int layer);
    /// The same for a circular arc that was drawn through three points, which it keeps: its start, a point on
    /// it and its end.
    arc* dbCreateArc(const std::array<Point, 3>& through, Point centre, int radius, double startAngle,
                     double spanAngle, int layer);
    label* dbCreateLabel(Point origin, std::string_view text, orient_t orient, double height,
                         db_TextAlign align, int layer);
    /// Null when the library has no via, or no template, of that name.
    viaInst* dbCreateViaInst(std::string_view viaName, Point origin, orient_t orient);
    mpp* dbCreateMPP(std::string_view ruleName, PointSpan points);

    /// Replaces `shape`, a polygon of this view, by a keyhole polygon with the same properties and net from
    /// which `holes` are cut. They are taken together because each call copies the outline.
    polygon* dbCreateHole(std::span<const PointSpan> holes, polygon& shape);

    /// Changes a shape of this view.
    void setBox(rectangle& shape, const Rect& box);
    void setOrient(viaInst& shape, orient_t orient);

    // Instances. The master need not exist yet. An empty name is generated; of several instances with one
    // name all are kept and the latest is found.

    inst* dbCreateInst(const MasterName& master, Point origin, orient_t orient, double magnification = 1.0,
                       std::string_view name = {});
    /// The same, without a name, for the master of `like`, as a reader makes the many placements of a few
    /// masters: the master's names are not looked up again.
    inst* dbCreateInst(const inst& like, Point origin, orient_t orient, double magnification);
    /// A count of 0 is taken as 1.
    inst* dbCreateArray(const MasterName& master, Point origin, orient_t orient, double magnification,
                        Grid grid, std::string_view name = {});
    inst* dbFindInstByName(std::string_view name);

    // Nets and pins. Creating one that exists returns it unchanged.

    net* dbCreateNet(std::string_view name);
    net* dbFindNetByName(std::string_view name) const { return m_nets.find(name); }
    /// Null when `on` is.
    pin* dbCreatePin(std::string_view name, net* on, db_PinDirection direction);
    pin* dbFindPinByName(std::string_view name) const { return m_pins.find(name); }
    /// Makes `port`, unless it is null, a port of the pin and a shape of the pin's net.
    void dbCreatePort(pin* owner, shape* port);
    /// Moves the pins, terminals, shapes and sub-nets of `from` to `into`, and deletes `from`.
    void mergeNets(net* into, net* from);

    /// Stores a copy of a parasitic element, and attaches it to its two sub-nets, which are this view's.
    capacitor* dbCreateCapacitor(const capacitor& element);
    resistor* dbCreateResistor(const resistor& element);
    /// Null until a net has had a sub-net or a capacitance.
    const parasitics* getParasitics() const { return m_parasitics.get(); }

    /// Deletes a shape, an instance with its terminals, a pin (its ports stay as shapes), or a net with its
    /// pins and terminals (its shapes stay, on no net).
    void dbDeleteObj(dbObj* object);

    /// Deletes everything in the view, its properties too. Instances of the view stay bound to it.
    void clear();

    // Contents, each in the order of creation

    /// Null for a layer that was never used.
    lpp* getLpp(int layer) const;
    /// The layers that have been used, by rising number.
    std::vector<lpp*> getLppList() const;
    /// The shapes on a layer.
    layerRange<shape> shapes(int layer) const;
    layerRange<inst> insts() const;
    layerRange<viaInst> viaInsts() const;
    layerRange<mpp> mpps() const;
    liveRange<net> nets() const { return m_nets.all(); }
    liveRange<pin> pins() const { return m_pins.all(); }

    /// Shapes are all objects on layers but instances and via instances. An array is one instance.
    size_t getNumShapes() const;
    size_t getNumInsts() const { return countOn(Layer::Instances); }
    size_t getNumViaInsts() const { return countOn(Layer::ViaInstances); }
    size_t getNumNets() const { return m_nets.size(); }
    size_t getNumPins() const { return m_pins.size(); }

    /// The objects of a layer whose boxes meet or touch `box`.
    std::vector<dbObj*> dbGetOverlaps(const Rect& box, int layer) const;

    // Boxes

    /// Covers every object as soon as it is added. It shrinks, and follows masters, at `updateBbox`.
    const Rect& bBox() const { return m_box; }
    /// The box of `Layer::Boundaries` when that has one, else the bounding box.
    Rect getBoundary() const;
    /// Works the box out from the objects and from the boxes that the masters have now.
    void updateBbox();
    /// `lpp::optimiseTree` for every layer.
    void optimiseTrees();
    /// Does both, and clears the modified flag.
    void update();

private:
    friend class inst;
    friend class library;
    friend class net;
    cellView(cell& owner, view& kind);

    /// The objects on `layer`, made if there are none yet.
    lpp& layerFor(int layer)
    {
        // A cell has few layers, and a reader gives it their objects in any order.
        lpp* recent = m_recentLayers[size_t(layer) % m_recentLayers.size()];
        return recent && recent->layer() == layer ? *recent : findLayer(layer);
    }
    lpp& findLayer(int layer);
    /// A new object in the storage of `layer`, with `points` behind it, that `add` must put on the layer
    /// before the next is made.
    template <class T, class... Arguments>
    T* construct(PointSpan points, int layer, Arguments&&... arguments);
    template <class T, class... Arguments>
    T* createShape(PointSpan points, int layer, Arguments&&... arguments);
    template <class T>
    T* add(T* object)
    {
        return add(object, object->bBox());
    }
    template <class T>
    T* add(T* object, const Rect& box);
    inst* createInst(ObjKind kind, masterRef& master, Point origin, orient_t orient, double magnification,
                     const Grid& grid, std::string_view name);
    template <class T>
    layerRange<T> objectsOn(int layer) const;
    size_t countOn(int layer) const;

    void setBbox(const Rect& box);
    /// The box around the instances, with their masters' boxes as they are now.
    Rect placementsBox();
    /// Notes that an object's box has changed.
    void noteChange(const dbObj& object);

    void nameInstances();
    void setInstName(inst& instance, std::string_view name);
    void deleteInst(inst& instance);
    void deletePin(pin& terminal);
    void deleteNet(net& signal);
    void destroyObjects();
    parasitics& editParasitics();
    /// Every distance that the view and its objects hold; the trees are stale afterwards.
    void changeUnits(unitChange& change);
    static void changeUnits(dbObj& object, unitChange& change);
    static void changeProperties(dbObj& object, unitChange& change);

    cell* m_cell;
    view* m_view;
    /// Shared with the instances' references to this view, and set to null when it goes.
    std::shared_ptr<cellView*> m_handle;
    Date m_created;
    Date m_changed;
    bool m_modified = false;
    bool m_edited = false;
    std::optional<ViewKind> m_kind;
    Rect m_box;

    cppArena m_arena;
    std::map<int, std::unique_ptr<lpp>> m_layers;
    /// Layers that were given objects lately, by their numbers.
    std::array<lpp*, 16> m_recentLayers{};
    nameTable<net> m_nets;
    nameTable<pin> m_pins;
    nameTable<inst> m_namedInsts;
    /// For the boxes of instances as they are created.
    PlacedBoxes m_placedBoxes;
    /// The box around the instances as they were created; none once one has changed or gone.
    std::optional<PlacementsBox> m_placements{std::in_place};
    std::unique_ptr<parasitics> m_parasitics;
    /// Deleted nets and pins, which still have to be destroyed.
    std::vector<signal*> m_retired;
    /// The first object of the instance layer that may have no name yet, and the next number to try for one.
    layerObjects::cursor m_unnamedInsts;
    size_t m_nextInstNumber = 0;
};

} // namespace cdb
