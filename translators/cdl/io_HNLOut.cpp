/*
 * Writes the netlist in two passes. The first walks down from the top and settles, for each cell
 * name, which view defines it and in what order its pins stand. The second writes the header, a
 * block for each cell found and last the top, sending each instance to the parasitic collector,
 * its netlist format or a plain fallback line. The steps share the top, the options and the text
 * output that `write` sets up, so they depend on it having run. The walk must be finished before
 * elements are written, since the fallback line takes its pin order from the definitions.
 */
#include "translators/cdl/io_HNLOut.h"

#include "libcpp/cpp_exception.h"
#include "translators/cdl/cdlParasitics.h"
#include "translators/common/switchViews.h"

namespace {

bool isParasitic(const cdb::cellView& master)
{
    // The cell name counts only when the type is empty: a cell named pcap whose type is "res" is
    // not a parasitic.
    const std::string_view type = io::typeOf(master);
    return (type.empty() ? master.cellName() : type) == "pcap";
}

/// The first of the stop views that the cell has, or null.
const cdb::cellView* stopViewOf(const cdb::cell& cell, const io::SwitchViews& views)
{
    // The order of the stop list decides, not the order of the views in the cell.
    for (const std::string& name : views.stopViews) {
        if (const cdb::cellView* view = cell.dbFindCellViewByView(name))
            return view;
    }
    return nullptr;
}

/// The nodes that stand for a pin: the bits of its net, or else its own name.
std::vector<std::string> nodesOf(const cdb::pin& pin)
{
    const cdb::BusBits net = cdb::busbits(pin.getNetName());
    // A net of several bits wins over the pin's own name. Pin A on net D<1:0> gives the two bits
    // of D, while pin D<3:0> on a one-bit net gives the four bits of the pin.
    const cdb::BusBits bus = net.numBits() > 1 ? net : cdb::busbits(pin.name());
    // A single node goes by the name of the pin, not of its net: pin A on net n1 gives A.
    if (bus.numBits() == 1)
        return {pin.name()};
    std::vector<std::string> nodes;
    nodes.reserve(bus.numBits());
    for (int bit = 0; bit < bus.numBits(); ++bit)
        nodes.push_back(bus.bitName(bit));
    return nodes;
}

io::NameList withGlobalNets(io::NameList globals, const cdb::cellView& top)
{
    for (const cdb::net* net : top.nets()) {
        // The check keeps a net that the caller already listed from entering the list twice.
        if (net->isSpecial() && !globals.contains(net->name()))
            globals.add(net->name());
    }
    return globals;
}

} // namespace

struct io_HNLOut::Options {
    io::SwitchViews views;
    bool scaleMicrons = false;
    io::CdlParasitics::Options capacitors;
    io::CdlFormatNames formats{nullptr};
    bool topAsSubckt = false;
};

io_HNLOut::io_HNLOut(const char* fileName)
    : m_out(std::make_unique<io::CdlText>(fileName)), m_options(std::make_unique<Options>())
{}

// Defaulted here because the unique_ptr members can delete `Options` and `io::CdlText` only where
// both are complete types.
io_HNLOut::~io_HNLOut() = default;

void io_HNLOut::write(cdb::cellView* topCellView, const char* switchViews, const char* stopViews,
                      const char* globals, bool writeEnd, bool scaleMicrons, bool, const char*, bool,
                      const char* capPropName, double capThreshold, bool useCapThreshold, bool lumpPcaps,
                      const char* nlpPropNames, char busOpen, char busClose, bool topAsSubckt)
{
    cppCheckPointer(topCellView, "topCellView");
    m_topCellView = topCellView;
    *m_options = {
        .views = {io::cdlNames(switchViews), io::cdlNames(stopViews)},
        .scaleMicrons = scaleMicrons,
        .capacitors = {capPropName, capThreshold, useCapThreshold, lumpPcaps},
        .formats = io::CdlFormatNames(nlpPropNames),
        .topAsSubckt = topAsSubckt,
    };
    // The globals must be complete before the cells are listed, because `listedPins` drops the
    // pins that are named in them.
    m_out->globals = withGlobalNets(io::cdlNames(globals), *topCellView);
    m_out->delimiters = {busOpen, busClose};

    m_out->write([&] {
        buildSubCktList();
        writeHdr();
        for (cdb::cellView* subCkt : m_subCkts)
            writeSubCkt(subCkt);
        writeSubCkt(m_topCellView);
        if (writeEnd)
            *m_out << ".END\n";
    });
}

void io_HNLOut::changeBusDelims(char* text) const
{
    m_out->delimiters.applyTo(text);
}

void io_HNLOut::buildSubCktList()
{
    cppCheckPointer(m_topCellView, "topCellView");
    m_subCkts.clear();
    m_definitions.clear();
    // Claims the top's name before the walk, so that another view of that name further down is
    // reported and not written as a second subcircuit. A bare top claims nothing, as it has no
    // .SUBCKT line to clash with.
    if (isSubCkt(*m_topCellView))
        define(*m_topCellView);
    descendInto(m_topCellView);
}

void io_HNLOut::descendInto(cdb::cellView* cellView)
{
    const io::SwitchViews& views = m_options->views;
    // A stop view ends the descent, except "extracted", which is entered even when it is on the
    // stop list. A pcap cell is never entered.
    const auto hasCircuit = [&](const cdb::cellView& view) {
        return (!views.isStop(view) || cppIsEqual(view.viewName(), "extracted")) &&
               !cppIsEqual(view.cellName(), "pcap");
    };
    const io::CellsBelow cells = io::cellsBelow(*cellView, [&](cdb::inst& instance, cdb::cellView& master) {
        return io::ViewChoice{io::isPinMaster(master) ? nullptr : views.switchView(instance, hasCircuit)};
    });
    // A cycle only brings a warning; the cells that the walk returned are still listed below.
    if (cells.cycle)
        db::warn("Cell %s contains itself, through instance %s\n", cells.cycle->cellName(),
                 cells.cycle->name());

    for (cdb::cellView* view : cells.parentsFirst) {
        // Must be asked before `define`, which enters the name and would make each cell look
        // known.
        const bool isNew = !m_definitions.contains(view->cellName());
        const cdb::cellView* defining = define(*view).view;
        if (isNew)
            m_subCkts.push_back(view);
        else if (defining != view)
            db::error("Cell %s is in the libraries %s and %s; only the first is written\n", view->cellName(),
                      defining->libName(), view->libName());
    }
}

bool io_HNLOut::isSubCkt(const cdb::cellView& view) const
{
    // Anything below the top is a subcircuit, with or without pins; only the top depends on the
    // option.
    return &view != m_topCellView || (m_options->topAsSubckt && !view.pins().empty());
}

const io_HNLOut::Definition& io_HNLOut::define(const cdb::cellView& view)
{
    // The first view to come with a cell name keeps it. Later calls, even with a view from another
    // library, return that first definition, and its pins are worked out only once.
    const auto [entry, isNew] = m_definitions.try_emplace(view.cellName());
    if (isNew)
        entry->second = {&view, view.pins().empty() ? Pins() : listedPins(view)};
    return entry->second;
}

// The calls of a cell are written from the format of its symbol, so that decides the order of the pins.
io_HNLOut::Pins io_HNLOut::listedPins(const cdb::cellView& view) const
{
    // The format comes from the stop view, or from the symbol if the stop view has none. A cell
    // without a stop view gets no format here, even if its symbol holds one.
    const cdb::cellView* stop = stopViewOf(*view.getCell(), m_options->views);
    const cdb::cellView* symbol = view.getCell()->dbFindCellViewByView("symbol");
    const char* format = stop ? m_options->formats.formatOf(*stop) : nullptr;
    if (stop && !format && symbol)
        format = m_options->formats.formatOf(*symbol);

    const std::vector<std::string_view> order = cdb::nlpTerminals(format ? format : "");
    // Without terminals in a format the pins go by direction. With them, only pins that the format
    // names are listed: for terminals A and Y, a pin B of the view is left out.
    Pins pins = order.empty() ? io::pinsByDirection(view) : Pins();
    for (const std::string_view name : order) {
        const cdb::pin* pin = view.dbFindPinByName(name);
        if (!pin)
            db::warn("Pin %s not a cellView pin name!\n", std::string(name).c_str());
        else if (m_out->globals.contains(name) && &view != m_topCellView)
            db::warn("Pin %s of cell %s is global, but its format lists it\n", pin->name(), view.cellName());
        else
            pins.push_back(pin);
    }
    // Catches the globals that the loop let through: those of the top, which get no warning, and
    // those from the order by direction.
    std::erase_if(pins, [&](const cdb::pin* pin) { return m_out->globals.contains(pin->name()); });
    return pins;
}

void io_HNLOut::writeHdr()
{
    cppCheckPointer(m_topCellView, "topCellView");
    m_out->writeFileHeader(*m_topCellView, m_options->scaleMicrons);
}

void io_HNLOut::writeSubCkt(cdb::cellView* cellView)
{
    m_out->nameNets(*cellView);
    if (isSubCkt(*cellView)) {
        writeSubCktHdr(cellView);
        writeSubCktPreamble(cellView);
    }
    // Made anew for each cell, so that capacitors lumped in one cell never end up in another.
    io::CdlParasitics parasitics(m_options->capacitors);
    for (cdb::inst* instance : cellView->insts()) {
        const cdb::cellView* master = instance->getMaster();
        // A parasitic that `absorb` turns down is written like any other element.
        if (!(master && isParasitic(*master) && parasitics.absorb(*instance)))
            writeElement(instance);
    }
    // Has to come before .ENDS, or the lumped capacitors would fall outside their subcircuit.
    parasitics.writeLumped(*m_out, "C=");
    if (isSubCkt(*cellView))
        writeSubCktPostamble(cellView);
}

void io_HNLOut::writeSubCktHdr(cdb::cellView* cellView)
{
    m_out->writeCellHeader(*cellView);
}

void io_HNLOut::writeSubCktPreamble(cdb::cellView* cellView)
{
    m_out->beginLine(".SUBCKT ", m_out->cellName(*cellView));
    if (!cellView->pins().empty()) {
        // `define` normally finds the entry made by the walk, so this line has the same pin order
        // as the calls. Globals are tested again for each node, because the list was filtered by
        // whole pin names and a bus pin can stand for bits with other names.
        for (const cdb::pin* pin : define(*cellView).pins) {
            for (const std::string& node : nodesOf(*pin)) {
                if (!m_out->globals.contains(node))
                    m_out->writeWrapped(m_out->netName(node));
            }
        }
        writeDefaultParams(*cellView->getCell());
        m_out->beginPinInfo();
        // Runs over the view's own pins in their own order, not over the filtered list of the
        // definition.
        for (const cdb::pin* pin : cellView->pins()) {
            for (const std::string& node : nodesOf(*pin))
                m_out->writePinInfo(node, pin->direction());
        }
    }
    *m_out << "\n\n";
}

void io_HNLOut::writeDefaultParams(const cdb::cell& cell)
{
    // Only views on both lists count, and each one that has defaults adds them. With switch views
    // "schematic spice" and stop view "spice", only spice is asked.
    for (const std::string& name : m_options->views.switchViews) {
        const cdb::cellView* view = cell.dbFindCellViewByView(name);
        const char* defaults = view ? view->dbGetStringProp("defaultParams") : nullptr;
        if (defaults && m_options->views.isStop(*view))
            *m_out << ' ' << defaults;
    }
}

void io_HNLOut::writeElement(cdb::inst* instance)
{
    const cdb::cellView* master = instance->getMaster();
    if (!master || io::isPinMaster(*master))
        return;
    // The stop view may be any view of the master's cell, but the format is read from the master
    // that the instance is bound to.
    if (!stopViewOf(*master->getCell(), m_options->views))
        db::error("Can't find a stop view for instance %s, check stop view list.\n", instance->name());
    else if (const char* format = m_options->formats.formatOf(*master))
        m_out->writeFormatted(*instance, format);
    else
        writeWithoutFormat(*instance);
}

void io_HNLOut::writeWithoutFormat(const cdb::inst& instance)
{
    db::warn("No NLPDeviceFormat property found for instance %s, master %s!\n", instance.name(),
             instance.cellName());
    const auto netName = [&](std::string_view net) { return m_out->netName(net); };
    const auto openNet = [&](const cdb::inst& open, std::string_view pin) {
        return m_out->openNet(open, pin);
    };
    *m_out << m_out->instName(instance) << ' ';
    // Follows the pins of the .SUBCKT line, since a call matches them by position: for pins A Y
    // the net on A comes first, whatever the order of the instance's terminals. A cell that the
    // walk did not define has no such list, so the terminals keep the instance's order.
    if (const auto definition = m_definitions.find(instance.cellName()); definition != m_definitions.end()) {
        for (const cdb::pin* pin : definition->second.pins)
            *m_out << cdb::nlpTerminalNets(instance, pin->name(), netName, openNet) << ' ';
    } else {
        for (const cdb::instPin* terminal : instance.instPins())
            *m_out << netName(terminal->getNet()->name()) << ' ';
    }
    *m_out << m_out->cellName(*instance.getMaster()) << '\n';
}

void io_HNLOut::writeSubCktPostamble(cdb::cellView*)
{
    *m_out << ".ENDS\n\n";
}
