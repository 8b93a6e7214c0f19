// The DEF writer's SPECIALNETS and NETS.
#include "libcdb/library.h"
#include "libcpp/cpp_streamwriter.h"
#include "translators/lefdef/io_DefOut.h"
#include "translators/lefdef/words.h"

namespace {

const cdb::path* asWire(const cdb::shape* shape)
{
    const bool isWire = shape && (shape->kind() == cdb::ObjKind::HSeg ||
                                  shape->kind() == cdb::ObjKind::VSeg || shape->kind() == cdb::ObjKind::Path);
    const auto* wire = isWire ? static_cast<const cdb::path*>(shape) : nullptr;
    return wire && !wire->points().empty() ? wire : nullptr;
}

const cdb::viaInst* asVia(const cdb::shape* shape)
{
    return shape && shape->kind() == cdb::ObjKind::ViaInst ? static_cast<const cdb::viaInst*>(shape)
                                                           : nullptr;
}

bool isRegularWiring(const cdb::shape& shape, const cdb::techFile& tech)
{
    if (shape.isSpecial())
        return false;
    if (shape.kind() == cdb::ObjKind::Rectangle)
        return !cppIsEqual(tech.getLayerPurpose(shape.layer()), "pin");
    return asWire(&shape) || asVia(&shape);
}

bool isRegular(const cdb::net& net, const cdb::techFile& tech)
{
    const auto isPlain = [](const auto* object) { return !object->isSpecial(); };
    return std::ranges::any_of(net.pins(), isPlain) || std::ranges::any_of(net.instPins(), isPlain) ||
           std::ranges::any_of(net.shapes(),
                               [&](const cdb::shape* shape) { return isRegularWiring(*shape, tech); });
}

/// The layer that a statement of nothing but this via names. Any will do for a via without shapes.
int lowerLayer(const cdb::viaInst& via)
{
    return std::max(via.getVia()->getFirstLayer(), 0);
}

void writeViaName(cppStreamWriter& out, const cdb::viaInst& via)
{
    out << ' ' << via.getVia()->name();
    if (via.orient() != R0)
        out << ' ' << io::getDEFOrient(via.orient());
}

} // namespace

/// Writes the special wiring of one net, a statement for each shape.
class io_DefOut::SpecialRouting {
public:
    explicit SpecialRouting(io_DefOut& writer) : m_writer(writer), m_out(*writer.m_out) {}

    void write(const cdb::net& net)
    {
        // An area would end the routing, so all of them go before it.
        for (const cdb::shape* shape : net.shapes()) {
            if (shape->isSpecial())
                writeArea(*shape);
        }
        for (const cdb::shape* shape : net.shapes()) {
            if (shape->isSpecial() && asWire(shape))
                writeWire(*asWire(shape));
            else if (shape->isSpecial() && asVia(shape))
                writeVia(*asVia(shape));
        }
    }

private:
    void writeArea(const cdb::shape& shape)
    {
        if (shape.kind() == cdb::ObjKind::Rectangle) {
            m_out << "  + RECT " << m_writer.layerName(shape.layer());
            m_writer.writeBox(shape.bBox());
            m_out << '\n';
        } else if (shape.kind() == cdb::ObjKind::Polygon) {
            m_out << "  + POLYGON " << m_writer.layerName(shape.layer());
            for (const cdb::Point point : static_cast<const cdb::polygon&>(shape).points())
                m_writer.writePoint(point);
            m_out << '\n';
        }
    }

    void writeWire(const cdb::path& wire)
    {
        const cdb::PointSpan points = wire.points();
        m_out << (std::exchange(m_isFirst, false) ? "  + ROUTED " : "  NEW ")
              << m_writer.layerName(wire.layer()) << ' ' << m_writer.toDef(wire.width());
        writeShapeType(wire, " + SHAPE ");
        m_writer.writePoint(points[0]);
        m_out << ' ';
        for (size_t i = 1; i < points.size(); ++i)
            m_writer.writeNextPoint(points[i - 1], points[i]);
        const bool isSegment =
            points.size() == 2 && (points[0].x == points[1].x || points[0].y == points[1].y);
        m_out << (isSegment ? " \n" : "\n");
    }

    void writeVia(const cdb::viaInst& via)
    {
        const bool isFirst = std::exchange(m_isFirst, false);
        m_out << (isFirst ? "  + ROUTED  " : "  NEW ") << m_writer.layerName(lowerLayer(via))
              << (isFirst ? " 0 " : " 2 ");
        writeShapeType(via, isFirst ? "+ SHAPE " : " + SHAPE ");
        m_out << "( " << m_writer.toDef(via.origin().x) << ' ' << m_writer.toDef(via.origin().y) << " )";
        writeViaName(m_out, via);
        m_out << '\n';
    }

    void writeShapeType(const cdb::shape& shape, const char* lead)
    {
        if (const char* word = shape.getShapeStr())
            m_out << lead << word << ' ';
    }

    io_DefOut& m_writer;
    cppStreamWriter& m_out;
    bool m_isFirst = true;
};

/// Writes the regular wiring of nets. It follows the layer and the point that a reader of the file is at, and
/// lets a shape go on with the statement only when it begins there.
class io_DefOut::RegularRouting {
public:
    explicit RegularRouting(io_DefOut& writer)
        : m_writer(writer), m_out(*writer.m_out), m_tech(*writer.m_view->lib()->tech())
    {
        for (int layer = 0; layer < m_tech.numLayers(); ++layer) {
            const int net = m_tech.getLayerNum(m_tech.getLayerName(layer), "net");
            m_defLayers.push_back(net >= 0 ? net : m_tech.firstLayerNamed(m_tech.getLayerName(layer)));
        }
    }

    void write(const cdb::net& net)
    {
        m_shapes.clear();
        for (const cdb::shape* shape : net.shapes()) {
            if (isRegularWiring(*shape, m_tech))
                m_shapes.push_back(shape);
        }
        m_rule = net.getNonDefRule();
        m_pen = {};
        for (size_t i = 0; i < m_shapes.size(); ++i) {
            if (const cdb::path* wire = asWire(m_shapes[i]))
                writeWire(*wire);
            else if (const cdb::viaInst* via = asVia(m_shapes[i]))
                writeVia(*via, i + 1 < m_shapes.size() ? m_shapes[i + 1] : nullptr);
            else
                writeRect(*m_shapes[i]);
        }
    }

private:
    static constexpr int maxColumns = 6;

    struct Pen {
        bool hasBegun = false;
        int layer = -1;
        std::optional<cdb::Point> point;
        /// What stands behind the statement's layer name, and whether a via has ended it since.
        std::string taper;
        bool hasPassedVia = false;
        /// Whether no segment or via has been written yet, or none since a path.
        bool isPending = true;
        /// How full the line is: a point counts two and a via one.
        int columns = 0;
    };

    /// One number for all the purposes of a layer, which DEF does not tell apart.
    int defLayer(int layer) const { return size_t(layer) < m_defLayers.size() ? m_defLayers[layer] : layer; }

    void beginStatement(int layer, cdb::Point start, const std::string& taper = {})
    {
        m_out << (m_pen.hasBegun ? "\n  NEW " : "  + ROUTED ") << m_writer.layerName(layer) << taper;
        m_writer.writePoint(start);
        m_pen = {true, layer, start, taper, false, m_pen.isPending, 0};
    }

    void countPoint() { m_pen.columns += 2; }

    /// Goes on with the statement on a new line when this one is full. The break comes only before more of
    /// the statement, so that no line ends up holding nothing but blanks.
    void breakFullLine()
    {
        if (m_pen.columns > maxColumns) {
            m_out << "\n   ";
            m_pen.columns = 0;
        }
    }

    void lineTo(cdb::Point point)
    {
        breakFullLine();
        m_writer.writeNextPoint(*m_pen.point, point);
        m_pen.point = point;
        countPoint();
    }

    /// What a wire needs behind the layer name in order to get its width.
    std::string taperOf(const cdb::path& wire) const
    {
        const cdb::Layer& layer = m_tech.layerTable(wire.layer());
        const cdb::nonDefRule::LayerRule* ruled = m_rule ? m_rule->find(defLayer(wire.layer())) : nullptr;
        const bool isDefault = wire.width() == layer.width ||
                               (wire.width() == layer.wrongWayWidth && ruled && wire.width() != ruled->width);
        if (isDefault)
            return m_rule ? " TAPER" : "";
        const char* rule = wire.dbGetStringProp("taper");
        return rule ? " TAPERRULE " + std::string(rule) + ' ' : "";
    }

    void writeWire(const cdb::path& wire)
    {
        const cdb::PointSpan points = wire.points();
        const bool isSegment = wire.kind() != cdb::ObjKind::Path;
        const bool isReversed = isSegment && points[1] == m_pen.point;
        const cdb::Point start = points[isReversed];
        const int layer = defLayer(wire.layer());
        const std::string taper = taperOf(wire);

        // Readers disagree on whether a taper holds beyond a via.
        const bool continues = start == m_pen.point && layer == m_pen.layer && taper == m_pen.taper &&
                               (taper.empty() || !m_pen.hasPassedVia);
        if (!continues)
            beginStatement(layer, start, taper);
        m_pen.isPending = !isSegment;
        if (!continues || !isSegment)
            countPoint();
        if (isReversed)
            return lineTo(points[0]);
        for (const cdb::Point point : points.subspan(1))
            lineTo(point);
    }

    void writeVia(const cdb::viaInst& via, const cdb::shape* next)
    {
        const int lower = defLayer(lowerLayer(via));
        const int upper = std::max(defLayer(via.getVia()->getLastLayer()), 0);
        if (via.origin() == m_pen.point && (m_pen.layer == lower || m_pen.layer == upper)) {
            breakFullLine();
            m_pen.columns += 2;
        } else {
            beginStatement(entersFromAbove(via, next) ? upper : lower, via.origin());
        }
        writeViaName(m_out, via);
        m_pen.layer = m_pen.layer == lower ? upper : lower;
        m_pen.hasPassedVia = true;
        m_pen.isPending = false;
        ++m_pen.columns;
    }

    /// Whether a statement that begins with `via` had better lead down, to where `next` goes on.
    bool entersFromAbove(const cdb::viaInst& via, const cdb::shape* next) const
    {
        const cdb::via& definition = *via.getVia();
        if (const cdb::viaInst* other = asVia(next)) {
            return (other->origin() == via.origin() || m_pen.isPending) &&
                   other->getVia()->getLastLayer() == definition.getFirstLayer() &&
                   other->getVia()->getFirstLayer() < definition.getFirstLayer();
        }
        return !m_pen.hasBegun && asWire(next) &&
               defLayer(next->layer()) == defLayer(definition.getFirstLayer());
    }

    void writeRect(const cdb::shape& rect)
    {
        const cdb::Rect box = rect.bBox();
        beginStatement(defLayer(rect.layer()), box.lowerLeft());
        m_out << " RECT ( 0 0 " << m_writer.toDef(box.right) - m_writer.toDef(box.left) << ' '
              << m_writer.toDef(box.top) - m_writer.toDef(box.bottom) << " )";
        m_pen.point.reset();
    }

    io_DefOut& m_writer;
    cppStreamWriter& m_out;
    const cdb::techFile& m_tech;
    std::vector<int> m_defLayers;
    std::vector<const cdb::shape*> m_shapes;
    const cdb::nonDefRule* m_rule = nullptr;
    Pen m_pen;
};

void io_DefOut::writeNextPoint(cdb::Point last, cdb::Point point)
{
    if (point == last)
        *m_out << " ( * * )";
    else if (point.x == last.x)
        *m_out << " ( * " << toDef(point.y) << " )";
    else if (point.y == last.y)
        *m_out << " ( " << toDef(point.x) << " * )";
    else
        writePoint(point);
}

void io_DefOut::writeConnections(const cdb::net& net, bool special)
{
    // A regular net names all its pins, and a special net those that special wiring reaches; a net in both
    // sections so names a special pin twice, which DEF allows.
    for (const cdb::pin* pin : net.pins()) {
        if (!special || pin->isSpecial())
            *m_out << "  ( PIN " << pin->name() << " )\n";
    }
    for (const cdb::instPin* terminal : net.instPins()) {
        if (terminal->isSpecial() == special)
            *m_out << "  ( " << terminal->getInst()->name() << ' ' << terminal->name() << " )\n";
    }
}

void io_DefOut::writeNetEnd(const cdb::net& net)
{
    if (const char* use = net.getUseStr())
        *m_out << "  + USE " << use << " ;\n";
    else
        *m_out << "  ;\n";
}

void io_DefOut::writeSpecialNets()
{
    if (m_view->getNumNets() == 0)
        return db::warn("Cellview contains no special nets!\n");
    std::vector<const cdb::net*> nets;
    std::ranges::copy_if(m_view->nets(), std::back_inserter(nets), &cdb::net::isSpecial);

    *m_out << "SPECIALNETS " << nets.size() << " ;\n";
    for (const cdb::net* net : nets) {
        *m_out << "- " << net->name() << '\n';
        writeConnections(*net, true);
        if (m_specialRouting)
            SpecialRouting(*this).write(*net);
        writeNetEnd(*net);
    }
    *m_out << "END SPECIALNETS\n";
}

void io_DefOut::writeRegularNets()
{
    if (m_view->getNumNets() == 0)
        return db::warn("Cellview contains no regular nets!\n");
    const cdb::techFile& tech = *m_view->lib()->tech();
    std::vector<const cdb::net*> nets;
    std::ranges::copy_if(m_view->nets(), std::back_inserter(nets),
                         [&tech](const cdb::net* net) { return isRegular(*net, tech); });

    cppStreamWriter& out = *m_out;
    RegularRouting routing(*this);
    out << "NETS " << nets.size() << " ;\n";
    for (const cdb::net* net : nets) {
        out << "- " << net->name() << '\n';
        writeConnections(*net, false);
        if (const cdb::nonDefRule* rule = net->getNonDefRule())
            out << "  + NONDEFAULTRULE " << rule->name() << '\n';
        if (m_netRouting)
            routing.write(*net);
        writeNetEnd(*net);
    }
    out << "END NETS\n";
}
