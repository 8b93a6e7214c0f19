#include "translators/dxf/dxfOcs.h"

#include <cmath>
#include <numbers>

namespace io {
namespace {

using Vector = DxfOcs::Vector;

Vector cross(const Vector& a, const Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double length(const Vector& v)
{
    return std::hypot(v[0], v[1], v[2]);
}

Vector normalised(const Vector& v)
{
    const double size = length(v);
    return {v[0] / size, v[1] / size, v[2] / size};
}

} // namespace

DxfOcs::DxfOcs(const Vector& extrusion)
{
    const double size = length(extrusion);
    if (!(size > 0) || !std::isfinite(size))
        return;
    // Rounding in the programs that write DXF leaves traces of a tilt that nobody drew.
    constexpr double flatness = 1e-12;
    m_isFlat = std::abs(extrusion[0]) <= flatness * size && std::abs(extrusion[1]) <= flatness * size;
    if (m_isFlat) {
        // Seen from below, the x axis runs the other way and the y axis stays.
        if (extrusion[2] < 0) {
            m_x = {-1, 0, 0};
            m_z = {0, 0, -1};
        }
        return;
    }
    m_z = normalised(extrusion);
    // The arbitrary axis rule: near the world's z axis, x is taken square to the world's y axis, else to its
    // z.
    constexpr double nearZ = 1.0 / 64;
    const Vector worldAxis =
        std::abs(m_z[0]) < nearZ && std::abs(m_z[1]) < nearZ ? Vector{0, 1, 0} : Vector{0, 0, 1};
    m_x = normalised(cross(worldAxis, m_z));
    m_y = normalised(cross(m_z, m_x));
}

std::array<double, 2> DxfOcs::toWcs(double x, double y, double z) const
{
    return {x * m_x[0] + y * m_y[0] + z * m_z[0], x * m_x[1] + y * m_y[1] + z * m_z[1]};
}

double DxfOcs::toWcsAngle(double degrees) const
{
    // Exact where the entity lies flat: seen from below, the direction (x, y) becomes (-x, y).
    if (m_isFlat)
        return isMirrored() ? 180 - degrees : degrees;
    constexpr double radiansPerDegree = std::numbers::pi / 180;
    const auto [x, y] = toWcs(std::cos(degrees * radiansPerDegree), std::sin(degrees * radiansPerDegree));
    return std::atan2(y, x) / radiansPerDegree;
}

} // namespace io
