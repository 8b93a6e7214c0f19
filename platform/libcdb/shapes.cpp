#include "libcdb/shapes.h"

#include "libcdb/net.h"

#include <cmath>
#include <numbers>

namespace cdb {

void shape::setNet(net* owner)
{
    if (owner == m_net)
        return;
    if (m_net)
        *std::find(m_net->m_shapes.rbegin(), m_net->m_shapes.rend(), this) = nullptr;
    m_net = owner;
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
    return run.size() == 1 && run[0] == point;
}

Point ellipse::pointAt(double degrees) const
{
    const double angle = degrees * std::numbers::pi / 180;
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
