/*
 * Maps each public operation to the engine inside the geom namespace. The area operations wrap
 * their layers in Operands and pass the contours to combine with the matching Operation, and
 * results go straight to the reporter.
 */
#include "libgeom/geom_Boolean.h"

#include "libgeom/partition.h"

using geom::Operands;
using geom::Operation;

void geom_Boolean::Merge(const geom_EdgeLayer& polygons, geom_PartitionReporter& reporter)
{
    // The contours may point into the temporary Operands, which lives until the whole call has
    // returned.
    geom::combine(Operands(polygons).contours(), Operation::Or, reporter);
}

void geom_Boolean::Intersect(const geom_EdgeLayer& a, const geom_EdgeLayer& b,
                             geom_PartitionReporter& reporter)
{
    geom::combine(Operands(a, &b).contours(), Operation::And, reporter);
}

void geom_Boolean::Union(const geom_EdgeLayer& a, const geom_EdgeLayer& b, geom_PartitionReporter& reporter)
{
    geom::combine(Operands(a, &b).contours(), Operation::Or, reporter);
}

void geom_Boolean::Subtract(const geom_EdgeLayer& a, const geom_EdgeLayer& b,
                            geom_PartitionReporter& reporter)
{
    geom::combine(Operands(a, &b).contours(), Operation::Not, reporter);
}

void geom_Boolean::Xor(const geom_EdgeLayer& a, const geom_EdgeLayer& b, geom_PartitionReporter& reporter)
{
    geom::combine(Operands(a, &b).contours(), Operation::Xor, reporter);
}

void geom_Boolean::Traplize(const geom_EdgeLayer& polygons, geom_PartitionReporter& reporter)
{
    // Merged polygons do not overlap, so each can be cut alone.
    if (polygons.isOriented) {
        geom::forEachPolygon(
            polygons, [&](const geom::Contours& polygon) { geom::cutIntoTrapezoids(polygon, reporter); });
        return;
    }
    // Operands needs a name here, because the clusters are views that are read throughout the
    // loop. Outlines that are not merged may overlap, so those of a cluster are cut together.
    const Operands operands(polygons);
    for (const geom::Contours& cluster : geom::clustersOf(operands.contours()))
        geom::cutIntoTrapezoids(cluster, reporter);
}

void geom_Boolean::FeedThru(const geom_EdgeLayer& result, geom_PartitionReporter& reporter)
{
    // The sign of the area tells a hole from an outline, as holes run clockwise.
    for (size_t i = 0; i < result.size(); ++i)
        reporter.report(result[i], cdb::doubleArea(result[i]) < 0);
}
