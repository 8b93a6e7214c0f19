// Capacitors and resistors.
#include "translators/dspf/dspfSubckt.h"

#include <cmath>

namespace io {
namespace {

/// A wider or longer resistor, in database units, is not drawn.
constexpr int largestWire = 100'000;

/// The token at `index` without a prefix of that length, whatever it says. One that is too short is reported.
std::string_view afterPrefix(const DspfLine& line, size_t index, size_t prefixLength)
{
    // A token exactly as long as the prefix passes and leaves an empty text without a report.
    if (line[index].size() >= prefixLength)
        return line[index].substr(prefixLength);
    // Reported rather than thrown, so the caller goes on and still creates its element.
    line.report("Field " + std::string(line[index]) + " is too short");
    return {};
}

// Gives -1 for a level that the line lacks or that has nothing behind its prefix. "$lvl1=3" loses
// six characters and gives 3; "$lvl2=" is as long, so one length serves both.
int16_t levelAt(const DspfLine& line, size_t index)
{
    const std::string_view digits = index < line.size() ? afterPrefix(line, index, sizeof("$lvl1=") - 1) : "";
    return digits.empty() ? int16_t(-1) : cppLeadingNumber<int16_t>(digits);
}

// Both limits are excluded, so a span without extent contains no value at all.
bool liesBetween(int value, int low, int high)
{
    return low < value && value < high;
}

} // namespace

// name node node value [$X=x $Y=y [$lvl1=n [$lvl2=n]]]
void DspfSubckt::processCapacitor(const DspfLine& line)
{
    constexpr size_t prefixLength = sizeof("$X=") - 1;

    cdb::capacitor capacitor;
    capacitor.name = line[0];
    // Throws for fewer than four tokens, so the node tokens used below are known to exist.
    capacitor.value = line.value(3);
    // The fifth token is a lone x. It is not used, and the capacitor is created all the same.
    if (line.size() == 5)
        line.report("Position of capacitor " + std::string(line[0]) + " lacks its y");
    if (line.size() > 5) {
        capacitor.origin = {coordinate(afterPrefix(line, 4, prefixLength)),
                            coordinate(afterPrefix(line, 5, prefixLength))};
    }
    capacitor.firstLevel = levelAt(line, 6);
    capacitor.secondLevel = levelAt(line, 7);
    // Looked up only after the coordinates, because `nodeNamed` may create a node, and a
    // coordinate out of range should throw before that.
    capacitor.first = &nodeNamed(line[1]);
    capacitor.second = &nodeNamed(line[2]);
    m_view.dbCreateCapacitor(capacitor);
}

/// In database units, but for the area.
struct DspfSubckt::ResistorGeometry {
    int length = 0;
    int width = 0;
    // Absent is not the same as 0: a wire without it runs through the middle of the span between
    // its nodes.
    std::optional<int> x;
    std::optional<int> y;
    double squareMicrons = 0;
    cdb::Point lowerLeft;
    cdb::Point upperRight;
    int layer = -1;
};

// Keys that are not listed are passed over, and when a key is repeated the last one counts.
DspfSubckt::ResistorGeometry DspfSubckt::readGeometry(const DspfLine& line)
{
    ResistorGeometry geometry;
    const auto setLayer = [&](std::string_view name) {
        geometry.layer = name.empty() ? -1 : m_view.lib()->tech()->createLayer(name, m_layerPurpose);
        if (geometry.layer < 0)
            line.report("Can't create layer '" + std::string(name) + "'");
    };
    for (const std::string_view token : line.from(4)) {
        // Without '=', `equals` is npos and npos + 1 wraps to 0, so both parts are the whole
        // token. That case has to be tested before the keys; "$M1" then names layer "M1".
        const size_t equals = token.find('=');
        const std::string_view key = token.substr(0, equals);
        const std::string_view value = token.substr(equals + 1);
        if (equals == std::string_view::npos)
            setLayer(token.substr(1));
        else if (key == "$L")
            geometry.length = coordinate(value);
        else if (key == "$W")
            geometry.width = coordinate(value);
        else if (key == "$X")
            geometry.x = coordinate(value);
        else if (key == "$Y")
            geometry.y = coordinate(value);
        else if (key == "$A")
            geometry.squareMicrons = cppLeadingNumber<double>(value);
        else if (key == "$LLX")
            geometry.lowerLeft.x = coordinate(value);
        else if (key == "$LLY")
            geometry.lowerLeft.y = coordinate(value);
        else if (key == "$URX")
            geometry.upperRight.x = coordinate(value);
        else if (key == "$URY")
            geometry.upperRight.y = coordinate(value);
        else if (key == "$LAYER")
            setLayer(value);
    }
    return geometry;
}

// name node node value [$layer] [$KEY=value]...
void DspfSubckt::processResistor(const DspfLine& line)
{
    const auto ohms = static_cast<float>(line.value(3));
    const ResistorGeometry geometry = readGeometry(line);
    const cdb::Point origin(geometry.x.value_or(0), geometry.y.value_or(0));
    // The resistor is stored whatever its geometry; the cases below decide only whether a
    // rectangle is drawn for it.
    cdb::resistor& resistor = *m_view.dbCreateResistor(
        {line[0], &nodeNamed(line[1]), &nodeNamed(line[2]), {origin, origin}, ohms, int16_t(geometry.layer)});

    // Corners that the line does not give stay at 0, so the box is then empty and the next cases
    // apply.
    const cdb::Rect box(geometry.lowerLeft, geometry.upperRight);
    if (box.width() > 0 && box.height() > 0) {
        draw(resistor, box, m_currentNet);
    } else if ((geometry.width == 0 || geometry.length == 0) && geometry.squareMicrons > 0) {
        // A square around the origin: an area of 4 gives a side of 2 microns, of which half goes
        // to each side.
        draw(resistor, resistor.box.bias(toUnits(std::sqrt(geometry.squareMicrons)) / 2), m_currentNet);
    } else if (geometry.width == 0) {
        // Only a missing width is bad here. A length of 0 passes, since a wire gets its extent
        // from its nodes.
        m_badResistors([&] { db::error("Bad resistor (line %u) ignored.\n", line.number()); });
    } else if (geometry.width <= largestWire && geometry.length <= largestWire) {
        // Keeps the net, because another one may be current by the time a waiting wire is drawn.
        const Wire wire{&resistor, m_currentNet, geometry.width, geometry.x, geometry.y};
        if (m_undeclared.contains(resistor.first) || m_undeclared.contains(resistor.second))
            m_waitingWires.push_back(wire);
        else
            draw(resistor, wire.box(), wire.net);
    }
}

// The wire runs along the direction in which its point lies strictly inside the span; if that
// holds for both or neither, along the longer side. Nodes at (0,0) and (1000,200) with width 100
// and no $X or $Y give the point (500,100), and so a horizontal box from (0,50) to (1000,150).
cdb::Rect DspfSubckt::Wire::box() const
{
    const cdb::Rect span(resistor->first->position, resistor->second->position);
    const cdb::Point at(x.value_or(span.centre().x), y.value_or(span.centre().y));
    const bool isWithinX = liesBetween(at.x, span.left, span.right);
    const bool isWithinY = liesBetween(at.y, span.bottom, span.top);
    const bool isHorizontal = isWithinX != isWithinY ? isWithinX : span.width() > span.height();
    return isHorizontal ? cdb::Rect(span.left, at.y, span.right, at.y).bias(0, width / 2)
                        : cdb::Rect(at.x, span.bottom, at.x, span.top).bias(width / 2, 0);
}

// The resistor takes over the box only if the rectangle could be created; otherwise it keeps the
// one it had.
void DspfSubckt::draw(cdb::resistor& resistor, const cdb::Rect& box, cdb::net* net)
{
    if (cdb::rectangle* shape = m_view.dbCreateRect(box, resistor.layer)) {
        shape->setNet(net);
        resistor.box = box;
    }
}

} // namespace io
