/*
 * Turns a cell view into the text of one module: header, declarations, assigns that tie ports to
 * nets, and instance statements. The connections of the instances are worked out first and kept as
 * statements, and the text is written from them afterwards. Names come from one scope per view:
 * the scope of the current module names the nets, and that of an instance's definition names the
 * ports. Scopes are kept from one module to the next, so a definition shows the same ports where
 * it is instantiated as where it is written.
 */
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

bool isItsOwnNet(const cdb::pin& pin)
{
    return cppIsEqual(pin.name(), pin.getNetName());
}

/// What a port's name adds to the length of a header line, which is not quite its own length.
size_t widthInHeader(const Port& port)
{
    // A bit such as "data<3>" counts as its base and 2 more, here 6, while a port "clk" counts as
    // 4 with its blank. Separators are not counted.
    const std::string_view pinName = port.pin->name();
    if (const auto bit = pinName.ends_with('>') ? asBit(pinName) : std::nullopt)
        return bit->base.size() + 2;
    return withBlank(port.name).size();
}

} // namespace

// The keys are views of the cells' own names, so the cells must keep these while the writer is in
// use. Of two modules with the same name, the later one is found.
ModuleWriter::ModuleWriter(cppStreamWriter& out, std::span<cdb::cellView* const> modules) : m_out(out)
{
    for (const cdb::cellView* module : modules)
        m_modules[module->cellName()] = module;
}

VerilogScope& ModuleWriter::scopeOf(const cdb::cellView& view, VerilogScope::Declared declared)
{
    // A scope is made on the first request and then reused, so `declared` has no effect on later
    // calls. An unordered_map does not move its elements when it grows, so m_scope stays valid
    // while connectionsOf adds the scopes of masters.
    return m_scopes.try_emplace(&view, view, declared).first->second;
}

void ModuleWriter::write(const cdb::cellView& view)
{
    // Has to be set before connectionsOf runs, which takes the texts of nets from this scope and
    // claims names for open bits in it.
    m_scope = &scopeOf(view, VerilogScope::Declared::InFile);
    // The connections come first, for the nets that they leave open have to be declared.
    m_openNets.clear();
    std::vector<Statement> statements;
    for (const cdb::inst* instance : view.insts()) {
        const cdb::cellView* master = instance->getMaster();
        if (!master)
            db::error("Instance %s (master %s) is unbound!\n", instance->name(), instance->cellName());
        else if (!isPinMaster(*master) && instance->placementSource() != cdb::PlacementSource::Dist)
            statements.push_back({instance, connectionsOf(*instance, *master)});
    }
    writeModule(view);
    writeIOs(view);
    for (const Statement& statement : statements)
        writeInst(statement);
    m_out << "endmodule\n\n";
}

void ModuleWriter::writeModule(const cdb::cellView& view)
{
    m_out << "module " << withBlank(verilogName(view.cellName())) << '(';
    const char* separator = " ";
    size_t width = 0;
    for (const Port& port : m_scope->ports()) {
        m_out << std::exchange(separator, ", ") << port.name;
        // The break comes after the port that takes the count above the limit, so a line can be
        // longer than that, and the next line starts with the separator.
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
    for (const Port& port : m_scope->ports()) {
        m_out << (isInput(port) ? "input " : isOutput(port) ? "output " : "inout ");
        m_out << port.range << (port.range.empty() ? "" : " ") << port.name << ";\n";
    }
    // A supply is a net of its own constant, so that it can meet a port of any direction.
    for (const cdb::net* supply : m_scope->supplies()) {
        m_out << (supply->use() == cdb::SignalUse::Power ? "supply1 " : "supply0 ")
              << m_scope->netText(*supply) << ";\n";
    }
    for (const VerilogScope::Vector& vector : m_scope->vectors())
        writeVector(vector);
    for (const cdb::net* net : view.nets()) {
        if (m_scope->isPlainWire(*net))
            m_out << "wire " << m_scope->netText(*net) << ";\n";
    }
    for (const std::string& open : m_openNets)
        m_out << "wire " << open << ";\n";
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
    // When ports drive the whole vector, one assign does. The left end of a concatenation is its
    // leading bit, so for a bus from 3 to 0, sources gathered as bits 0, 1, 2, 3 are turned round
    // to 3, 2, 1, 0.
    if (std::ssize(sources) == vector.width()) {
        if (vector.bus.first > vector.bus.last)
            std::ranges::reverse(sources);
        return writeAssign(vector.name, concatenation(sources));
    }
    // Otherwise each bit that has a port gets its own assign: an output takes its value from the
    // bit, and other ports drive it.
    for (const auto& [index, port] : vector.bitPorts) {
        if (isOutput(*port))
            writeAssign(port->name, vector.bit(index));
        else
            writeAssign(vector.bit(index), port->name);
    }
}

void ModuleWriter::writePortAssigns()
{
    // A port joins its net as a whole, or else bit by bit.
    struct Joint {
        const Port* port;
        const cdb::pin* pin;
        std::string_view name;
    };
    std::vector<Joint> joints;
    for (const Port& port : m_scope->ports()) {
        if (port.bits.empty())
            joints.push_back({&port, port.pin, port.name});
        for (const auto& [pin, name] : port.bits)
            joints.push_back({&port, pin, name});
    }

    // Nets that have a source already: an input port of the same name, or a supply. This pass has
    // to end before assigns are written, since such an input may come later in the list than
    // another input on the same net.
    std::unordered_set<const cdb::net*> driven;
    for (const Joint& joint : joints) {
        if ((isItsOwnNet(*joint.pin) && isInput(*joint.port)) || joint.pin->getNet()->isSupply())
            driven.insert(joint.pin->getNet());
    }
    for (const Joint& joint : joints) {
        const cdb::net* net = joint.pin->getNet();
        // Here the port and the net are one and the same in the text, and an assign would tie the
        // name to itself.
        if (isItsOwnNet(*joint.pin) && (joint.port->isItsNet || !joint.port->bits.empty()))
            continue;
        // The insertion succeeds just for the first input on a net without a source. With input a
        // and output q on net n, the result is "assign n=a ;" and "assign q=n ;".
        if (isInput(*joint.port) && driven.insert(net).second)
            writeAssign(m_scope->netText(*net), joint.name);
        else
            writeAssign(joint.name, m_scope->netText(*net));
    }
}

void ModuleWriter::writeAssign(std::string_view target, std::string_view source)
{
    // The blank before the semicolon matters for an escaped name, which would otherwise take in
    // the semicolon.
    m_out << "assign " << target << '=' << withBlank(std::string(source)) << ";\n";
}

void ModuleWriter::writeInst(const Statement& statement)
{
    const cdb::inst& instance = *statement.instance;
    // An instance name with a bit range stands for an array of instances: the base becomes the
    // name, and the range follows it. The name is claimed in the module's scope, to which the
    // names of open nets were added earlier.
    const cdb::BusBits copies = cdb::busbits(instance.name());
    m_out << withBlank(verilogName(instance.cellName()))
          << withBlank(m_scope->claim(withSquareBrackets(copies.base))) << rangeText(copies) << "\n(\n";
    const char* separator = "";
    for (const Connection& connection : statement.connections) {
        m_out << std::exchange(separator, ",\n") << "  ." << connection.port << "( "
              << withBlank(connection.expression) << ')';
    }
    m_out << "\n);\n";
}

std::vector<ModuleWriter::Connection> ModuleWriter::connectionsOf(const cdb::inst& instance,
                                                                  const cdb::cellView& master)
{
    // The lookup goes by cell name, because the file may define the cell from another view than
    // the instance's master, such as a schematic for a symbol. The ports must then be those of the
    // view that is written.
    const auto module = m_modules.find(instance.cellName());
    const bool isWritten = module != m_modules.end();
    const cdb::cellView& definition = isWritten ? *module->second : master;
    const VerilogScope& inside =
        scopeOf(definition, isWritten ? VerilogScope::Declared::InFile : VerilogScope::Declared::ByLibrary);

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
        // A terminal is matched as a whole port first, then bit by bit. For a port of 4 bits with
        // terminals "data<3>" and "data<1:0>", three parts are filled and that of bit 2 stays
        // empty. A terminal that matches neither way is connected by its own name, unless a
        // written module has the pin but no port for it; then it is left out.
        if (const Port* port = inside.findPort(pin)) {
            connections.push_back({port->name, {m_scope->netText(net)}});
        } else if (inside.hasPortBits(bits)) {
            for (int position = 0; position < bits.numBits(); ++position)
                gather(*inside.findPortBit(bits.bitName(position)), m_scope->netBitText(net, position));
        } else if (!pin || !isWritten) {
            if (isWritten)
                db::warn("Pin %s not found on inst master for %s\n", terminal->name(), instance.name());
            connections.push_back({verilogName(portNameOf(terminal->name())), {m_scope->netText(net)}});
        }
    }
    // Has to wait for the last terminal, as a part that is still empty is taken to be open.
    for (Connection& connection : connections)
        connection.expression = expressionOf(connection.parts);
    return connections;
}

std::string ModuleWriter::expressionOf(std::vector<std::string>& parts)
{
    // Every open bit gets a wire of its own, since a shared one would connect the open bits to
    // each other. writeIOs declares these wires from m_openNets.
    for (std::string& part : parts) {
        if (part.empty())
            part = m_openNets.emplace_back(m_scope->claim("unconnected"));
    }
    return parts.size() == 1 ? parts.front() : concatenation(parts);
}

} // namespace io
