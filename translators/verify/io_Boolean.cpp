/*
 * Runs one operation on the outlines of one or two layers and writes the result to a layer of the
 * output view. run stores the options that the other methods read, and dispatch picks the
 * operation by its code. Those on two layers meet in combineLayers and those that size or merge
 * one layer in sizeLayer, while geomNot1 does its own work. Each of the three flattens its inputs
 * with FlatLayout, passes areas through sized and hands the result to write.
 */
#include "translators/verify/io_Boolean.h"

#include "libgeom/geom_Boolean.h"
#include "translators/common/exceptions.h"
#include "translators/verify/flatLayout.h"

namespace {

template <geom_Selection mode>
void selectPolygons(const geom_EdgeLayer& a, const geom_EdgeLayer& b, geom_PartitionReporter& reporter)
{
    // The mode is a template argument, because a Combine pointer has no parameter for it.
    geom_Boolean::SelectAndMark(a, b, reporter, mode);
}

geom_EdgeLayer sized(geom_EdgeLayer area, int amount)
{
    // With an amount of 0 there is nothing to size, but an area that is not oriented still has to
    // be merged; an oriented one passes through unchanged.
    if (amount == 0 && area.isOriented)
        return area;
    geom_PolygonReporter result;
    if (amount == 0)
        geom_Boolean::Merge(area, result);
    else
        geom_Boolean::Sizing(area, amount, result);
    return std::move(result.getBaseLayer());
}

} // namespace

io_Boolean::io_Boolean(cdb::cellView* cv1, cdb::cellView* cv2, cdb::cellView* out)
    : m_first(cv1), m_second(cv2 ? cv2 : cv1), m_out(out ? out : cv1)
{}

bool io_Boolean::run(short layer1, short layer2, short outLayer, int op, bool hier, bool trapezoids,
                     bool doSize, double size)
{
    m_options = {.hierarchical = hier, .trapezoids = trapezoids, .doSize = doSize, .size = size};
    bool isWritten = false;
    try {
        // Tested inside the try, so a null first view is reported like other errors. The
        // constructor only stores the pointers.
        cppCheckPointer(m_first, "cv1");
        isWritten = dispatch(op, layer1, layer2, outLayer);
        m_out->update();
        m_out->createDate(db_DateTime());
    } catch (...) {
        io::reportException();
    }
    return isWritten;
}

bool io_Boolean::dispatch(int op, int layer1, int layer2, int outLayer)
{
    switch (op) {
    case And:
        return geomAnd(layer1, layer2, outLayer);
    case Or2:
        return geomOr2(layer1, layer2, outLayer);
    case Or1:
        return geomOr1(layer1, outLayer);
    case Not2:
        return geomNot2(layer1, layer2, outLayer);
    case Not1:
        return geomNot1(layer1, outLayer);
    case Xor:
        return geomXor(layer1, layer2, outLayer);
    case Size:
        return geomSize(layer1, outLayer);
    case OverUnderSize:
        return geomOverUnderSize(layer1, outLayer);
    case SelectTouch:
        return geomSelectTouch(layer1, layer2, outLayer);
    case SelectOverlap:
        return geomSelectOverlap(layer1, layer2, outLayer);
    case SelectAbut:
        return geomSelectAbut(layer1, layer2, outLayer);
    default:
        return false;
    }
}

bool io_Boolean::geomAnd(int layer1, int layer2, int outLayer)
{
    return combineLayers(layer1, layer2, outLayer, geom_Boolean::Intersect);
}

bool io_Boolean::geomOr2(int layer1, int layer2, int outLayer)
{
    return combineLayers(layer1, layer2, outLayer, geom_Boolean::Union, Alone::Either);
}

bool io_Boolean::geomOr1(int layer1, int outLayer)
{
    return sizeLayer(layer1, outLayer, {requestedAmount()});
}

bool io_Boolean::geomNot2(int layer1, int layer2, int outLayer)
{
    return combineLayers(layer1, layer2, outLayer, geom_Boolean::Subtract, Alone::First);
}

bool io_Boolean::geomNot1(int layer1, int outLayer)
{
    geom_EdgeLayer box, shapes;
    // The box is that of the whole view: with a view of (0, 0) to (100, 100) and a layer that
    // fills x from 0 to 40, the result is (40, 0) to (100, 100).
    box.AddPolygon(m_first->bBox().corners());
    if (addShapes(m_first, layer1, shapes) == 0)
        return false;
    geom_PolygonReporter result;
    geom_Boolean::Subtract(box, shapes, result);
    write(sized(std::move(result.getBaseLayer()), requestedAmount()), outLayer);
    return true;
}

bool io_Boolean::geomXor(int layer1, int layer2, int outLayer)
{
    return combineLayers(layer1, layer2, outLayer, geom_Boolean::Xor, Alone::Either);
}

bool io_Boolean::geomSize(int layer1, int outLayer)
{
    return sizeLayer(layer1, outLayer, {amount()});
}

bool io_Boolean::geomOverUnderSize(int layer1, int outLayer)
{
    // The steps run in this order: by 50 and then by -50, shapes 80 apart grow together and the
    // gap stays closed. The negation is done in 64 bits, since the negative of INT_MIN does not
    // fit an int.
    return sizeLayer(layer1, outLayer, {amount(), dbClamp(-int64_t(amount()))});
}

bool io_Boolean::geomSelectTouch(int layer1, int layer2, int outLayer)
{
    return combineLayers(layer1, layer2, outLayer, selectPolygons<geom_Selection::Touch>);
}

bool io_Boolean::geomSelectOverlap(int layer1, int layer2, int outLayer)
{
    return combineLayers(layer1, layer2, outLayer, selectPolygons<geom_Selection::Overlap>);
}

bool io_Boolean::geomSelectAbut(int layer1, int layer2, int outLayer)
{
    return combineLayers(layer1, layer2, outLayer, selectPolygons<geom_Selection::Abut>);
}

size_t io_Boolean::addShapes(cdb::cellView* cv, int layer, geom_EdgeLayer& edges) const
{
    edges = io::FlatLayout(*cv, io::FlatLayout::Client::Boolean, m_options.hierarchical).outlines(layer);
    return edges.size();
}

bool io_Boolean::combineLayers(int layer1, int layer2, int outLayer, Combine combine, Alone alone)
{
    geom_EdgeLayer a, b;
    const bool hasFirst = addShapes(m_first, layer1, a) != 0;
    // Without a first layer neither And, Not2 nor a selection can give anything, so the second is
    // not even flattened.
    if (!hasFirst && alone != Alone::Either)
        return false;
    const bool hasSecond = addShapes(m_second, layer2, b) != 0;
    if (hasFirst && hasSecond) {
        geom_PolygonReporter result;
        combine(a, b, result);
        write(sized(std::move(result.getBaseLayer()), requestedAmount()), outLayer);
        return true;
    }
    // A or nothing, A not nothing and A xor nothing are A, merged; nothing or B and nothing xor B are B.
    if (alone == Alone::Neither || (!hasFirst && !hasSecond))
        return false;
    // Just one of the two has outlines here. With Alone::First it is the first, since a missing
    // first has already returned above.
    write(sized(std::move(hasFirst ? a : b), requestedAmount()), outLayer);
    return true;
}

bool io_Boolean::sizeLayer(int layer, int outLayer, std::initializer_list<int> amounts)
{
    geom_EdgeLayer area;
    if (addShapes(m_first, layer, area) == 0)
        return false;
    for (const int step : amounts)
        area = sized(std::move(area), step);
    write(area, outLayer);
    return true;
}

int io_Boolean::amount() const
{
    // The output view's units apply: at 1000 per user unit, a size of 0.05 is 50.
    return dbRound(m_out->dbuPerUU() * m_options.size);
}

void io_Boolean::write(const geom_EdgeLayer& result, int outLayer) const
{
    // By now the inputs are held as edge layers, so the output layer may be one of those read.
    PolygonReporter writer(m_out, outLayer);
    if (m_options.trapezoids)
        geom_Boolean::Traplize(result, writer);
    else
        geom_Boolean::FeedThru(result, writer);
    writer.cutHoles();
}
