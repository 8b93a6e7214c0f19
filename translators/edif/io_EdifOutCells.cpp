// The EDIF writer: interfaces and contents.
#include "translators/common/switchViews.h"
#include "translators/edif/writer.h"

#include <unordered_set>

namespace io::edif {
namespace {

using cdb::Layer;
using cdb::ObjKind;

/// The height of a pin instance's name, and how far it stands from the pin.
constexpr int pinNameSize = 10;

std::string definitionOf(const Identifier& name, int arraySize)
{
    return arraySize > 0 ? "(array " + name.definition() + ' ' + std::to_string(arraySize) + ')'
                         : name.definition();
}

bool isPinInstance(const cdb::inst& instance)
{
    const char* use = instance.dbGetStringProp(useProperty);
    return (use && use == pinUse) || (instance.getMaster() && isPinMaster(*instance.getMaster()));
}

std::string_view pinNameOf(const cdb::inst& instance)
{
    const char* name = instance.dbGetStringProp(pinNameProperty);
    return name && *name ? name : instance.cellName();
}

} // namespace

/// The number of members of a pin that is an array, else 0.
int Writer::arraySize(const cdb::pin& pin)
{
    const int width = rangeWidth(pin.bits());
    return width > 0 ? width : rangeWidth(pin.name());
}

/// The same for a net of `view`. One that leads to an array port is as wide as that.
int Writer::arraySize(const cdb::net& net, const WrittenView& view)
{
    for (const cdb::pin* pin : net.pins()) {
        for (const WrittenView::Array& array : view.arrays) {
            if (array.port->name == pin->name())
                return array.size;
        }
    }
    return rangeWidth(net.name());
}

/// `view` is null for a master that the file does not define.
Writer::PortReference Writer::referToPort(const WrittenView* view, std::string_view name)
{
    if (view) {
        if (const auto port = view->ports.find(name); port != view->ports.end())
            return {"", port->second.word, ""};
        for (const WrittenView::Array& array : view->arrays) {
            if (const auto member = memberIndex(array.port->name, name); member && *member < array.size)
                return {"(member ", array.port->word, ' ' + std::to_string(*member) + ')'};
        }
    }
    // There is no definition to carry the name, so the reference must.
    Identifier port = NameSpace().define(name);
    if (port.word == name)
        return {"", port.word, ""};
    return {"(rename ", port.word, ' ' + quoted(name) + ')'};
}

Writer::Labels Writer::labelsOn(const cdb::cellView& view, int layer)
{
    Labels labels;
    for (const cdb::shape* shape : view.shapes(layer)) {
        if (shape->kind() == ObjKind::Label) {
            const auto* label = static_cast<const cdb::label*>(shape);
            labels[label->theLabel()].push_back(label);
        }
    }
    return labels;
}

void Writer::writePorts(const cdb::cellView& view, const WrittenView& written)
{
    for (const cdb::pin* pin : view.pins()) {
        line("(port ", definitionOf(written.ports.at(pin->name()), arraySize(*pin)), " (direction ",
             wordFor(pin->direction()), "))");
    }
}

void Writer::writeInterface(const CellOutline& cell, const WrittenView& written)
{
    open("interface");
    writePorts(*cell.interface, written);
    if (cell.hasSymbol) {
        writeProperties(*cell.interface);
        writeSymbol(*cell.interface, written);
    }
    close();
}

void Writer::writeSymbol(const cdb::cellView& symbol, const WrittenView& written)
{
    open("symbol");
    if (const cdb::Rect boundary = symbol.getBoundary(); !boundary.isNull()) {
        open("boundingBox");
        writeRectangle(boundary, "rectangle");
        close();
    }
    Labels names = labelsOn(symbol, Layer::InstanceText);
    writeKeywordDisplays(labelsOn(symbol, Layer::DeviceText)[cellNameLabel], "cell", "device");
    writeKeywordDisplays(names[instNameLabel], "instance", "instance");
    for (const cdb::shape* shape : symbol.shapes(Layer::Devices))
        writeFigure(*shape);
    for (const cdb::shape* shape : symbol.shapes(Layer::Pins)) {
        if (const cdb::net* net = shape->getNet())
            writePinShape(*shape, referToPort(&written, net->name()), names[net->name()]);
    }
    close();
}

void Writer::writeKeywordDisplays(std::span<const cdb::label* const> labels, const char* keyword,
                                  const char* group)
{
    for (const cdb::label* label : labels) {
        open("keywordDisplay ", keyword);
        line("(display (figureGroupOverride ", group, " (textHeight 4))");
        writeTextPlacement(label->align(), label->orient(), label->origin(), ")");
        close();
    }
}

void Writer::writeTextPlacement(db_TextAlign align, orient_t orient, cdb::Point origin, const char* end)
{
    line("(justify ", wordFor(align), ')');
    line("(orientation ", wordFor(orient), ')');
    line("(origin ", origin, ')', end);
}

void Writer::writeFigure(const cdb::shape& shape)
{
    switch (shape.kind()) {
    case ObjKind::Label:
        return;
    case ObjKind::Rectangle:
        open("figure device");
        writeRectangle(shape.bBox());
        break;
    case ObjKind::Polygon:
        open("figure device");
        writePointList("polygon ", static_cast<const cdb::polygon&>(shape).points());
        break;
    case ObjKind::Line:
        open("figure device");
        writePointList("path ", static_cast<const cdb::line&>(shape).points());
        break;
    case ObjKind::Ellipse:
        open("figure device");
        writeCircle(shape.bBox());
        break;
    case ObjKind::Arc:
        open("figure device");
        writeArc(static_cast<const cdb::arc&>(shape));
        break;
    default:
        return db::error("Unimplemented shape type %s\n", shape.typeName());
    }
    close();
}

void Writer::writePoints(const char* keyword, cdb::PointSpan points)
{
    open(keyword);
    for (const cdb::Point point : points)
        line(point);
    close();
}

void Writer::writeRectangle(const cdb::Rect& box, const char* keyword)
{
    writePoints(keyword, std::array{box.lowerLeft(), box.upperRight()});
}

void Writer::writeCircle(const cdb::Rect& box)
{
    const int middle = dbClamp(box.bottom + box.height() / 2);
    writePoints("circle ", std::array{cdb::Point(box.left, middle), cdb::Point(box.right, middle)});
}

void Writer::writeArc(const cdb::arc& arc)
{
    const double start = arc.startAngle();
    const double span = arc.spanAngle();
    open("openshape");
    open("curve");
    writePoints("arc ",
                std::array{arc.pointAt(start), arc.pointAt(start + span / 2), arc.pointAt(start + span)});
    close(2);
}

void Writer::writePointList(const char* keyword, cdb::PointSpan points)
{
    open(keyword);
    writePoints("pointList ", points);
    close();
}

/// Opens a port implementation and its `name` form, which takes the displays.
void Writer::openPortName(const PortReference& port)
{
    open("portImplementation");
    line(port.before, "(name ", port.word);
    ++m_level;
}

void Writer::closePortName(const PortReference& port)
{
    --m_level;
    line(')', port.after);
}

void Writer::writePinShape(const cdb::shape& shape, const PortReference& port,
                           std::span<const cdb::label* const> labels)
{
    openPortName(port);
    for (const cdb::label* label : labels) {
        open("display");
        line("(figureGroupOverride pin (textHeight ", cppFormat("%g", label->height()), "))");
        writeTextPlacement(label->align(), label->orient(), label->origin());
        close();
    }
    closePortName(port);
    writeConnectLocation(shape);
    open("figure device");
    writeRectangle(shape.bBox());
    close(2);
}

void Writer::writeConnectLocation(const cdb::shape& shape)
{
    open("connectLocation");
    line("(figure pin (dot ", shape.bBox().centre(), "))");
    close();
}

void Writer::writeContents(const cdb::cellView& schematic, const WrittenView& written)
{
    NameSpace space;
    for (const cdb::inst* instance : schematic.insts())
        space.reserve(instance->name());
    InstanceNames names;
    for (const cdb::inst* instance : schematic.insts())
        names[instance] = space.define(instance->name());

    open("contents");
    open("page SH1");
    for (const cdb::inst* instance : schematic.insts()) {
        if (!isPinInstance(*instance)) {
            openInstance(*instance, names[instance]);
            writeProperties(*instance);
            close();
        }
    }
    writePins(schematic, written, names);
    writeNets(schematic, written, names);
    close(2);
}

/// Null when the instance has no master.
const Writer::WrittenView* Writer::writtenMaster(const cdb::inst& instance) const
{
    const cdb::cellView* master = instance.getMaster();
    if (!master)
        return nullptr;
    const auto external = m_externalViews.find(master);
    return external != m_externalViews.end() ? &external->second : &m_libraryViews.at(master->getCell());
}

void Writer::openInstance(const cdb::inst& instance, const Identifier& name)
{
    const WrittenView* master = writtenMaster(instance);
    const Identifier& cell = m_cellNamesByLibrary[instance.libName()][instance.cellName()];
    const Identifier& library = m_libraryNames[instance.libName()];
    open("instance ", name.definition());
    line("(viewRef ", master ? master->word : m_viewNames[instance.viewName()].definition(), " (cellRef ",
         master ? cell.word : cell.definition(), " (libraryRef ",
         master ? library.word : library.definition(), ")))");
    open("transform");
    line("(orientation ", wordFor(instance.orient()), ')');
    line("(origin ", instance.origin(), ')');
    close();
}

/// The port implementations of a schematic: its pin instances, and the pins that have none.
void Writer::writePins(const cdb::cellView& schematic, const WrittenView& written, const InstanceNames& names)
{
    std::unordered_set<std::string_view> implemented;
    for (const cdb::inst* instance : schematic.insts()) {
        if (isPinInstance(*instance)) {
            writePinInstance(*instance, names.at(instance), referToPort(&written, pinNameOf(*instance)));
            implemented.insert(pinNameOf(*instance));
        }
    }
    for (const cdb::pin* pin : schematic.pins()) {
        if (!implemented.contains(pin->name())) {
            open("portImplementation ", referToPort(&written, pin->name()).text());
            if (const cdb::shape* port = pin->ports().front())
                writeConnectLocation(*port);
            close();
        }
    }
}

void Writer::writePinInstance(const cdb::inst& instance, const Identifier& name, const PortReference& port)
{
    openPortName(port);
    open("display");
    line("(figureGroupOverride pin (textHeight ", pinNameSize, "))");
    writeTextPlacement(db_TextAlign::LeftCentre, R0, instance.origin().shifted(pinNameSize, pinNameSize));
    close();
    closePortName(port);
    open("connectLocation ");
    open("figure pin");
    line("(dot ", instance.origin(), ')');
    close(2);
    openInstance(instance, name);
    close(2);
}

void Writer::writeNets(const cdb::cellView& schematic, const WrittenView& written,
                       const InstanceNames& instances)
{
    NameSpace names;
    for (const cdb::net* net : schematic.nets())
        names.reserve(net->name());
    Labels labels = labelsOn(schematic, Layer::Wires);

    for (const cdb::net* net : schematic.nets()) {
        open("net ", definitionOf(names.define(net->name()), arraySize(*net, written)));
        for (const cdb::label* label : labels[net->name()]) {
            open("display wire ");
            writeTextPlacement(label->align(), label->orient(), label->origin());
            close();
        }
        writeJoined(*net, written, instances);
        writeWires(*net);
        close();
    }
}

void Writer::writeJoined(const cdb::net& net, const WrittenView& written, const InstanceNames& instances)
{
    open("joined ");
    for (const cdb::pin* pin : net.pins())
        line("(portRef ", referToPort(&written, pin->name()).text(), ')');
    for (const cdb::instPin* terminal : net.instPins()) {
        const cdb::inst* instance = terminal->getInst();
        line("(portRef ", referToPort(writtenMaster(*instance), terminal->name()).text(), " (instanceRef ",
             instances.at(instance).word, "))");
    }
    close();
}

void Writer::writeWires(const cdb::net& net)
{
    for (const cdb::shape* shape : net.shapes()) {
        if (shape->kind() != ObjKind::Line)
            continue;
        const int layer = hasFigureGroup(*m_tech, shape->layer()) ? shape->layer() : Layer::Wires;
        open("figure ", m_figureGroups[m_tech->getLayerName(layer)].word);
        writePointList("path ", static_cast<const cdb::line*>(shape)->points());
        close();
    }
}

} // namespace io::edif
