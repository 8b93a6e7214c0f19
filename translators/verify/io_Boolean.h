#pragma once

#include "translators/verify/polygonReporter.h"

/// Combines, sizes and selects the shapes of layers, and adds the result to a layer.
class LAYOUTIO_API io_Boolean {
public:
    /// The codes of `run`. Those that end in 1, and the sizings, read the first layer only.
    enum Operation {
        And = 0,
        Or2 = 1,
        Or1 = 2,
        Not2 = 3,
        /// The first view's bounding box without the layer.
        Not1 = 4,
        Xor = 5,
        Size = 6,
        /// Sizes by the amount and then by its negative.
        OverUnderSize = 7,
        SelectTouch = 8,
        SelectOverlap = 9,
        SelectAbut = 10,
    };

    /// The views of the first layer, of the second and of the result; a null one is the first. They must
    /// outlive this object.
    io_Boolean(cdb::cellView* cv1, cdb::cellView* cv2, cdb::cellView* out);

    /// Runs an operation. `hier` takes in the cells below, and `doSize` sizes the result by `size` user
    /// units, as the two sizings always do. True when the result, which may be empty, was written; false when
    /// an input layer is empty, `op` is no operation, or an error was reported.
    bool run(short layer1, short layer2, short outLayer, int op, bool hier, bool trapezoids, bool doSize,
             double size);

protected:
    // The operations. Each is false, and writes nothing, when an input layer is empty.
    bool geomAnd(int layer1, int layer2, int outLayer);
    bool geomOr2(int layer1, int layer2, int outLayer);
    bool geomOr1(int layer1, int outLayer);
    bool geomNot2(int layer1, int layer2, int outLayer);
    bool geomNot1(int layer1, int outLayer);
    bool geomXor(int layer1, int layer2, int outLayer);
    bool geomSize(int layer1, int outLayer);
    bool geomOverUnderSize(int layer1, int outLayer);
    bool geomSelectTouch(int layer1, int layer2, int outLayer);
    bool geomSelectOverlap(int layer1, int layer2, int outLayer);
    bool geomSelectAbut(int layer1, int layer2, int outLayer);

    /// Fills `edges` with the outlines on a layer, and returns their number.
    size_t addShapes(cdb::cellView* cv, int layer, geom_EdgeLayer& edges) const;

private:
    struct Options {
        bool hierarchical = false;
        bool trapezoids = false;
        bool doSize = false;
        double size = 1.0;
    };
    using Combine = void (*)(const geom_EdgeLayer&, const geom_EdgeLayer&, geom_PartitionReporter&);
    /// Which layer alone makes the result of an operation when the other is empty.
    enum class Alone { Neither, First, Either };

    bool dispatch(int op, int layer1, int layer2, int outLayer);
    bool combineLayers(int layer1, int layer2, int outLayer, Combine combine, Alone alone = Alone::Neither);
    bool sizeLayer(int layer, int outLayer, std::initializer_list<int> amounts);
    /// The size in database units; and the same, or 0, for the operations that size on request.
    int amount() const;
    int requestedAmount() const { return m_options.doSize ? amount() : 0; }
    void write(const geom_EdgeLayer& result, int outLayer) const;

    cdb::cellView* m_first;
    cdb::cellView* m_second;
    cdb::cellView* m_out;
    Options m_options;
};
