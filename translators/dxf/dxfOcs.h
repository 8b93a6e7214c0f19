#pragma once

#include <array>

namespace io {

/// The coordinate system in which a planar DXF entity gives its points. Its z axis is the entity's extrusion,
/// and its x and y axes follow from that by DXF's arbitrary axis rule.
class DxfOcs {
public:
    using Vector = std::array<double, 3>;

    /// The system of the default extrusion (0, 0, 1), which is the drawing's own.
    DxfOcs() = default;
    /// A null extrusion, which fixes no plane, is taken as the default.
    explicit DxfOcs(const Vector& extrusion);

    /// Whether the extrusion lies along the z axis, either way, so that the entity lies in the drawing's
    /// plane.
    bool isFlat() const { return m_isFlat; }
    /// Whether the system is the drawing's own.
    bool isWcs() const { return m_isFlat && !isMirrored(); }
    /// Whether the entity is seen from behind, which mirrors it.
    bool isMirrored() const { return m_x[0] * m_y[1] - m_x[1] * m_y[0] < 0; }

    /// The x and y in the drawing of a point of this system.
    std::array<double, 2> toWcs(double x, double y, double z = 0) const;
    /// The direction in the drawing, in degrees, of a direction of this system.
    double toWcsAngle(double degrees) const;

private:
    bool m_isFlat = true;
    Vector m_x = {1, 0, 0};
    Vector m_y = {0, 1, 0};
    Vector m_z = {0, 0, 1};
};

} // namespace io
