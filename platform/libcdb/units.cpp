// A library's database units, and the rescaling of what it holds when they change.
#include "libcdb/library.h"

#include <array>

namespace cdb {

/// Goes over every distance that a library holds in database units: first to learn whether it holds any
/// and whether all of them fit once multiplied, then, once `apply` is called, to multiply them. Both goes
/// take the same path, so that nothing is checked that is not changed, nor changed that was not checked.
class unitChange {
public:
    explicit unitChange(int64_t factor) : m_factor(factor) {}

    void apply() { m_applies = true; }
    bool applies() const { return m_applies; }
    /// Whether some distance is not 0, and so would change its size with the units.
    bool holdsAny() const { return m_holdsAny; }
    bool fits() const { return m_fits; }

    void operator()(int& distance)
    {
        if (distance == 0)
            return;
        m_holdsAny = true;
        const int64_t scaled = distance * m_factor;
        if (m_applies)
            distance = static_cast<int>(scaled);
        else
            m_fits = m_fits && scaled >= INT_MIN && scaled <= INT_MAX;
    }
    void operator()(Point& point)
    {
        (*this)(point.x);
        (*this)(point.y);
    }
    void operator()(Rect& box)
    {
        if (box.isNull())
            return;
        (*this)(box.left);
        (*this)(box.bottom);
        (*this)(box.right);
        (*this)(box.top);
    }
    void operator()(std::span<Point> points)
    {
        for (Point& point : points)
            (*this)(point);
    }
    void operator()(Stroke& stroke)
    {
        (*this)(stroke.width);
        (*this)(stroke.beginExt);
        (*this)(stroke.endExt);
    }
    /// A distance that may be -1 for none.
    void optional(int& distance)
    {
        if (distance > 0)
            (*this)(distance);
    }
    /// An area grows with the square of the factor.
    void area(int64_t& value)
    {
        if (value == 0)
            return;
        m_holdsAny = true;
        int64_t scaled = 0;
        const bool overflows = __builtin_mul_overflow(value, m_factor * m_factor, &scaled);
        if (m_applies)
            value = scaled;
        else
            m_fits = m_fits && !overflows;
    }

private:
    int64_t m_factor;
    bool m_applies = false;
    bool m_holdsAny = false;
    bool m_fits = true;
};

namespace {

/// Integer properties that are distances: the origin and the foreign offset of a macro, the site width of a
/// row.
constexpr std::array coordinateProperties = {"ORIGIN_X", "ORIGIN_Y", "FOREIGN_X", "FOREIGN_Y", "sitewidth"};

} // namespace

void cellView::changeUnits(unitChange& change)
{
    for (const auto& [layer, objects] : m_layers) {
        for (dbObj* object : objects->m_objects)
            changeUnits(*object, change);
    }
    changeProperties(*this, change);
    change(m_box);
    if (m_parasitics) {
        for (subnet& node : m_parasitics->subNets)
            change(node.position);
        for (capacitor& element : m_parasitics->capacitors)
            change(element.origin);
        for (resistor& element : m_parasitics->resistors)
            change(element.box);
    }
    for (const auto& [layer, objects] : m_layers) {
        if (change.applies())
            objects->invalidate();
    }
    m_placements.reset();
}

void cellView::changeProperties(dbObj& object, unitChange& change)
{
    PropList* list = object.props();
    if (!list)
        return;
    for (dbProp& property : list->items) {
        int* value = std::get_if<int>(&property.value);
        if (value && std::ranges::find(coordinateProperties, property.name) != coordinateProperties.end())
            change(*value);
    }
}

void cellView::changeUnits(dbObj& object, unitChange& change)
{
    changeProperties(object, change);
    switch (object.kind()) {
    case ObjKind::Inst:
    case ObjKind::Array: {
        inst& instance = static_cast<inst&>(object);
        change(instance.m_origin);
        if (instance.m_extras) {
            change(instance.m_extras->grid.rowPitch);
            change(instance.m_extras->grid.columnPitch);
        }
        break;
    }
    case ObjKind::Rectangle:
        change(static_cast<rectangle&>(object).m_box);
        break;
    case ObjKind::Label:
        // The height of a text is in user units.
        change(static_cast<label&>(object).m_origin);
        break;
    case ObjKind::Polygon:
        change(static_cast<polygon&>(object).storedPoints());
        break;
    case ObjKind::Line:
        change(shape::editablePointsBehind(static_cast<line*>(&object)));
        break;
    case ObjKind::Path:
    case ObjKind::HSeg:
    case ObjKind::VSeg:
        // Segments are paths, with their points at the same place.
        change(shape::editablePointsBehind(static_cast<path*>(&object)));
        change(static_cast<path&>(object).m_stroke);
        break;
    case ObjKind::ViaInst:
        change(static_cast<viaInst&>(object).m_origin);
        break;
    case ObjKind::Ellipse:
    case ObjKind::Arc: {
        ellipse& curve = static_cast<ellipse&>(object);
        change(curve.m_centre);
        change(curve.m_xRadius);
        change(curve.m_yRadius);
        if (object.kind() == ObjKind::Arc && static_cast<arc&>(object).m_through) {
            for (Point& point : *static_cast<arc&>(object).m_through)
                change(point);
        }
        break;
    }
    case ObjKind::Mpp:
        change(shape::editablePointsBehind(static_cast<mpp*>(&object)));
        break;
    case ObjKind::CellView:
    case ObjKind::Net:
    case ObjKind::Pin:
        break;
    }
}

void techFile::changeUnits(unitChange& change)
{
    const auto changeLayer = [&change](Layer& record) {
        change(record.width);
        change.optional(record.wrongWayWidth);
        change(record.spacing);
        change(record.pitch);
        change.area(record.area);
    };
    for (Entry& layer : m_layers)
        changeLayer(layer.record);
    for (Entry& layer : m_systemLayers)
        changeLayer(layer.record);
    for (PairRules* rules : {&m_spacings, &m_enclosures, &m_extensions}) {
        for (auto& [layers, value] : *rules)
            change(value);
    }
}

void library::changeUnits(unitChange& change)
{
    for (cellView* held : cellViews())
        held->changeUnits(change);
    m_tech.changeUnits(change);
    for (via& definition : m_vias) {
        for (viaLayer& part : definition.m_layers)
            change(part.box);
        change(definition.m_box);
    }
    for (mppRule& rule : m_mppRules) {
        for (mppLayer& part : rule.layers) {
            for (int* distance :
                 {&part.width, &part.length, &part.space, &part.begin, &part.end, &part.beginOffset}) {
                change(*distance);
            }
        }
    }
    for (nonDefRule& rule : m_nonDefRules) {
        for (nonDefRule::LayerRule& part : rule.layers) {
            for (int* distance : {&part.width, &part.diagWidth, &part.spacing, &part.wireExtension})
                change(*distance);
        }
    }
    for (dbSegParam& parameters : segParams)
        change(parameters.stroke);
}

bool library::setDbuPerUU(int units)
{
    if (units <= 0)
        return false;
    const bool isWhole = units % m_dbuPerUU == 0;
    const int factor = isWhole ? units / m_dbuPerUU : 1;
    unitChange change(factor);
    changeUnits(change);
    if (change.holdsAny() && (!isWhole || !change.fits())) {
        db::error(isWhole ? "Library %s keeps %d database units per user unit: at %d what it holds would not "
                            "fit the range of coordinates\n"
                          : "Library %s keeps %d database units per user unit: what it holds cannot be "
                            "rescaled exactly to %d\n",
                  libName(), m_dbuPerUU, units);
        return false;
    }
    if (change.holdsAny() && factor != 1) {
        db::info("Library %s goes from %d to %d database units per user unit: what it holds is rescaled\n",
                 libName(), m_dbuPerUU, units);
        change.apply();
        changeUnits(change);
        for (cellView* held : cellViews())
            held->updateBbox();
        lpp::noteMasterChange();
    }
    // Units that no LEF declared are no LEF's.
    if (units != m_dbuPerUU)
        m_lefUnits = 0;
    m_dbuPerUU = units;
    metresPerDbu = 1 / (1e6 * units);
    return true;
}

} // namespace cdb
