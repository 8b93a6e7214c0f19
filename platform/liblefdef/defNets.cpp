// The grammar of NETS and SPECIALNETS.
#include "liblefdef/defGrammar.h"

#include <utility>

namespace LefDefParser {
namespace {

/// The number of path elements at which a piece of a special net is handed over.
constexpr size_t pieceSize = 4096;

// These are tried after the options that netOption handles itself, so SHIELD is taken as wiring
// while SHIELDNET is skipped here.
const Keywords otherNetOptions = {"SOURCE",  "PROPERTY", "WEIGHT",   "FIXEDBUMP", "FREQUENCY",
                                  "PATTERN", "ESTCAP",   "ORIGINAL", "XTALK",     "SHIELDNET",
                                  "VPIN",    "VOLTAGE",  "WIDTH",    "SPACING",   "STYLE"};

// Name, use and rule stay, because wiring() also calls this between two pieces of one net.
void clearContents(defiNet& net)
{
    net.connections.clear();
    net.wiring.clear();
    net.shapes.clear();
    net.viaSpecs.clear();
}

} // namespace

// A special net may reach the callbacks in several pieces: wiring() hands over full ones through
// parseSpecialNetWire, and the call at the end, made once per net, carries only what is left. Its
// connections are therefore in the first piece alone, and a piece knows only those options that
// stood before it.
void DefGrammar::net(bool isSpecial)
{
    // This is no net, but says that a pin must be joined to the rest of its own.
    if (accept("MUSTJOIN"))
        return skipStatement();

    m_net.name = name("a net name");
    m_net.use.clear();
    m_net.nonDefaultRule.clear();
    m_shapeMask = 0;
    clearContents(m_net);
    connections();
    while (nextOption())
        netOption(isSpecial);
    if (isSpecial)
        m_callbacks.parseSpecialNet(m_net);
    else
        m_callbacks.parseNet(m_net);
}

void DefGrammar::connections()
{
    while (accept("(")) {
        defiNet::Connection& connection = m_net.connections.emplace_back();
        connection.instance = name("a component name");
        connection.pin = name("a pin name");
        if (accept("+"))
            expect("SYNTHESIZED");
        expect(")");
    }
}

// The status keyword and the name of a shielded net are read but not kept, so all wiring of a net
// ends up in one list.
void DefGrammar::netOption(bool isSpecial)
{
    if (accept("USE")) {
        m_net.use = keyword("a use");
    } else if (acceptAny({"ROUTED", "FIXED", "COVER", "NOSHIELD"})) {
        wiring(isSpecial);
    } else if (accept("SHIELD")) {
        name("a net name");
        wiring(isSpecial);
    } else if (accept("NONDEFAULTRULE")) {
        m_net.nonDefaultRule = name("a rule name");
    } else if (accept("SUBNET")) {
        reportSkipped("SUBNET");
        name("a subnet name");
        // A connection may hold a "+" of its own, so each is skipped as a whole before the rest of
        // the option.
        while (accept("("))
            skipThrough(")");
        skipOption();
    } else if (!isSpecial || !specialShapeOption()) {
        skipOneOf(otherNetOptions, "an option of a net");
    }
}

// False means that no keyword was taken, and the caller goes on to the options it skips.
bool DefGrammar::specialShapeOption()
{
    if (const bool isRect = accept("RECT"); isRect || accept("POLYGON")) {
        defiShape& shape = m_net.shapes.emplace_back(layerShape(isRect));
        // A pending mask serves one shape. After MASK 2, a shape whose own mask is 0 gets 2, and
        // the next one finds 0 again.
        shape.mask = std::max(shape.mask, std::exchange(m_shapeMask, 0));
    } else if (accept("VIA")) {
        defiNet::ViaSpec& via = m_net.viaSpecs.emplace_back();
        via.name = name("a via name");
        if (accept("+")) {
            expect("MASK");
            integer();
        }
        via.orient = acceptOrient().value_or(defiOrient::N);
        via.points = points(1);
        // A mask pending before a via must not pass to the next rectangle or polygon.
        m_shapeMask = 0;
    } else if (accept("MASK")) {
        m_shapeMask = integer();
    } else if (accept("SHAPE")) {
        name("a shape type");
    } else {
        return false;
    }
    return true;
}

void DefGrammar::wiring(bool isSpecial)
{
    // A status may also stand before a rectangle, a polygon or a via, or before nothing.
    if (at("+") || at(";"))
        return;
    do {
        // Tested only between paths, so no path is split and a piece may exceed the limit: at 4090
        // elements a path of 10 still joins, and the next one starts a new piece.
        if (isSpecial && m_net.wiring.size() >= pieceSize) {
            m_callbacks.parseSpecialNetWire(m_net);
            clearContents(m_net);
        }
        add(defiPathItem::Layer, name("a layer name"));
        // A special net must give a width here; a regular one has it only if a number follows.
        if (isSpecial || (!at("(") && atNumber()))
            add(defiPathItem::Width).value = integer();
        pathOptions();
        routingPoints();
    } while (accept("NEW"));
}

/// Special nets have a "+" before each, and regular ones have none.
void DefGrammar::pathOptions()
{
    // Only a "(" ends the loop, so routingPoints() starts at a point.
    while (!at("(")) {
        accept("+");
        if (accept("SHAPE"))
            add(defiPathItem::Shape, keyword("a shape type"));
        else if (accept("TAPER"))
            add(defiPathItem::Taper);
        else if (accept("TAPERRULE"))
            add(defiPathItem::TaperRule, name("a rule name"));
        else if (accept("STYLE"))
            add(defiPathItem::Style).value = integer();
        else if (accept("MASK"))
            add(defiPathItem::Mask).value = integer();
        else
            fail("a point or an option of a path");
    }
}

void DefGrammar::routingPoints()
{
    routingPoint();
    while (!at("NEW") && !at(";") && !at("+")) {
        if (at("(")) {
            routingPoint();
        } else if (accept("MASK")) {
            const int mask = integer();
            // The mask precedes what it applies to, and only the next token tells whether that is
            // wire or a via.
            add(at("(") || at("RECT") ? defiPathItem::Mask : defiPathItem::ViaMask).value = mask;
        } else if (accept("VIRTUAL")) {
            add(defiPathItem::VirtualPoint).point = point();
        } else if (accept("RECT")) {
            defiPathItem& rect = add(defiPathItem::Rect);
            expect("(");
            // Read with pair(), so these numbers do not change what a later "*" repeats.
            rect.point = pair();
            rect.corner = pair();
            expect(")");
        } else {
            routingVia();
        }
    }
}

void DefGrammar::routingPoint()
{
    defiPathItem& item = add(defiPathItem::Point);
    expect("(");
    item.point = coordinates();
    if (accept(")"))
        return;
    if (!atNumber())
        expect(")");
    // A third number makes the difference, even a zero: "( 100 200 )" stays a Point, "( 100 200 0
    // )" becomes a FlushPoint with value 0.
    item.kind = defiPathItem::FlushPoint;
    item.value = integer();
    expect(")");
}

void DefGrammar::routingVia()
{
    // These begin the next net or end the section.
    if (at("-") || peek() == "END")
        expect(";");
    defiPathItem& via = add(defiPathItem::Via, name("a point, a via, NEW or \";\""));
    if (at("NEW") || at(";"))
        return;
    // Set before ViaData is added, since that may move the elements and leave `via` dangling.
    via.orient = acceptOrient().value_or(defiOrient::N);
    if (accept("DO")) {
        // Only the fact of an array is recorded; its counts and steps are read and dropped.
        add(defiPathItem::ViaData);
        integer();
        expect("BY");
        integer();
        expect("STEP");
        pair();
    }
}

// Use the returned reference only until the next add().
defiPathItem& DefGrammar::add(defiPathItem::Kind kind, std::string_view name)
{
    return m_net.wiring.emplace_back(kind, name);
}

} // namespace LefDefParser
