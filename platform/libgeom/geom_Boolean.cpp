#include "libgeom/geom_Boolean.h"

#include <boost/polygon/polygon.hpp>

namespace bp = boost::polygon;

void geom_Boolean::Traplize(const geom_EdgeLayer& polygons, geom_PartitionReporter& reporter)
{
    bp::polygon_set_data<int> area;
    std::vector<bp::point_data<int>> vertices;
    for (size_t i = 0; i < polygons.size(); ++i) {
        const cdb::PointSpan outline = polygons[i];
        vertices.clear();
        for (const cdb::Point point : outline)
            vertices.emplace_back(point.x, point.y);
        const auto winding = cdb::doubleArea(outline) < 0 ? bp::CLOCKWISE : bp::COUNTERCLOCKWISE;
        if (vertices.size() >= 3)
            area.insert_vertex_sequence(vertices.begin(), vertices.end(), winding, false);
    }

    std::vector<bp::polygon_data<int>> trapezoids;
    area.get_trapezoids(trapezoids, bp::HORIZONTAL);
    std::vector<cdb::Point> corners;
    for (const auto& trapezoid : trapezoids) {
        corners.clear();
        for (const auto& vertex : trapezoid)
            corners.emplace_back(vertex.x(), vertex.y());
        cdb::compressPoints(corners, true);
        // Rounding can bend a slanted side; a fan of pieces then covers the same area.
        for (size_t i = 1; i + 1 < corners.size(); i += 2) {
            const cdb::Point piece[] = {corners[0], corners[i], corners[i + 1],
                                        corners[std::min(i + 2, corners.size() - 1)]};
            reporter.report(piece, false);
        }
    }
}
