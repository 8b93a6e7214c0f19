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
            definePort(port, readName(port[0]));
    }
}

Reader::PortNames& Reader::definePort(const Item& form, const Name& name)
{
    PortNames& port = m_in.viewNames->ports.define(name.identifier);
    port.name = name.text;
    port.direction = directionOf(form);
    port.arraySize = name.arraySize;
    return port;
}

void Reader::keyPort(const Item& form)
{
    const Name name = readName(form[0]);
    if (!m_in.cellView || name.text.empty())
        return malformed(form);
    const PortNames& port = definePort(form, name);
    drawDisplays(form[0], name.text);

    // An array is a pin for each of its members, as netlists connect bits.
    std::vector<cdb::pin*> pins;
    for (const std::string& bit : bitNames(port.name, port.arraySize))
        pins.push_back(m_in.cellView->dbCreatePin(bit, m_in.cellView->dbCreateNet(bit), port.direction));

    const Nested nested(m_in);
    m_in.object = pins.front();
    parse(form.arguments(1));
    for (cdb::pin* bit : std::span(pins).subspan(1)) {
        for (const cdb::dbProp& property : pins.front()->dbGetPropList())
            bit->dbAddProp(property);
    }
}

void Reader::keyPortImplementation(const Item& form)
{
    if (!m_in.cellView)
        return;
    // A schematic gets its pins here, in the direction of the interface's ports. A whole array is drawn at
    // its first member, as each member is a pin of its own.
    const PortFound found = findPort(form[0], m_in.viewNames);
    const PortNames* declared = found.declared;
    const bool isArray = declared && declared->arraySize > 0 && !found.isMember;
    const std::string name = isArray ? bitNames(found.name, declared->arraySize).front() : found.name;
    if (name.empty() || m_in.inPortImplementation)
        return malformed(form);
    const cdb::pin* pin = m_in.cellView->dbFindPinByName(name);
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
    drawDisplays(form[0], found.name);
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
        drawLabel(found.name, cdb::Layer::InstanceText);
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
    if (!m_in.net) {
        m_in.net = m_in.cellView->dbCreateNet(name);
        m_in.netWidth = readName(form[0]).arraySize;
    }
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

    // A port of the cell itself is joined to the net, which takes its pin.
    const PortFound port = findPort(form[0], m_in.viewNames);
    const int size = port.declared && !port.isMember ? port.declared->arraySize : 0;
    const std::vector<std::string> pins = bitNames(port.name, size);
    for (size_t bit = 0; bit < pins.size(); ++bit) {
        cdb::pin* pin = m_in.cellView->dbFindPinByName(pins[bit]);
        // A port that the interface does not declare is named as its picture names it, which may come before
        // the identifier's `rename`.
        if (!pin && !port.declared)
            pin = m_in.cellView->dbFindPinByName(readName(form[0]).text);
        if (pin)
            joinPin(*pin, memberNet(bit));
    }
    parse(form.arguments(1));
}

/// The net that bit `bit` of a whole array joins: the net's own member where the net is an array, else the
/// net.
cdb::net& Reader::memberNet(size_t bit)
{
    if (m_in.netWidth == 0)
        return *m_in.net;
    const int member = static_cast<int>(bit % m_in.netWidth);
    return *m_in.cellView->dbCreateNet(memberName(m_in.net->name(), member, m_in.netWidth));
}

/// Moves a pin, with all that is on its net, onto `net`.
void Reader::joinPin(cdb::pin& pin, cdb::net& net)
{
    m_in.cellView->mergeNets(&net, pin.getNet());
}

/// Puts a terminal on the current net, unless it is on a net already. A whole array is joined bit by bit.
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

    const PortFound port = findPort(portRef[0], placed.master);
    if (port.name.empty())
        return malformed(portRef);
    const int size = port.declared && !port.isMember ? port.declared->arraySize : 0;
    const std::vector<std::string> terminals = bitNames(port.name, size);
    for (size_t bit = 0; bit < terminals.size(); ++bit)
        connectTerminal(*placed.instance, terminals[bit], size > 0 ? memberNet(bit) : *m_in.net);
}

void Reader::connectTerminal(cdb::inst& instance, const std::string& port, cdb::net& net)
{
    const cdb::instPin* terminal = instance.dbFindInstPinByName(port);
    if (!terminal)
        instance.dbCreateInstPin(&net, port);
    else if (terminal->getNet() != &net && m_sharedTerminals.insert(terminal).second) {
        m_sharedTerminalLimit([&] {
            db::warnNoPrompt("Terminal %s of instance %s is on the nets %s and %s; it is kept on %s\n",
                             terminal->name(), instance.name(), terminal->getNet()->name(), net.name(),
                             terminal->getNet()->name());
        });
    }
}

} // namespace io::edif
