#pragma once

#include "liboasis/oaModal.h"

#include <algorithm>

/// Reads an OASIS file and hands its contents to the operations of a derived class.
///
/// Modal variables and reference numbers arrive resolved, wherever in the file the names stand. A regular
/// repetition of a placement along the axes arrives as an array; any other arrives copy by copy. Strings and
/// arrays hold only for the call. An operation that throws ends the read as a fault of the file does.
class oaRead {
public:
    /// The upper bound of a layer name's interval that has none.
    static constexpr uint32_t unbounded = UINT32_MAX;
    static constexpr uint64_t defaultCopyLimit = 30'000'000;

    virtual ~oaRead() = default;

    /// Reads a file. False when it could not be opened or is faulty, which `oaError` has been told.
    bool oaReadFile(const std::string& fileName);

    /// The size of the file that is being read.
    uint64_t oaGetFileSize() const { return m_fileSize; }

    /// With `done`, makes the read stop as soon as the running operation returns.
    void oaSetDone(bool done) { m_done = done; }
    bool isDone() const { return m_done; }

    /// Whether details are told that are of use in tracing a file.
    void oaVerbose(bool verbose) { m_verbose = verbose; }
    bool isVerbose() const { return m_verbose; }

    /// A few bytes can ask for more copies than any memory holds. The read ends with an error when those of
    /// the whole file come to more than `limit` and 100 for each of its bytes. An element counts by what it
    /// becomes: a polygon or a path by its points, a circle by those of the polygon that the receiver makes
    /// of it; long names and properties count as several copies too.
    void oaSetCopyLimit(uint64_t limit) { m_copyLimit = limit; }
    uint64_t oaCopyLimit() const { return m_copyLimit; }

    /// The number of points of the polygon that the receiver makes of a circle.
    void oaSetCirclePoints(uint32_t points) { m_circlePoints = std::max<uint32_t>(points, 1); }
    uint32_t oaCirclePoints() const { return m_circlePoints; }

    /// The file is open.
    virtual void oaStart() = 0;
    /// Called every so often. Over the whole read, `bytes` adds up to the size of the file.
    virtual void oaProgress(unsigned bytes) = 0;
    virtual void oaVersion(const char* version) = 0;
    /// Database units per micron, as the file has them: the value may make no sense.
    virtual void oaUnits(double unitsPerMicron) = 0;
    /// Names the layers and datatypes from A to B. All layer names arrive before the first cell.
    virtual void oaLayerName(const char* name, uint32_t layerA, uint32_t layerB, uint32_t datatypeA,
                             uint32_t datatypeB) = 0;
    virtual void oaBeginCell(const char* name) = 0;

    /// The cell is mirrored about the X axis if `flip` says so, and then turned by `angle` degrees.
    virtual void oaPlaceCell(const char* name, int32_t x, int32_t y, bool flip, double angle,
                             double magnification) = 0;
    /// Columns lie along the parent's X axis, and rows along its Y axis.
    virtual void oaPlaceArray(const char* name, int32_t x, int32_t y, uint32_t columns, uint32_t rows,
                              int32_t columnPitch, int32_t rowPitch, bool flip, double angle,
                              double magnification) = 0;
    virtual void oaText(const char* text, uint32_t layer, uint32_t datatype, int32_t x, int32_t y) = 0;
    virtual void oaRectangle(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t width,
                             uint32_t height) = 0;
    /// There is one point at least.
    virtual void oaPolygon(uint32_t layer, uint32_t datatype, size_t count, const int32_t* xs,
                           const int32_t* ys) = 0;
    virtual void oaPath(uint32_t layer, uint32_t datatype, uint32_t halfWidth, int32_t startExtension,
                        int32_t endExtension, size_t count, const int32_t* xs, const int32_t* ys) = 0;
    virtual void oaTrapezoid(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t width,
                             uint32_t height, int32_t deltaA, int32_t deltaB, bool vertical) = 0;
    /// A side that the type implies is filled in. The type may be one that does not exist.
    virtual void oaCTrapezoid(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t width,
                              uint32_t height, uint32_t type) = 0;
    virtual void oaCircle(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t radius) = 0;

    /// A property of the cell or element that arrived last. Those of the file and of its name records arrive
    /// before the first cell.
    virtual void oaProperty(const char* name, const oaModalPropList& values, bool standard) = 0;

    /// Finished lines of text.
    virtual void oaInfo(const char* message) = 0;
    virtual void oaWarn(const char* message) = 0;
    virtual void oaError(const char* message) = 0;

    /// Follows every `oaStart`, also when the read was stopped or has failed.
    virtual void oaEnd() = 0;

private:
    uint64_t m_fileSize = 0;
    uint64_t m_copyLimit = defaultCopyLimit;
    uint32_t m_circlePoints = 1;
    bool m_done = false;
    bool m_verbose = false;
};
