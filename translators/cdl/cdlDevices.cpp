/*
 * Holds the tables that describe each kind of CDL device and turns one into a master cell. A table
 * gives the node order, the pins and the symbol's lines; drawMaster writes them into a view and
 * stores the kind's type as a property. deviceKindOf reads that property to get back from a master
 * to its table, so the type strings must stay distinct.
 */
#include "translators/cdl/cdlDevices.h"

namespace io {
namespace {

// These constants are constexpr, so they are ready before the tables below, whose vectors are
// filled when the program starts. Static initialisers in other source files must not rely on the
// tables being filled yet.
constexpr auto input = db_PinDirection::Input;
constexpr auto inout = db_PinDirection::Inout;

constexpr cdb::Point top{0, 1500};
constexpr cdb::Point bottom{0, -1500};
constexpr cdb::Point left{-1000, 0};
constexpr cdb::Point right{1000, 0};
// The four pin positions are the midpoints of this box's edges, so pins also meet the symbol of a
// device that is drawn as a box.
constexpr cdb::Rect body(-1000, -1500, 1000, 1500);
constexpr int pinRadius = 100;

} // namespace

// clang-format off
const CdlDeviceKind cdlMos{
    .type = "mos", .noun = "MOS", .terminals = {"D", "G", "S", "B"},
    .pins = {{"D", inout, top}, {"G", input, left}, {"S", inout, bottom}, {"B", input, right}},
    .lines = {{top, {0, 600}, {-400, 600}, {-400, -600}, {0, -600}, bottom},
              {{-600, 600}, {-600, -600}}, {left, {-600, 0}}, {{-400, 0}, right}},
    .nArrow = {{{-200, 200}, {0, 0}}, {{-200, -200}, {0, 0}}},
    .pArrow = {{{-400, 0}, {-200, 200}}, {{-400, 0}, {-200, -200}}}};

const CdlDeviceKind cdlDiode{
    .type = "dio", .noun = "diode", .terminals = {"A", "C"},
    .pins = {{"A", inout, top}, {"C", inout, bottom}},
    .lines = {{top, {0, 200}}, {bottom, {0, -200}}, {{-200, 200}, {200, 200}},
              {{-200, -200}, {200, -200}, {0, 200}, {-200, -200}}}};

// The zigzag has ten corners, 200 apart in y from -900 to 900, with x switching between -200 and
// 200.
const CdlDeviceKind cdlResistor{
    .type = "res", .noun = "resistor", .terminals = {"PLUS", "MINUS"},
    .defaultMaster = "resistor", .valueName = "R",
    .pins = {{"PLUS", inout, bottom}, {"MINUS", inout, top}},
    .lines = {{bottom, {0, -1100}, {-200, -900}, {200, -700}, {-200, -500}, {200, -300}, {-200, -100},
               {200, 100}, {-200, 300}, {200, 500}, {-200, 700}, {200, 900}, {0, 1100}, top}}};

const CdlDeviceKind cdlCapacitor{
    .type = "cap", .noun = "capacitor", .terminals = {"PLUS", "MINUS"},
    .defaultMaster = "capacitor", .valueName = "C",
    .pins = {{"PLUS", inout, bottom}, {"MINUS", inout, top}},
    .lines = {{bottom, {0, -200}, {-400, -200}, {400, -200}}, {{-400, 200}, {400, 200}, top, top}}};

// No lines are given, so drawMaster falls back to the body box.
const CdlDeviceKind cdlInductor{
    .type = "ind", .noun = "inductor", .terminals = {"X", "Y"},
    .defaultMaster = "inductor", .valueName = "L",
    .pins = {{"X", inout, top}, {"Y", inout, bottom}}};

// The pins are listed as C, E, B but the terminals as C, B, E. The order of a line's nodes is that
// of the terminals; the order of the pins only decides which is created first.
const CdlDeviceKind cdlBipolar{
    .type = "bjt", .noun = "bjt", .terminals = {"C", "B", "E"},
    .pins = {{"C", inout, top}, {"E", inout, bottom}, {"B", input, left}},
    .lines = {{top, {0, 600}, {-400, 0}, {0, -600}, bottom}, {left, {-400, 0}}, {{-400, -400}, {-400, 400}}},
    .nArrow = {{{-400, -300}, {-200, -300}, {-400, -100}}},
    .pArrow = {{{-200, -500}, {-200, -300}, {0, -300}}}};

const CdlDeviceKind cdlFet{
    .type = "fet", .noun = "FET", .terminals = {"D", "G", "S"},
    .pins = {{"D", inout, top}, {"G", input, left}, {"S", inout, bottom}, {"B", input, right}}};
// clang-format on

void CdlDeviceKind::drawMaster(cdb::cellView& master, char polarity) const
{
    master.getView()->kind = cdb::ViewKind::Symbol;
    // P or p selects the P arrows and any other character the N arrows. A kind without arrows has
    // empty lists, so the polarity then makes no difference.
    for (const auto* part : {&lines, cppToUpper(polarity) == 'P' ? &pArrow : &nArrow}) {
        for (const Polyline& points : *part)
            master.dbCreateLine(points, cdb::Layer::Devices);
    }
    if (lines.empty())
        master.dbCreateRect(body, cdb::Layer::Devices);
    for (const Pin& pin : pins) {
        // For a pin at (0, 1500) the square runs from (-100, 1400) to (100, 1600).
        const cdb::Rect square(pin.at.shifted(-pinRadius, -pinRadius), pin.at.shifted(pinRadius, pinRadius));
        cdb::shape* port = master.dbCreateRect(square, cdb::Layer::Pins);
        // The net comes first because the pin is made on it, and the pin before its port. The
        // square is drawn in either case, but a box symbol does not attach it as the port's shape.
        master.dbCreatePort(master.dbCreatePin(pin.name, master.dbCreateNet(pin.name), pin.direction),
                            lines.empty() ? nullptr : port);
    }
    master.update();
    master.dbAddProp("type", type);
}

const CdlDeviceKind* deviceKindOf(const cdb::cellView& master)
{
    const char* type = master.dbGetStringProp("type");
    // A new kind has to be added to this list too, or its masters will give null here.
    for (const auto* kind :
         {&cdlMos, &cdlDiode, &cdlResistor, &cdlCapacitor, &cdlInductor, &cdlBipolar, &cdlFet}) {
        if (type && cppIsEqual(type, kind->type))
            return kind;
    }
    return nullptr;
}

} // namespace io
