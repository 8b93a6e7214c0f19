// The EDIF writer: interfaces and contents.
#include "translators/common/switchViews.h"
#include "translators/edif/writer.h"

#include <unordered_set>

namespace io::edif {
namespace {

using cdb::Layer;
using cdb::ObjKind;

/// The height of a pin instance's name, and how far it stands from the pin, where the schematic shows
/// neither.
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

/// The shapes that make a pin, its port first: in a symbol those of its net, in a schematic those on the pin
/// layer.
std::vector<const cdb::shape*> pinShapesOf(const cdb::pin& pin, bool isSymbol)
{
    std::vector<const cdb::shape*> shapes;
    const auto ports = pin.ports();
    const cdb::shape* port = ports.empty() ? nullptr : ports.front();
    if (port)
        shapes.push_back(port);
    for (const cdb::shape* shape : pin.getNet()->shapes()) {
        if (shape != port && shape->kind() != ObjKind::Label && (isSymbol || shape->layer() == Layer::Pins))
            shapes.push_back(shape);
    }
    return shapes;
}

/// A solder dot is made again where its wires meet.
bool isSolderDot(const cdb::shape& shape)
{
    return shape.kind() == ObjKind::Ellipse && shape.layer() == Layer::Wires && shape.bBox().width() == 8;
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
            if (const auto member = memberIndex(array.port->name, array.size, name))
                return {"(member ", array.port->word, ' ' + std::to_string(*member) + ')'};
        }
    }
    // There is no definition to carry the name, so the reference must.
    Identifier port = NameSpace().define(name);
    if (port.word == name)
        return {"", port.word, ""};
    return {"(rename ", port.word, ' ' + quoted(name) + ')'};
}

Writer::PendingLabels::PendingLabels(const cdb::cellView& view)
{
    for (const cdb::lpp* objects : view.getLppList()) {
        for (const cdb::shape* shape : view.shapes(objects->layer())) {
            if (shape->kind() == ObjKind::Label) {
                const auto* label = static_cast<const cdb::label*>(shape);
                m_labels[{label->layer(), label->theLabel()}].push_back(label);
            }
        }
    }
}

std::vector<const cdb::label*> Writer::PendingLabels::take(int layer, std::string_view text, size_t count)
{
    std::vector<const cdb::label*> taken;
    const auto found = m_labels.find({layer, text});
    for (; found != m_labels.end() && !found->second.empty() && taken.size() < count;
         found->second.pop_front())
        taken.push_back(found->second.front());
    return taken;
}

std::vector<const cdb::label*> Writer::PendingLabels::rest() const
{
    std::vector<const cdb::label*> labels;
    for (const auto& [key, pending] : m_labels)
        labels.insert(labels.end(), pending.begin(), pending.end());
    return labels;
}

void Writer::writePorts(const WrittenView& written)
{
    for (const WrittenView::Port& port : written.portList) {
        const std::string text = "port " + definitionOf(written.ports.at(port.name), port.size) +
                                 " (direction " + std::string(wordFor(port.pin->direction())) + ')';
        if (port.pin->dbGetPropList().empty()) {
            line('(', text, ')');
            continue;
        }
        open(text);
        writeProperties(*port.pin);
        close();
    }
}

void Writer::writeInterface(const CellOutline& cell, const WrittenView& written)
{
    open("interface");
    writePorts(written);
    if (cell.hasSymbol) {
        writeProperties(*cell.interface);
        writeSymbol(*cell.interface, written);
    }
    close();
}

void Writer::writeSymbol(const cdb::cellView& symbol, const WrittenView& written)
{
    // A symbol that draws nothing says nothing that its ports do not.
    if (symbol.getNumShapes() == 0)
        return;
    PendingLabels labels(symbol);
    open("symbol");
    // The reader of the file makes the box of a symbol from its figures where it has none.
    if (const cdb::lpp* boundaries = symbol.getLpp(Layer::Boundaries); boundaries && boundaries->size() > 0) {
        open("boundingBox");
        writeRectangle(symbol.getBoundary(), "rectangle");
        close();
    }
    writeKeywordDisplays(labels.take(Layer::DeviceText, cellNameLabel), "cell", "device");
    writeKeywordDisplays(labels.take(Layer::InstanceText, instNameLabel), "instance", "instance");
    writeFigures(symbol,
                 [](const cdb::shape& shape) { return !shape.getNet() || shape.getNet()->pins().empty(); });
    for (const cdb::pin* pin : symbol.pins())
        writePortImplementations(*pin, written, labels, true);
    writeCommentGraphics({}, labels.rest());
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

/// The figure group of a layer, or of the layer `otherwise` where the technology has none for it.
std::string Writer::groupOf(int layer, int otherwise)
{
    return m_figureGroups[m_tech->getLayerName(hasFigureGroup(*m_tech, layer) ? layer : otherwise)].word;
}

/// The figures of every layer but the boundary, in the groups of their layers, where `isWritten` says so.
template <class Filter>
void Writer::writeFigures(const cdb::cellView& view, Filter isWritten)
{
    for (const cdb::lpp* objects : view.getLppList()) {
        if (objects->layer() == Layer::Boundaries)
            continue;
        for (const cdb::shape* shape : view.shapes(objects->layer())) {
            if (shape->kind() != ObjKind::Label && isWritten(*shape))
                writeFigure(*shape);
        }
    }
}

void Writer::writeFigure(const cdb::shape& shape, int otherwise)
{
    const std::string group = "figure " + groupOf(shape.layer(), otherwise);
    switch (shape.kind()) {
    case ObjKind::Label:
        return;
    case ObjKind::Rectangle:
        open(group);
        writeRectangle(shape.bBox());
        break;
    case ObjKind::Polygon:
        open(group);
        writePointList("polygon ", static_cast<const cdb::polygon&>(shape).points());
        break;
    case ObjKind::Line:
        open(group);
        writePointList("path ", static_cast<const cdb::line&>(shape).points());
        break;
    case ObjKind::Ellipse:
        open(group);
        writeCircle(shape.bBox());
        break;
    case ObjKind::Arc:
        open(group);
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
    // An arc that was drawn through points is written through them, as its rounded centre and radius would
    // move its ends off them.
    const double start = arc.startAngle();
    const double span = arc.spanAngle();
    open("openshape");
    open("curve");
    writePoints("arc ", arc.drawnThrough().value_or(std::array{
                            arc.pointAt(start), arc.pointAt(start + span / 2), arc.pointAt(start + span)}));
    close(2);
}

void Writer::writePointList(const char* keyword, cdb::PointSpan points)
{
    open(keyword);
    writePoints("pointList ", points);
    close();
}

void Writer::writeDisplay(const cdb::label& label, const std::string& group)
{
    open("display ", group);
    writeTextPlacement(label.align(), label.orient(), label.origin());
    close();
}

/// How a display puts its text on the layer of `label`. The layers of texts are reached through overrides.
std::string Writer::displayGroupOf(const cdb::label& label)
{
    const std::string_view group = overrideFor(label.layer());
    return group.empty() ? groupOf(label.layer(), Layer::Devices)
                         : "(figureGroupOverride " + std::string(group) + ')';
}

/// Figures and texts that belong to nothing that the file knows.
void Writer::writeCommentGraphics(std::span<const cdb::shape* const> figures,
                                  std::span<const cdb::label* const> labels)
{
    if (figures.empty() && labels.empty())
        return;
    open("commentGraphics");
    for (const cdb::shape* figure : figures)
        writeFigure(*figure);
    for (const cdb::label* label : labels) {
        open("annotate");
        open("stringDisplay ", quoted(label->theLabel()));
        writeDisplay(*label, displayGroupOf(*label));
        close(2);
    }
    close();
}

/// Opens a port implementation, with its `name` form and the displays of the name in it, and the properties
/// of `described` unless it is null.
void Writer::openPortImplementation(const PortReference& port, const PortLabels& labels,
                                    const cdb::pin* described)
{
    open("portImplementation");
    line(port.before, "(name ", port.word);
    ++m_level;
    for (const cdb::label* label : labels.pinText) {
        open("display");
        line("(figureGroupOverride pin (textHeight ", cppFormat("%g", label->height()), "))");
        writeTextPlacement(label->align(), label->orient(), label->origin());
        close();
    }
    for (const cdb::label* label : labels.names)
        writeDisplay(*label, "(figureGroupOverride instance)");
    --m_level;
    line(')', port.after);
    if (described)
        writeProperties(*described);
}

/// The figures of a pin, which are where it is connected.
void Writer::writeConnectLocation(std::span<const cdb::shape* const> shapes)
{
    if (shapes.empty())
        return;
    open("connectLocation");
    for (const cdb::shape* shape : shapes)
        writeFigure(*shape, Layer::Pins);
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

    PendingLabels labels(schematic);
    open("contents");
    open("page SH1");
    // A bounding box is a rectangle, and the boundary layer holds nothing else that the file could say.
    for (const cdb::shape* box : schematic.shapes(Layer::Boundaries)) {
        if (box->kind() == ObjKind::Rectangle) {
            open("boundingBox");
            writeRectangle(box->bBox(), "rectangle");
            close();
        }
    }
    for (const cdb::inst* instance : schematic.insts()) {
        if (!isPinInstance(*instance)) {
            openInstance(*instance, names[instance]);
            writeProperties(*instance);
            close();
        }
    }
    writePins(schematic, written, names, labels);
    writeNets(schematic, written, names, labels);
    const std::vector<const cdb::label*> comments = labels.rest();
    std::vector<const cdb::shape*> figures;
    for (const cdb::lpp* objects : schematic.getLppList()) {
        for (const cdb::shape* shape : schematic.shapes(objects->layer())) {
            if (!shape->getNet() && shape->kind() != ObjKind::Label && shape->layer() != Layer::Boundaries)
                figures.push_back(shape);
        }
    }
    writeCommentGraphics(figures, comments);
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

/// The port implementations of a pin that has no pin instance: one for each label that the reader would put
/// in place of a name, and at least one in a schematic. The first takes the pin's shapes, and in a
/// schematic its properties.
void Writer::writePortImplementations(const cdb::pin& pin, const WrittenView& written, PendingLabels& labels,
                                      bool isSymbol)
{
    const bool isDescribed = !isSymbol && !m_implemented.contains(pin.name());
    std::vector<const cdb::label*> names = labels.take(Layer::InstanceText, pin.name());
    // The first bit of a bus is where the whole array is drawn.
    if (const auto array = written.arrayOfFirstBit.find(pin.name()); array != written.arrayOfFirstBit.end()) {
        for (const cdb::label* name : labels.take(Layer::InstanceText, array->second))
            names.push_back(name);
    }
    // In a symbol, a bit of an array may be implemented on its own.
    for (int member = 0; isSymbol && member < arraySize(pin); ++member) {
        for (const cdb::label* name :
             labels.take(Layer::InstanceText, memberName(pin.name(), member, arraySize(pin))))
            names.push_back(name);
    }
    const std::vector<const cdb::shape*> shapes = pinShapesOf(pin, isSymbol);
    if (names.empty() && (isSymbol ? shapes.empty() : m_implemented.contains(pin.name())))
        return;
    if (names.empty())
        names.push_back(nullptr);
    for (const cdb::label* name : names) {
        const std::string_view text = name ? std::string_view(name->theLabel()) : pin.name();
        openPortImplementation(
            referToPort(&written, text),
            {labels.take(Layer::PinText, text), name ? std::vector{name} : std::vector<const cdb::label*>()},
            isDescribed && name == names.front() ? &pin : nullptr);
        if (name == names.front())
            writeConnectLocation(shapes);
        close();
    }
}

/// The port implementations of a schematic: its pin instances, each with one of its pin's names, the first
/// with its shapes; and those of the pins that have none.
void Writer::writePins(const cdb::cellView& schematic, const WrittenView& written, const InstanceNames& names,
                       PendingLabels& labels)
{
    m_implemented.clear();
    for (const cdb::inst* instance : schematic.insts()) {
        if (!isPinInstance(*instance))
            continue;
        const std::string_view name = pinNameOf(*instance);
        const bool isFirst = m_implemented.insert(name).second;
        const cdb::pin* pin = schematic.dbFindPinByName(name);
        const std::vector<const cdb::shape*> shapes =
            isFirst && pin ? pinShapesOf(*pin, false) : std::vector<const cdb::shape*>();
        // A schematic's pins are described here, as the interface may be another view's, or not be read.
        const cdb::pin* described = isFirst ? pin : nullptr;
        const PortLabels shown = {isFirst ? labels.take(Layer::PinText, name)
                                          : std::vector<const cdb::label*>(),
                                  labels.take(Layer::InstanceText, name, 1)};
        if (shapes.empty() && shown.pinText.empty() && shown.names.empty()) {
            openUndrawnPinInstance(*instance, referToPort(&written, name), described);
        } else {
            openPortImplementation(referToPort(&written, name), shown, described);
            writeConnectLocation(shapes);
        }
        openInstance(*instance, names.at(instance));
        close(2);
    }
    for (const cdb::pin* pin : schematic.pins())
        writePortImplementations(*pin, written, labels, false);
}

/// Opens the port implementation of a pin instance that the schematic draws nothing for: its name beside it,
/// and its origin as where it is connected.
void Writer::openUndrawnPinInstance(const cdb::inst& instance, const PortReference& port,
                                    const cdb::pin* described)
{
    open("portImplementation");
    line(port.before, "(name ", port.word);
    ++m_level;
    open("display");
    line("(figureGroupOverride pin (textHeight ", pinNameSize, "))");
    writeTextPlacement(db_TextAlign::LeftCentre, R0, instance.origin().shifted(pinNameSize, pinNameSize));
    close();
    --m_level;
    line(')', port.after);
    if (described)
        writeProperties(*described);
    open("connectLocation");
    line("(figure pin (dot ", instance.origin(), "))");
    close();
}

void Writer::writeNets(const cdb::cellView& schematic, const WrittenView& written,
                       const InstanceNames& instances, PendingLabels& labels)
{
    NameSpace names;
    for (const cdb::net* net : schematic.nets())
        names.reserve(net->name());

    for (const cdb::net* net : schematic.nets()) {
        open("net ", definitionOf(names.define(net->name()), arraySize(*net, written)));
        for (const cdb::label* label : labels.take(Layer::Wires, net->name())) {
            open("display wire ");
            writeTextPlacement(label->align(), label->orient(), label->origin());
            close();
        }
        writeJoined(*net, written, instances);
        writeNetFigures(*net);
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

/// What a net shows besides its pins.
void Writer::writeNetFigures(const cdb::net& net)
{
    std::unordered_set<const cdb::shape*> pinShapes;
    for (const cdb::pin* pin : net.pins()) {
        for (const cdb::shape* shape : pinShapesOf(*pin, false))
            pinShapes.insert(shape);
    }
    for (const cdb::shape* shape : net.shapes()) {
        if (shape->kind() == ObjKind::Label || isSolderDot(*shape) || pinShapes.contains(shape))
            continue;
        if (shape->kind() != ObjKind::Line) {
            writeFigure(*shape, Layer::Wires);
            continue;
        }
        open("figure ", groupOf(shape->layer(), Layer::Wires));
        writePointList("path ", static_cast<const cdb::line*>(shape)->points());
        close();
    }
}

} // namespace io::edif
