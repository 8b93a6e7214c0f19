// Cutting a polygon into pieces that a record holds, along lines between its own vertices.
#pragma once

#include "libcdb/geometry.h"

#include <optional>

namespace io::gds {

/// Simple pieces of at most `limit` vertices (at least 3) that together cover the simple outline `ring`,
/// which runs counter-clockwise, exactly: they have only its vertices, so that no corner is rounded. None
/// when no cut is found, as where the outline touches itself.
std::optional<std::vector<std::vector<cdb::Point>>> piecesOf(cdb::PointSpan ring, size_t limit);

} // namespace io::gds
