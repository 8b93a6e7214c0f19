// A cell view's identity, its objects on layers, and their boxes.
#include "libcdb/cellView.h"

#include "libcdb/keyhole.h"
#include "libcdb/library.h"

namespace cdb {
namespace {

// Plain shapes are refused on the three layers kept for instances, vias and multipart paths,
// because insts(), viaInsts() and mpps() read what lies there as that one type.
bool takesShapes(int layer)
{
    return layer >= 0 && layer < Layer::Count && layer != Layer::Instances && layer != Layer::ViaInstances &&
           layer != Layer::MultiPartPaths;
}

int radiusOf(int value)
{
    // Widened first, because 2147483648, the size of the lowest int, does not fit an int.
    return dbClamp(std::abs(int64_t(value)));
}

} // namespace

// The handle is a shared pointer to this view's address. The destructor sets that address to null,
// so whoever still holds the handle can tell that the view is gone.
cellView::cellView(cell& owner, view& kind)
    : dbObj(ObjKind::CellView), m_cell(&owner), m_view(&kind), m_handle(std::make_shared<cellView*>(this)),
      m_created(db_DateTime()), m_changed(m_created)
{}

cellView::~cellView()
{
    *m_handle = nullptr;
    lpp::noteMasterChange();
    destroyObjects();
}

library* cellView::lib() const
{
    return m_cell->lib();
}

const char* cellView::libName() const
{
    return lib()->libName();
}

const char* cellView::cellName() const
{
    return m_cell->name();
}

const char* cellView::viewName() const
{
    return m_view->name();
}

ViewKind cellView::viewKind() const
{
    return m_kind.value_or(m_view->kind);
}

int cellView::dbuPerUU() const
{
    return lib()->dbuPerUU();
}

// Makes the layer when it is missing. The slot in m_recentLayers goes to the latest layer with the
// same remainder, so a reader of the slot must check which layer it holds.
lpp& cellView::findLayer(int layer)
{
    lpp*& recent = m_recentLayers[size_t(layer) % m_recentLayers.size()];
    std::unique_ptr<lpp>& objects = m_layers[layer];
    if (!objects)
        objects = std::make_unique<lpp>(layer, m_arena);
    return *(recent = objects.get());
}

// Builds an object in its layer's memory with its points directly behind it. It is in no list and
// no box until add() takes it. The layer must have passed takesShapes() or be one of the reserved
// ones.
template <class T, class... Arguments>
T* cellView::construct(PointSpan points, int layer, Arguments&&... arguments)
{
    static_assert(std::is_base_of_v<shape, T>, "instances are made in place of their own");
    // A view that has nets gives most of its shapes to them.
    const bool netBehind = m_nets.size() > 0;
    const size_t bytes = layerObjects::rounded(sizeof(T) + points.size_bytes());
    // In a view with nets, one more pointer follows the rounded size: the slot for the object's
    // net, which starts as null. m_netBehind records whether the slot is there, since objects made
    // before the first net have none.
    auto* storage = static_cast<std::byte*>(layerFor(layer).allocate(bytes + (netBehind ? sizeof(net*) : 0)));
    T* object = new (storage) T(layer, std::forward<Arguments>(arguments)...);
    object->m_netBehind = netBehind;
    object->m_numPoints = static_cast<uint32_t>(points.size());
    std::uninitialized_copy(points.begin(), points.end(), reinterpret_cast<Point*>(object + 1));
    if (netBehind)
        new (storage + bytes) net*(nullptr);
    return object;
}

template <class T>
T* cellView::add(T* object, const Rect& objectBox)
{
    // The view's box only grows here. Deleting an object does not shrink it; updateBbox() measures
    // it afresh.
    Rect box = objectBox;
    layerFor(object->layer()).add(object, box);
    box.unionWith(m_box);
    setBbox(box);
    m_modified = m_edited = true;
    return object;
}

template <class T, class... Arguments>
T* cellView::createShape(PointSpan points, int layer, Arguments&&... arguments)
{
    // The layer is checked before construct() runs, so a refused shape takes no room for an object
    // in the layer.
    return takesShapes(layer) ? add(construct<T>(points, layer, std::forward<Arguments>(arguments)...))
                              : nullptr;
}

rectangle* cellView::dbCreateRect(const Rect& box, int layer)
{
    return createShape<rectangle>({}, layer, box);
}

polygon* cellView::dbCreatePolygon(PointSpan points, int layer)
{
    if (points.size() == 4 && takesShapes(layer)) {
        // Two opposite corners fix a rectangle but not which way its outline runs, so both ways
        // are tried. The points (0,0) (0,5) (9,5) (9,0) are stored as (0,0) and (9,5) with the
        // direction. An outline that matches neither way is stored in full.
        for (const bool alongY : {false, true}) {
            if (!std::ranges::equal(polygon::boxCorners(points[0], points[2], alongY), points))
                continue;
            polygon* box = construct<polygon>(std::array{points[0], points[2]}, layer);
            // construct() has set 2, the number of points stored; the polygon still counts as
            // having four.
            box->m_numPoints = 4;
            box->m_isBox = true;
            box->m_turnsAlongY = alongY;
            return add(box);
        }
    }
    return createShape<polygon>(points, layer);
}

line* cellView::dbCreateLine(PointSpan points, int layer)
{
    return createShape<line>(points, layer);
}

path* cellView::dbCreatePath(PointSpan points, int layer, const Stroke& stroke)
{
    return createShape<path>(points, layer, stroke);
}

HSeg* cellView::dbCreateHSeg(Point from, Point to, int layer, const Stroke& stroke)
{
    return createShape<HSeg>(std::array{from, to}, layer, stroke);
}

VSeg* cellView::dbCreateVSeg(Point from, Point to, int layer, const Stroke& stroke)
{
    return createShape<VSeg>(std::array{from, to}, layer, stroke);
}

ellipse* cellView::dbCreateCircle(Point centre, int radius, int layer, unsigned numPoints)
{
    return dbCreateEllipse(centre, radius, radius, layer, numPoints);
}

ellipse* cellView::dbCreateEllipse(Point centre, int xRadius, int yRadius, int layer, unsigned numPoints)
{
    // The signs of the radii are dropped, and a request for fewer than 3 points is taken as 3.
    return createShape<ellipse>({}, layer, centre, radiusOf(xRadius), radiusOf(yRadius),
                                std::max(numPoints, 3U));
}

arc* cellView::dbCreateArc(Point centre, int xRadius, int yRadius, double startAngle, double spanAngle,
                           int layer)
{
    return createShape<arc>({}, layer, centre, radiusOf(xRadius), radiusOf(yRadius), startAngle, spanAngle);
}

arc* cellView::dbCreateArc(const std::array<Point, 3>& through, Point centre, int radius, double startAngle,
                           double spanAngle, int layer)
{
    return createShape<arc>({}, layer, centre, radiusOf(radius), radiusOf(radius), startAngle, spanAngle,
                            through);
}

label* cellView::dbCreateLabel(Point origin, std::string_view text, orient_t orient, double height,
                               db_TextAlign align, int layer)
{
    // The text is copied into the arena, so the caller's string need not outlive the call.
    return createShape<label>({}, layer, origin, m_arena.copy(text), orient, height, align);
}

viaInst* cellView::dbCreateViaInst(std::string_view viaName, Point origin, orient_t orient)
{
    const via* definition = lib()->getViaByName(viaName);
    // Goes straight to construct(), because createShape() refuses this layer. A name that the
    // library does not know gives null.
    return definition ? add(construct<viaInst>({}, Layer::ViaInstances, *definition, origin, orient))
                      : nullptr;
}

mpp* cellView::dbCreateMPP(std::string_view ruleName, PointSpan points)
{
    const mppRule* rule = lib()->getMPPRule(ruleName);
    return rule ? add(construct<mpp>(points, Layer::MultiPartPaths, *rule)) : nullptr;
}

inst* cellView::createInst(ObjKind kind, masterRef& master, Point origin, orient_t orient,
                           double magnification, const Grid& grid, std::string_view name)
{
    // Made here and not by construct(), which accepts only shapes: an instance has neither points
    // nor a net slot behind it.
    inst* instance = new (layerFor(Layer::Instances).allocate(layerObjects::rounded(sizeof(inst))))
        inst(kind, *this, master, origin, orient, magnification, grid);
    if (!name.empty())
        setInstName(*instance, name);
    // An unset m_placements is left unset, since a box begun with this instance alone would miss
    // the others. placementsBox() then collects them all.
    if (m_placements)
        m_placements->add(*instance);
    return add(instance, m_placedBoxes.of(*instance));
}

inst* cellView::dbCreateInst(const MasterName& master, Point origin, orient_t orient, double magnification,
                             std::string_view name)
{
    return createInst(ObjKind::Inst, lib()->refTo(master.lib, master.cell, master.view), origin, orient,
                      magnification, Grid(), name);
}

inst* cellView::dbCreateInst(const inst& like, Point origin, orient_t orient, double magnification)
{
    // The library has one reference for each master's names, which its instances share.
    masterRef& master = like.owner()->lib() == lib()
                            ? *like.m_master
                            : lib()->refTo(like.libName(), like.cellName(), like.viewName());
    return createInst(ObjKind::Inst, master, origin, orient, magnification, Grid(), {});
}

inst* cellView::dbCreateArray(const MasterName& master, Point origin, orient_t orient, double magnification,
                              Grid grid, std::string_view name)
{
    // A count of 0 becomes 1, so an array has at least one placement.
    grid.rows = std::max<uint16_t>(grid.rows, 1);
    grid.columns = std::max<uint16_t>(grid.columns, 1);
    return createInst(ObjKind::Array, lib()->refTo(master.lib, master.cell, master.view), origin, orient,
                      magnification, grid, name);
}

// Replaces the polygon by a new one, since the points lie in a fixed space behind the object.
// Properties and net move over before the old polygon is deleted; the caller must go on with the
// returned one.
polygon* cellView::dbCreateHole(std::span<const PointSpan> holes, polygon& shape)
{
    polygon* cut = dbCreatePolygon(keyholeOutline(shape.points(), holes), shape.layer());
    moveProps(shape, *cut);
    cut->setNet(shape.getNet());
    shape.setNet(nullptr);
    dbDeleteObj(&shape);
    return cut;
}

void cellView::setBox(rectangle& shape, const Rect& box)
{
    shape.m_box = box;
    noteChange(shape);
}

void cellView::setOrient(viaInst& shape, orient_t orient)
{
    shape.m_orient = orient;
    noteChange(shape);
}

void cellView::noteChange(const dbObj& object)
{
    // The collected box cannot give up the place where the instance was, so it is dropped and
    // rebuilt on demand.
    if (object.isInst())
        m_placements.reset();
    getLpp(object.layer())->invalidate();
    // A shape that shrinks or moves leaves the view's box too large until updateBbox() runs.
    Rect box = object.bBox();
    box.unionWith(m_box);
    setBbox(box);
    m_modified = m_edited = true;
}

void cellView::dbDeleteObj(dbObj* object)
{
    // Skipping an object that is already deleted keeps its layer's count from going down twice.
    if (!object || object->isDeleted() || object->kind() == ObjKind::CellView)
        return;
    if (object->isInst()) {
        deleteInst(*static_cast<inst*>(object));
        m_placements.reset();
    } else if (object->kind() == ObjKind::Pin)
        deletePin(*static_cast<pin*>(object));
    else if (object->kind() == ObjKind::Net)
        deleteNet(*static_cast<net*>(object));

    // Lists and trees keep their entry and skip it.
    object->m_deleted = true;
    // The memory is not freed here; the object stays in the arena, and destroyObjects() still runs
    // its clean-up.
    if (lpp* objects = getLpp(object->layer())) {
        --objects->m_count;
        objects->m_boxIsStale = true;
    }
    m_modified = m_edited = true;
}

void cellView::destroyObjects()
{
    // The arena runs no destructors. Shapes own nothing but their properties.
    for (const auto& [layer, objects] : m_layers) {
        for (dbObj* object : objects->m_objects) {
            if (object->isInst())
                static_cast<inst*>(object)->~inst();
            else
                static_cast<shape*>(object)->release();
        }
    }
    // The live nets and pins are copied in beside the retired ones before any is destroyed, so
    // neither nets() nor pins() is walked over dead objects.
    m_retired.reserve(m_retired.size() + getNumNets() + getNumPins());
    std::ranges::copy(nets(), std::back_inserter(m_retired));
    std::ranges::copy(pins(), std::back_inserter(m_retired));
    for (signal* object : m_retired) {
        if (object->kind() == ObjKind::Net)
            static_cast<net*>(object)->~net();
        else
            static_cast<pin*>(object)->~pin();
    }
}

// Empties the view but keeps its cell, view and handle. The objects go first, as they lie in the
// arena; the lists that point into it are dropped before it is replaced.
void cellView::clear()
{
    destroyObjects();
    m_layers.clear();
    // These point to the layers just freed, so they must be reset with them.
    m_recentLayers = {};
    m_nets = {};
    m_pins = {};
    m_namedInsts = {};
    m_parasitics.reset();
    m_retired = {};
    m_unnamedInsts = {};
    m_nextInstNumber = 0;
    // Set and empty, not unset: with no instances the collected box is already right, and
    // createInst() can extend it.
    m_placements.emplace();
    m_arena = {};
    dropProps();
    pcell = {};
    setBbox({});
    m_modified = m_edited = true;
}

// Null for a layer that was never used; unlike findLayer(), it makes none.
lpp* cellView::getLpp(int layer) const
{
    const auto found = m_layers.find(layer);
    return found == m_layers.end() ? nullptr : found->second.get();
}

std::vector<lpp*> cellView::getLppList() const
{
    std::vector<lpp*> list;
    list.reserve(m_layers.size());
    for (const auto& [layer, objects] : m_layers)
        list.push_back(objects.get());
    return list;
}

template <class T>
layerRange<T> cellView::objectsOn(int layer) const
{
    const lpp* objects = getLpp(layer);
    return objects ? objects->as<T>() : layerRange<T>();
}

layerRange<shape> cellView::shapes(int layer) const
{
    // Instances are not shapes and must not be read as such. Vias and multipart paths are, so
    // their layers pass.
    return layer == Layer::Instances ? layerRange<shape>() : objectsOn<shape>(layer);
}

layerRange<inst> cellView::insts() const
{
    return objectsOn<inst>(Layer::Instances);
}

layerRange<viaInst> cellView::viaInsts() const
{
    return objectsOn<viaInst>(Layer::ViaInstances);
}

layerRange<mpp> cellView::mpps() const
{
    return objectsOn<mpp>(Layer::MultiPartPaths);
}

size_t cellView::countOn(int layer) const
{
    const lpp* objects = getLpp(layer);
    return objects ? objects->size() : 0;
}

size_t cellView::getNumShapes() const
{
    size_t count = 0;
    for (const auto& [layer, objects] : m_layers)
        count += objects->size();
    // Multipart paths stay in the count: 10 rectangles, 1 multipart path, 2 instances and 3 vias
    // make 16 objects and 11 shapes.
    return count - getNumInsts() - getNumViaInsts();
}

std::vector<dbObj*> cellView::dbGetOverlaps(const Rect& box, int layer) const
{
    lpp* objects = getLpp(layer);
    return objects ? objects->dbGetOverlaps(box) : std::vector<dbObj*>();
}

void cellView::setBbox(const Rect& box)
{
    // Only a box that really differs is announced, so adding an object inside the present box
    // causes no notice.
    if (box == m_box)
        return;
    m_box = box;
    lpp::noteMasterChange();
}

Rect cellView::getBoundary() const
{
    lpp* boundaries = getLpp(Layer::Boundaries);
    // A layer stays in the map after its last object is deleted, so its size is checked too before
    // its box replaces the view's.
    return boundaries && boundaries->size() > 0 ? boundaries->bBox() : m_box;
}

Rect cellView::placementsBox()
{
    // Unset after an instance was changed or deleted; one pass over the instances collects the box
    // again, and later calls reuse it.
    if (!m_placements) {
        m_placements.emplace();
        for (const inst* placement : insts())
            m_placements->add(*placement);
    }
    return m_placements->box();
}

// Measures the box from the layers alone, without the old one, so this is where it can shrink
// after deletions.
void cellView::updateBbox()
{
    Rect box;
    for (const auto& [layer, objects] : m_layers)
        box.unionWith(layer == Layer::Instances ? placementsBox() : objects->bBox());
    setBbox(box);
}

void cellView::optimiseTrees()
{
    for (const auto& [layer, objects] : m_layers)
        objects->optimiseTree();
}

void cellView::update()
{
    optimiseTrees();
    updateBbox();
    // m_edited is left as it is, so it still tells of changes that were made before the update.
    m_modified = false;
}

} // namespace cdb
