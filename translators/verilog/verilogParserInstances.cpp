// Instances, their masters and their connections.
#include "translators/verilog/verilogNames.h"
#include "translators/verilog/verilogParser.h"

namespace io {
namespace {

// The order of the libraries comes first: a netlist view in an earlier library wins over an
// abstract in a later one.
cdb::cellView* findLeaf(std::string_view name)
{
    for (const cdb::library* lib : *db::m_libs) {
        for (const char* viewName : {"abstract", "netlist"}) {
            if (cdb::cellView* view = lib->dbFindCellViewByName(name, viewName))
                return view;
        }
    }
    return nullptr;
}

} // namespace

// A failed search is cached too, as an entry with a null view, so a name is looked up once. The
// keys are views of the caller's text, which must outlive the map.
const VerilogParser::Master& VerilogParser::findMaster(std::string_view name)
{
    const auto [entry, isNew] = m_masters.try_emplace(name);
    Master& master = entry->second;
    if (!isNew)
        return master;
    master.view = findLeaf(name);
    // A leaf cell in any library takes precedence over a module of the same name.
    if (!master.view)
        master.view = m_lib.dbFindCellViewByName(name, "verilog");
    if (master.view) {
        if (!m_portsOf.contains(master.view))
            m_portsOf[master.view] = portsOf(*master.view);
        // The pointer stays good as the map grows, because an unordered_map does not move its
        // elements.
        master.ports = &m_portsOf[master.view];
    }
    return master;
}

void VerilogParser::processInst()
{
    // This must be asked before getName takes the token. An escaped name that spells a keyword is
    // an ordinary name and must not be reported as an unsupported statement.
    const bool isEscaped = m_lexer.peek().kind == VerilogToken::EscapedName;
    const std::string_view masterName = m_lexer.getName();
    const Master& master = findMaster(masterName);
    if (!master.view) {
        db::errorNoPrompt("Can't find master %s\n", std::string(masterName).c_str());
        m_error = true;
        if (!isEscaped && isVerilogKeyword(masterName))
            throw VerilogFault("Statement '" + std::string(masterName) + "' is not supported");
        return;
    }
    if (m_lexer.peek().is("#"))
        throw VerilogFault("Parameters are not supported");

    // One statement can make several instances of the master, separated by commas.
    do {
        cdb::inst& instance = createInst(*master.view);
        m_lexer.expect("(");
        // In a do-while loop, continue goes to the condition, so a comma after "()" still leads to
        // the next instance.
        if (m_lexer.accept(")"))
            continue;
        do {
            if (!processConnection(instance, *master.ports))
                return;
        } while (m_lexer.accept(","));
        m_lexer.expect(")");
    } while (m_lexer.accept(","));
    m_lexer.expectEnd();
}

cdb::inst& VerilogParser::createInst(const cdb::cellView& master)
{
    cdb::cellView& view = m_current->module.view();
    const std::string_view name = m_lexer.getName();
    if (m_lexer.peek().is("["))
        throw VerilogFault("Arrays of instances are not supported");
    if (view.dbFindInstByName(name))
        throw VerilogFault("Duplicate instance " + std::string(name));

    cdb::inst& instance = *view.dbCreateInst(master.masterName(), {}, R0, 1.0, name);
    // Supplies are joined by name before the connections are read, so that an explicit connection
    // can still override them.
    for (cdb::net* supply : {m_power, m_ground}) {
        if (master.dbFindPinByName(supply->name()))
            instance.dbCreateInstPin(supply, supply->name())->setSpecial(true);
    }
    return instance;
}

/// False for a connection by position, after which the statement cannot be read on.
bool VerilogParser::processConnection(cdb::inst& instance, const VerilogPorts& ports)
{
    if (!m_lexer.accept(".")) {
        db::errorNoPrompt("Pin name missing leading '.' at line %u\n", m_lexer.line());
        m_error = true;
        // "A(n1)" only lacks its dot and is read on after the error, whereas in "n1, n2" no name
        // is followed by a parenthesis, so reading stops.
        if (!m_lexer.peek(1).is("("))
            return false;
    }
    const std::string portName(m_lexer.getName());
    m_lexer.expect("(");
    if (m_lexer.accept(")")) {
        db::infoNoPrompt("Pin %s is unconnected on inst %s\n", portName.c_str(), instance.name());
        return true;
    }

    const auto port = ports.find(portName);
    m_connected.clear();
    // The port is looked up first because its width sizes a plain constant: 0 on a port of 8 bits
    // becomes 8 ground bits. The expression of an unknown port is read as well, to reach the next
    // connection.
    getExpression(m_connected, port == ports.end() ? 1 : port->second.size());
    m_lexer.expect(")");
    if (port == ports.end()) {
        db::warnNoPrompt("Pin %s not found on inst master for %s\n", portName.c_str(), instance.name());
        return true;
    }

    const std::vector<const cdb::pin*>& pins = port->second;
    if (pins.size() != m_connected.size()) {
        db::warnNoPrompt(
            "Width mismatch at line %u: pin %s of inst %s has %zu bits and is connected to %zu\n",
            m_lexer.line(), portName.c_str(), instance.name(), pins.size(), m_connected.size());
    }
    // Verilog lines the least significant bits up.
    for (size_t fromEnd = std::min(pins.size(), m_connected.size()); fromEnd > 0; --fromEnd) {
        // With 4 pins and 2 nets, fromEnd runs from 2 to 1 and pairs net 0 with pin 2 and net 1
        // with pin 3. Pins 0 and 1 are left as they were.
        cdb::net* net = m_connected[m_connected.size() - fromEnd];
        cdb::instPin* terminal = instance.dbCreateInstPin(net, pins[pins.size() - fromEnd]->name());
        // A supply pin may have been taken off its supply.
        if (terminal && !net->isSpecial())
            terminal->setSpecial(false);
    }
    return true;
}

} // namespace io
