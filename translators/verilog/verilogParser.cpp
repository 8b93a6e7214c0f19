// The two passes: modules, declarations and assigns.
#include "translators/verilog/verilogParser.h"

namespace io {
namespace {

// A few bytes can ask for a vector of any width. No real netlist comes near these many bits.
constexpr int64_t bitsOfAnyFile = 2'000'000;
// A text of 1000 bytes starts with 2,000,000 + 64,000 = 2,064,000 bits.
constexpr int64_t bitsPerByte = 64;

} // namespace

VerilogParser::VerilogParser(std::string_view text, cdb::library& lib, const Supplies& supplies)
    : m_lexer(text), m_lib(lib), m_supplies(supplies),
      m_bitsLeft(bitsOfAnyFile + bitsPerByte * std::ssize(text))
{}

// A fault ends its statement, but what was done before it stays: `wire a, b c;` still adds `a` and
// `b`. Other exceptions pass through, and getLine() is called outside, so an overlong statement
// ends the whole reading.
template <class Action>
void VerilogParser::guarded(Action action)
{
    try {
        action();
    } catch (const VerilogFault& fault) {
        reportFault(fault.what());
    }
}

void VerilogParser::reportFault(const char* what)
{
    // This is set outside the callable, so read() returns false whether or not m_faults prints the
    // message.
    m_error = true;
    // A fault quotes the file, which may hold bytes that a terminal would act on.
    m_faults([&] { db::errorNoPrompt("%s at line %u\n", cppPrintable(what).c_str(), m_lexer.line()); });
}

// By the time pass2() runs, m_portsOf has the ports of each module in the file, so a body can use
// a module that is defined further down.
bool VerilogParser::read()
{
    while (m_lexer.getLine())
        guarded([&] { pass1(); });
    endUnclosedModule();
    if (m_definitions.empty())
        db::warnNoPrompt("The file holds no module\n");
    // When a view has several definitions, m_definitionOf points to the last, and the bodies of
    // the others are passed over. The pointers require that elements of m_definitions stay where
    // they are as it grows.
    for (Definition& definition : m_definitions) {
        if (m_definitionOf[&definition.module.view()] == &definition)
            pass2(definition);
    }
    return !m_error;
}

// Acts on declarations at once and only notes where the other statements begin, since their nets
// cannot be settled before the module's declarations are complete.
void VerilogParser::pass1()
{
    const VerilogToken first = m_lexer.peek();
    if (first.kind == VerilogToken::End)
        return;
    if (!m_lexer.isFinished())
        throw VerilogFault("Unfinished statement");

    // `module` is tested before m_current, as it alone may stand outside a module. The branches
    // further down rely on m_current being set.
    if (m_lexer.accept("module"))
        processModuleHeader();
    else if (!m_current)
        throw VerilogFault("Statement '" + std::string(first.text) + "' outside a module");
    else if (m_lexer.accept("wire"))
        processWire(cdb::SignalUse::Signal);
    else if (m_lexer.accept("supply1"))
        processWire(cdb::SignalUse::Power);
    else if (m_lexer.accept("supply0"))
        processWire(cdb::SignalUse::Ground);
    else if (m_lexer.accept("input"))
        processInOut(db_PinDirection::Input);
    else if (m_lexer.accept("output"))
        processInOut(db_PinDirection::Output);
    else if (m_lexer.accept("inout"))
        processInOut(db_PinDirection::Inout);
    else if (m_lexer.accept("endmodule"))
        processEndModule();
    else
        m_current->body.push_back(m_lexer.start());
}

void VerilogParser::processModuleHeader()
{
    endUnclosedModule();
    const std::string name(m_lexer.getName());
    db::infoNoPrompt("Reading module %s\n", name.c_str());
    cdb::cellView& view = *m_lib.dbOpenCellView(name, "verilog", 'w');
    view.getView()->kind = cdb::ViewKind::Schematic;
    // The module becomes current before its port list is read. If that list has a fault, the
    // statements after it still belong to a module.
    m_current = &m_definitions.emplace_back(Definition{VerilogModule(view), {}});
    if (!m_definitionOf.insert_or_assign(&view, m_current).second)
        db::warnNoPrompt("Module %s is defined again at line %u\n", name.c_str(), m_lexer.line());

    if (m_lexer.peek().is("#"))
        throw VerilogFault("Parameters are not supported");
    // `module m;` and `module m();` both have no ports.
    if (m_lexer.accept("(") && !m_lexer.accept(")")) {
        do {
            // getName() takes any word, so without this test `input` in `(input a)` would itself
            // become a port.
            if (const VerilogToken port = m_lexer.peek();
                port.is("input") || port.is("output") || port.is("inout"))
                throw VerilogFault("Declarations in a port list are not supported");
            m_current->module.addPort(m_lexer.getName());
        } while (m_lexer.accept(","));
        m_lexer.expect(")");
    }
    m_lexer.expectEnd();
}

std::optional<VerilogRange> VerilogParser::getDeclaredRange()
{
    m_lexer.accept("signed");
    return m_lexer.peek().is("[") ? std::optional(getBusBits()) : std::nullopt;
}

void VerilogParser::declareVector(std::string_view name, VerilogRange range)
{
    // The width is charged here because createNets() will later make a net for each bit.
    spendBits(range.width(), name);
    m_current->module.declareVector(name, range);
}

void VerilogParser::processInOut(db_PinDirection direction)
{
    m_lexer.accept("wire");
    const std::optional<VerilogRange> range = getDeclaredRange();
    do {
        const std::string_view name = m_lexer.getName();
        // A name that is not in the port list passes when it has no range or `[0:0]`.
        if (!m_current->module.setDirection(name, direction) && range && *range != VerilogRange()) {
            db::errorNoPrompt("Pin %s not found at line %u\n", std::string(name).c_str(), m_lexer.line());
            return;
        }
        if (range)
            declareVector(name, *range);
    } while (m_lexer.accept(","));
    m_lexer.expectEnd();
}

void VerilogParser::processWire(cdb::SignalUse use)
{
    const std::optional<VerilogRange> range = getDeclaredRange();
    do {
        const std::string_view name = m_lexer.getName();
        // The range goes first, so that a conflicting one throws before the wire is noted.
        if (range)
            declareVector(name, *range);
        m_current->module.addWire(name, use);
    } while (m_lexer.accept(","));
    m_lexer.expectEnd();
}

// Pins wait until here because directions and ranges follow the header, and a pin needs both.
// Clearing m_current puts whatever comes next outside a module.
void VerilogParser::processEndModule()
{
    VerilogModule& module = std::exchange(m_current, nullptr)->module;
    m_portsOf[&module.view()] = module.createPinsAndNets(m_supplies);
}

void VerilogParser::endUnclosedModule()
{
    if (!m_current)
        return;
    // Reported and not thrown, so that the module still gets its pins and the caller goes on,
    // perhaps with the next header.
    reportFault(cppFormat("Module %s lacks its endmodule", m_current->module.view().cellName()).c_str());
    processEndModule();
}

// Reads a module's noted statements again, now that its nets exist. The supplies, assigned nets
// and joins belong to one view and are set anew for each.
void VerilogParser::pass2(Definition& definition)
{
    cdb::cellView& view = definition.module.view();
    m_current = &definition;
    m_power = m_supplies.createPower(view);
    m_ground = m_supplies.createGround(view);
    m_assigned = std::unordered_set<const cdb::net*>();
    m_assigns = {};
    for (const VerilogLexer::Position start : std::exchange(definition.body, {})) {
        m_lexer.getLineAt(start);
        guarded([&] {
            if (!m_lexer.accept("assign"))
                return processInst();
            do
                processAssign();
            while (m_lexer.accept(","));
            m_lexer.expectEnd();
        });
    }
    m_assigns.merge(view);
    view.update();
}

// Joins the nets on the two sides bit by bit. The left side has to be read first, since its width
// is passed on for reading the right.
void VerilogParser::processAssign()
{
    Bits left;
    Bits right;
    size_t start = m_lexer.cursor();
    getExpression(left, 1);
    const std::string leftText = m_lexer.textFrom(start);
    if (!m_lexer.accept("="))
        db::errorNoPrompt("Assign error at line %u, expecting =\n", m_lexer.line());
    start = m_lexer.cursor();
    getExpression(right, left.size());
    // What follows may be an operator, and then these nets are not one.
    if (!m_lexer.peek().is(","))
        m_lexer.expectEnd();

    // All bits are checked before one is recorded. If `a` is assigned already, `{a, c} = d` is
    // dropped as a whole and `c` stays free for another assign.
    for (const cdb::net* net : left) {
        if (net && m_assigned.contains(net)) {
            db::error("Duplicate assign definition for net %s\n", net->name());
            return;
        }
    }
    // Null entries go in too, without effect, as the check above skips them.
    m_assigned.insert(left.begin(), left.end());
    db::info("Processing assign '%s = %s'\n", leftText.c_str(), m_lexer.textFrom(start).c_str());
    if (left.size() != right.size()) {
        db::warnNoPrompt("Width mismatch at line %u: %s has %zu bits and is assigned %zu\n", m_lexer.line(),
                         leftText.c_str(), left.size(), right.size());
    }
    // Verilog lines the least significant bits up, and fills with zeros.
    for (size_t fromEnd = 1; fromEnd <= left.size(); ++fromEnd) {
        cdb::net* target = left[left.size() - fromEnd];
        cdb::net* source = fromEnd <= right.size() ? right[right.size() - fromEnd] : m_ground;
        // The source comes first because join() keeps its net, unless only the target is a supply.
        // A bit that is null on either side is not joined.
        if (target && source)
            m_assigns.join(source, target);
    }
}

} // namespace io
