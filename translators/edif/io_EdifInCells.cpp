// The EDIF reader: cells, their interfaces and their contents.
#include "translators/edif/reader.h"

namespace io::edif {
namespace {

/// Where a port has no direction, it is both.
db_PinDirection directionOf(const Item& port)
{
    return getDirection(port.find(Keyword::Direction)[0].word());
}

} // namespace

void Reader::keyCell(const Item& form)
{
    if (!m_in.libraryNames)
        return;
    if (m_in.cellView)
        return malformed(form);
    const Nested nested(m_in);
    m_in.cellNames = &define(m_in.libraryNames->cells, form[0]);
    m_in.viewNames = nullptr;
    if (m_in.cellNames->name.empty())
        return malformed(form);
    parse(form.arguments(1));
}

void Reader::keyView(const Item& form)
{
    if (!m_in.cellNames || m_in.cellView)
        return malformed(form);
    const Nested nested(m_in);
    m_in.viewNames = &define(m_in.cellNames->views, form[0]);
    if (m_in.viewNames->name.empty())
        return malformed(form);
    parse(form.arguments(1));
}

void Reader::keyViewType(const Item& form)
{
    m_viewType = form[0].word();
}

/// Makes a view of the current cell the one that is filled.
void Reader::openCellView(std::string_view viewName, cdb::ViewKind kind)
{
    m_in.cellView = m_in.library->dbOpenCellView(m_in.cellNames->name, viewName, 'a');
    // The view counts in the units of its library, which the file's scale has set.
    m_in.cellView->userUnits = m_in.library->userUnits;
    // The kind is the cell view's own: a file may give one view name to symbols, schematics and drawings.
    // Contents make a schematic also where the interface comes after them.
    if (kind == cdb::ViewKind::Schematic || !m_schematics.contains(m_in.cellView))
        m_in.cellView->setViewKind(kind);
    m_in.object = m_in.cellView;
    m_instances = {};
    m_renamedNets = {};
}

void Reader::keyInterface(const Item& form)
{
    if (!m_in.viewNames || m_in.cellView)
        return malformed(form);
    if (m_in.library &&
        (cppStartsWithNoCase(m_viewType, "schematic") || cppStartsWithNoCase(m_viewType, "symbol"))) {
        const Nested nested(m_in);
        openCellView(m_in.viewNames->name, cdb::ViewKind::Symbol);
        return descend(form);
    }
    // No symbol is made, but instances will refer to these ports.
    for (const Item& port : form.arguments()) {
        if (port.is(Keyword::Port))
            define(m_in.viewNames->ports, port[0]).direction = directionOf(port);
    }
}

void Reader::keyPort(const Item& form)
{
    const Name name = readName(form[0]);
    if (!m_in.cellView || name.text.empty())
        return malformed(form);
    PortNames& port = m_in.viewNames->ports.define(name.identifier);
    port.name = name.text;
    port.direction = directionOf(form);
    drawDisplays(form[0], name.text);

    const db_PinDirection direction = port.direction;
    cdb::pin* pin = m_in.cellView->dbCreatePin(name.text, m_in.cellView->dbCreateNet(name.text), direction);
    // An array is one pin. Its width is kept where its name does not tell it.
    if (name.arraySize > 0 && name.arraySize != rangeWidth(name.text))
        pin->setBits("[0:" + std::to_string(name.arraySize - 1) + ']');

    const Nested nested(m_in);
    m_in.object = pin;
    parse(form.arguments(1));
}

void Reader::keyPortImplementation(const Item& form)
{
    if (!m_in.cellView)
        return;
    const std::string name = portName(form[0], m_in.viewNames);
    if (name.empty() || m_in.inPortImplementation)
        return malformed(form);

    // A bit of an array that is a pin of this view is drawn as a part of that pin.
    const bool isBit = form[0].is(Keyword::Member);
    const Item& port = isBit ? form[0][0] : form[0];
    const cdb::pin* pin = m_in.cellView->dbFindPinByName(isBit ? portName(port, m_in.viewNames) : name);
    // A schematic gets its pins here, in the direction of the interface's ports.
    const PortNames* declared = m_in.viewNames->ports.find(readName(port).identifier);
    const Nested nested(m_in);
    m_in.net = pin ? pin->getNet() : m_in.cellView->dbCreateNet(name);
    m_in.object = makePin(nullptr, declared ? declared->direction : db_PinDirection::Inout);
    m_in.inPortImplementation = true;
    m_placement = {};
    m_lastFigure = nullptr;
    m_lastInstance = nullptr;
    const auto namesShown = [&] {
        const cdb::lpp* names = m_in.cellView->getLpp(cdb::Layer::InstanceText);
        return names ? names->size() : 0;
    };
    const size_t namesBefore = namesShown();
    drawDisplays(form[0], name);
    // A display of the name in the group "instance" stands where the name would otherwise be put.
    const bool isNameShown = namesShown() > namesBefore;
    parse(form.arguments(1));

    if (m_lastInstance) {
        m_lastInstance->dbAddProp(useProperty, pinUse);
        m_lastInstance->dbAddProp(pinNameProperty, name);
        m_lastInstance->dbSetPropVisible(pinNameProperty, false);
    } else if (m_lastFigure && m_lastFigure->layer() == cdb::Layer::Pins) {
        m_lastFigure->setNet(m_in.net);
        makePin(m_lastFigure);
    }
    if (!isNameShown)
        drawLabel(name, cdb::Layer::InstanceText);
}

/// The current net's pin, made in `direction` if need be. `port`, unless null, becomes the pin's port if it
/// has none.
cdb::pin* Reader::makePin(cdb::shape* port, db_PinDirection direction)
{
    cdb::pin* pin = m_in.cellView->dbCreatePin(m_in.net->name(), m_in.net, direction);
    if (port && pin->ports().empty())
        pin->addPort(port);
    return pin;
}

void Reader::keyContents(const Item& form)
{
    if (!m_in.library)
        return;
    if (!m_in.viewNames || m_in.cellView)
        return malformed(form);
    const Nested nested(m_in);
    const bool isSchematic = cppIsEqualNoCase(m_viewType, "schematic");
    openCellView(isSchematic ? "schematic" : m_in.viewNames->name, cdb::ViewKind::Schematic);
    m_schematics.insert(m_in.cellView);
    descend(form);
}

void Reader::keyInstance(const Item& form)
{
    if (!m_in.library)
        return;
    if (!m_in.cellView)
        return db::errorNoPrompt("Invalid cellView for instance!\n");
    const Name name = readName(form[0]);
    const Item& viewRef = form.find(Keyword::ViewRef);
    if (name.text.empty() || !viewRef.find(Keyword::CellRef)[0])
        return malformed(form);

    drawDisplays(form[0], name.text);
    m_placement.point = {};
    m_placement.orient = R0;
    descend(form.find(Keyword::Transform));
    const Placed placed = place(name.text, viewRef);
    if (placed.instance) {
        m_instances.define(name.identifier) = placed;
        m_lastInstance = placed.instance;
    }
    if (m_in.inPortImplementation)
        m_in.object = placed.instance;

    const Nested nested(m_in);
    m_in.object = placed.instance;
    for (const Item& argument : form.arguments(1)) {
        if (!argument.is(Keyword::Transform))
            parse(argument);
    }
}

/// Makes an instance of the view that `viewRef` refers to, at the current placement.
Reader::Placed Reader::place(const std::string& name, const Item& viewRef)
{
    const Item& cellRef = viewRef.find(Keyword::CellRef);
    const Item& libraryRef = cellRef.find(Keyword::LibraryRef);
    Name library = libraryRef ? readName(libraryRef[0]) : Name{{}, m_in.library->libName()};
    Name cell = readName(cellRef[0]);
    Name view = readName(viewRef[0]);
    LibraryNames* libraryNames = libraryRef ? resolve(&m_libraries, library) : m_in.libraryNames;
    CellNames* cellNames = resolve(libraryNames ? &libraryNames->cells : nullptr, cell);
    ViewNames* viewNames = resolve(cellNames ? &cellNames->views : nullptr, view);

    const cdb::library* lib = db::getLibByName(library.text);
    if (!lib) {
        db::errorNoPrompt(
            "Library %s not found! Open it before the file is read: library %s before read-edif\n",
            library.text.c_str(), library.text.c_str());
        return {};
    }
    // Nothing that the file says can fill a library that it does not define, such as "basic". Each master
    // is reported with the first instance of it.
    if (!m_filledLibraries.contains(lib) && !lib->dbFindCellViewByName(cell.text, view.text) &&
        m_missingMasters.insert(library.text + '/' + cell.text + '/' + view.text).second) {
        m_missingMasterLimit([&] {
            db::warnNoPrompt("Master %s/%s/%s of instance %s not found\n", library.text.c_str(),
                             cell.text.c_str(), view.text.c_str(), name.c_str());
        });
    }
    const cdb::MasterName master{library.text, cell.text, view.text};
    return {m_in.cellView->dbCreateInst(master, m_placement.point, m_placement.orient, 1.0, name), viewNames};
}

/// A net may be continued on a later page, and one that shows its name may lean on its port's `rename`.
std::string Reader::netName(const Item& item)
{
    Name name = readName(item);
    if (name.isRenamed)
        return m_renamedNets.define(name.identifier).name = std::move(name.text);
    const Named* known = m_renamedNets.findExactly(name.identifier);
    if (!known && item.is(Keyword::Name))
        known = m_in.viewNames->ports.findExactly(name.identifier);
    return known ? known->name : name.text;
}

void Reader::keyNet(const Item& form)
{
    if (!m_in.cellView)
        return;
    const std::string name = netName(form[0]);
    if (name.empty())
        return malformed(form);

    const Nested nested(m_in);
    // A net within a net is a stretch of the same signal.
    if (!m_in.net)
        m_in.net = m_in.cellView->dbCreateNet(name);
    m_in.object = m_in.net;
    drawDisplays(form[0], name);
    parse(form.arguments(1));
}

void Reader::keyPortRef(const Item& form)
{
    if (!m_in.net)
        return;
    if (const Item& instanceRef = form.find(Keyword::InstanceRef))
        return connect(form, instanceRef);

    // A port of the cell itself is on the net of its name.
    const cdb::pin* pin = m_in.cellView->dbFindPinByName(portName(form[0], m_in.viewNames));
    if (pin && pin->getNet() != m_in.net) {
        db::warnNoPrompt("Port %s of cell %s is not connected to net %s, which has another name\n",
                         pin->name(), m_in.cellView->cellName(), m_in.net->name());
    }
    parse(form.arguments(1));
}

/// Puts a terminal on the current net, unless it is on a net already.
void Reader::connect(const Item& portRef, const Item& instanceRef)
{
    // An array of instances is one instance, so the index of a member is of no use.
    Name name = readName(instanceRef[0]);
    const Placed* defined = m_instances.find(name.identifier);
    Placed placed = defined ? *defined : Placed{m_in.cellView->dbFindInstByName(name.text)};
    if (!placed.instance) {
        applyFileRename(name);
        placed.instance = m_in.cellView->dbFindInstByName(name.text);
    }
    if (!placed.instance)
        return db::errorNoPrompt("Can't find inst %s\n", name.text.c_str());

    const std::string port = portName(portRef[0], placed.master);
    if (port.empty())
        return malformed(portRef);
    const cdb::instPin* terminal = placed.instance->dbFindInstPinByName(port);
    if (!terminal)
        placed.instance->dbCreateInstPin(m_in.net, port);
    else if (terminal->getNet() != m_in.net && m_sharedTerminals.insert(terminal).second) {
        m_sharedTerminalLimit([&] {
            db::warnNoPrompt("Terminal %s of instance %s is on the nets %s and %s; it is kept on %s\n",
                             terminal->name(), placed.instance->name(), terminal->getNet()->name(),
                             m_in.net->name(), terminal->getNet()->name());
        });
    }
}

} // namespace io::edif
