#include "translators/verilog/moduleWriter.h"

#include "translators/common/switchViews.h"
#include "translators/verilog/verilogNames.h"

namespace io {
namespace {

using Port = VerilogScope::Port;

constexpr size_t headerWidth = 80;

/// An escaped name brings its own blank.
std::string withBlank(const std::string& text)
{
    return text.ends_with(' ') ? text : text + ' ';
}

bool isInput(const Port& port)
{
    return port.pin->direction() == db_PinDirection::Input;
}

bool isOutput(const Port& port)
{
    return port.pin->direction() == db_PinDirection::Output;
}

/// What a port's name adds to the length of a header line, which is not quite its own length.
size_t widthInHeader(const Port& port)
{
    const std::string_view pinName = port.pin->name();
    if (const auto bit = pinName.ends_with('>') ? asBit(pinName) : std::nullopt)
        return bit->base.size() + 2;
    return withBlank(port.name).size();
}

} // namespace

ModuleWriter::ModuleWriter(cppStreamWriter& out, std::span<cdb::cellView* const> modules) : m_out(out)
{
    for (const cdb::cellView* module : modules)
        m_modules[module->cellName()] = module;
}

VerilogScope& ModuleWriter::scopeOf(const cdb::cellView& view)
{
    return m_scopes.try_emplace(&view, view).first->second;
}

void ModuleWriter::write(const cdb::cellView& view)
{
    m_scope = &scopeOf(view);
    writeModule(view);
    writeIOs(view);
    writeInsts(view);
    m_out << "endmodule\n\n";
}

void ModuleWriter::writeModule(const cdb::cellView& view)
{
    m_out << "module " << withBlank(verilogName(view.cellName())) << '(';
    const char* separator = " ";
    size_t width = 0;
    for (const Port& port : m_scope->ports()) {
        m_out << std::exchange(separator, ", ") << port.name;
        width += widthInHeader(port);
        if (width > headerWidth) {
            m_out << '\n';
            width = 0;
        }
    }
    m_out << " );\n\n";
}

void ModuleWriter::writeIOs(const cdb::cellView& view)
{
    std::unordered_set<const cdb::net*> supplies;
    for (const cdb::pin* pin : view.pins()) {
        if (const Port* port = m_scope->findPort(pin)) {
            m_out << (isInput(*port) ? "input " : isOutput(*port) ? "output " : "inout ");
            m_out << port->range << (port->range.empty() ? "" : " ") << port->name << ";\n";
        } else if (supplies.insert(pin->getNet()).second) {
            writeAssign(m_scope->claim(pin->getNetName()), m_scope->netText(*pin->getNet()));
        }
    }
    for (const VerilogScope::Vector& vector : m_scope->vectors())
        writeVector(vector);
    for (const cdb::net* net : view.nets()) {
        if (m_scope->isPlainWire(*net))
            m_out << "wire " << m_scope->netText(*net) << ";\n";
    }
    writePortAssigns();
    m_out << '\n';
}

void ModuleWriter::writeVector(const VerilogScope::Vector& vector)
{
    if (!vector.isPort)
        m_out << "wire " << vector.range() << ' ' << vector.name << ";\n";

    std::vector<std::string> sources;
    for (const auto& [index, port] : vector.bitPorts) {
        if (!isOutput(*port))
            sources.push_back(port->name);
    }
    if (std::ssize(sources) == vector.width()) {
        if (vector.bus.first > vector.bus.last)
            std::ranges::reverse(sources);
        return writeAssign(vector.name, concatenation(sources));
    }
    for (const auto& [index, port] : vector.bitPorts) {
        if (isOutput(*port))
            writeAssign(port->name, vector.bit(index));
        else
            writeAssign(vector.bit(index), port->name);
    }
}

void ModuleWriter::writePortAssigns()
{
    std::unordered_set<const cdb::net*> driven;
    for (const Port& port : m_scope->ports()) {
        if ((port.isItsNet && isInput(port)) || port.pin->getNet()->isSupply())
            driven.insert(port.pin->getNet());
    }
    for (const Port& port : m_scope->ports()) {
        if (port.isItsNet)
            continue;
        const cdb::net* net = port.pin->getNet();
        if (isInput(port) && driven.insert(net).second)
            writeAssign(m_scope->netText(*net), port.name);
        else
            writeAssign(port.name, m_scope->netText(*net));
    }
}

void ModuleWriter::writeAssign(std::string_view target, std::string_view source)
{
    m_out << "assign " << target << '=' << withBlank(std::string(source)) << ";\n";
}

void ModuleWriter::writeInsts(const cdb::cellView& view)
{
    for (const cdb::inst* instance : view.insts()) {
        const cdb::cellView* master = instance->getMaster();
        if (!master)
            db::error("Instance %s (master %s) is unbound!\n", instance->name(), instance->cellName());
        else if (!isPinMaster(*master) && instance->placementSource() != cdb::PlacementSource::Dist)
            writeInst(*instance, *master);
    }
}

void ModuleWriter::writeInst(const cdb::inst& instance, const cdb::cellView& master)
{
    const cdb::BusBits copies = cdb::busbits(instance.name());
    m_out << withBlank(verilogName(instance.cellName()))
          << withBlank(m_scope->claim(withSquareBrackets(copies.base))) << rangeText(copies) << "\n(\n";
    const char* separator = "";
    for (Connection& connection : connectionsOf(instance, master)) {
        m_out << std::exchange(separator, ",\n") << "  ." << connection.port << "( "
              << withBlank(expressionOf(connection)) << ')';
    }
    m_out << "\n);\n";
}

std::vector<ModuleWriter::Connection> ModuleWriter::connectionsOf(const cdb::inst& instance,
                                                                  const cdb::cellView& master)
{
    const auto module = m_modules.find(instance.cellName());
    const bool isWritten = module != m_modules.end();
    const cdb::cellView& definition = isWritten ? *module->second : master;
    const VerilogScope& inside = scopeOf(definition);

    std::vector<Connection> connections;
    // An instance may group the bits of a bus otherwise than its module does.
    std::unordered_map<const Port*, size_t> gathered;
    const auto gather = [&](const VerilogScope::PortBit& bit, std::string text) {
        const auto [entry, isNew] = gathered.try_emplace(bit.port, connections.size());
        if (isNew)
            connections.push_back({bit.port->name, std::vector<std::string>(bit.port->width)});
        connections[entry->second].parts[bit.position] = std::move(text);
    };

    for (const cdb::instPin* terminal : instance.instPins()) {
        const cdb::net& net = *terminal->getNet();
        const cdb::pin* pin = definition.dbFindPinByName(terminal->name());
        const cdb::BusBits bits = cdb::busbits(terminal->name());
        if (const Port* port = inside.findPort(pin)) {
            connections.push_back({port->name, {m_scope->netText(net)}});
        } else if (!pin && inside.hasPortBits(bits)) {
            for (int position = 0; position < bits.numBits(); ++position)
                gather(*inside.findPortBit(bits.bitName(position)), m_scope->netBitText(net, position));
        } else if (!pin || !isWritten) {
            if (isWritten)
                db::warn("Pin %s not found on inst master for %s\n", terminal->name(), instance.name());
            connections.push_back({verilogName(portNameOf(terminal->name())), {m_scope->netText(net)}});
        }
    }
    return connections;
}

std::string ModuleWriter::expressionOf(Connection& connection)
{
    for (std::string& part : connection.parts) {
        if (part.empty())
            part = m_scope->claim("unconnected");
    }
    return connection.parts.size() == 1 ? connection.parts.front() : concatenation(connection.parts);
}

} // namespace io
