/*
 * Keeps shapes and nets linked in both directions, and computes the points of lines, ellipses and
 * arcs. `setNet` maintains the nets' lists, while `assignNet` beneath it only stores the net,
 * either behind the shape or in the side table.
 */
#include "libcdb/shapes.h"

#include "libcdb/net.h"
#include "libcdb/sideTable.h"

#include <cmath>
#include <numbers>

namespace cdb {

net* shape::netApart() const
{
    // There must be an entry, which `m_netApart` vouches for; `getNet` tests it first.
    return *sideTable<net*>::instance().find(this);
}

void shape::assignNet(net* owner)
{
    // The room behind the shape can hold null, so it needs no flag. The side table has entries
    // only for shapes that have a net.
    if (m_netBehind) {
        *netBehind() = owner;
        return;
    }
    if (owner)
        sideTable<net*>::instance().of(this) = owner;
    else if (m_netApart)
        sideTable<net*>::instance().erase(this);
    m_netApart = owner != nullptr;
}

void shape::setNet(net* owner)
{
    net* former = getNet();
    if (owner == former)
        return;
    // The slot is blanked, not erased, so the others keep their order. Searching from the back
    // finds recently added shapes soonest.
    if (former)
        *std::find(former->m_shapes.rbegin(), former->m_shapes.rend(), this) = nullptr;
    assignNet(owner);
    if (owner)
        owner->m_shapes.push_back(this);
}

const char* shape::getShapeStr() const
{
    static constexpr const char* words[16] = {nullptr,     "RING",         "PADRING",  "BLOCKRING",
                                              "STRIPE",    "FOLLOWPIN",    "IOWIRE",   "COREWIRE",
                                              "BLOCKWIRE", "BLOCKAGEWIRE", "FILLWIRE", "DRCFILL"};
    return words[m_shapeType];
}

bool line::contains(Point point) const
{
    const PointSpan run = points();
    for (size_t i = 1; i < run.size(); ++i) {
        if (crossProduct(run[i - 1], point, run[i]) == 0 && dotProduct(run[i - 1], point, run[i]) >= 0)
            return true;
    }
    // A single point has no sides for the loop to test, so it is compared directly; a line without
    // points contains nothing.
    return run.size() == 1 && run[0] == point;
}

Point ellipse::pointAt(double degrees) const
{
    const double angle = degrees * std::numbers::pi / 180;
    // The angle is applied before the radii scale it: with radii 100 and 50, 45 degrees gives an
    // offset of (71, 35), which does not itself lie at 45 degrees.
    return m_centre.shifted(dbRound(m_xRadius * std::cos(angle)), dbRound(m_yRadius * std::sin(angle)));
}

std::vector<Point> ellipse::createPolygon() const
{
    std::vector<Point> outline(numPoints());
    for (unsigned i = 0; i < numPoints(); ++i)
        outline[i] = pointAt(360.0 * i / numPoints());
    return outline;
}

std::vector<Point> arc::createPolygon() const
{
    std::vector<Point> run(numPoints());
    for (unsigned i = 0; i < numPoints(); ++i)
        run[i] = pointAt(m_start + m_span * i / (numPoints() - 1));
    return run;
}

} // namespace cdb
