#pragma once

#include "liboasis/oaModal.h"

#include <memory>

class oaOutput;

/// Writes the records of an OASIS file. The caller keeps the modal variables: of a record's fields, those are
/// written that its info byte names. Positions are absolute. A failed open or write throws a `cppException`.
class oaWrite {
public:
    oaWrite();
    virtual ~oaWrite();
    oaWrite(const oaWrite&) = delete;
    oaWrite& operator=(const oaWrite&) = delete;

    /// The file that `oaWriteHeader` creates.
    void oaSetFileName(std::string_view fileName) { m_fileName = fileName; }

    /// Whether the END record promises that names are used only by number and stand in tables, each in one
    /// piece. It is for the caller to keep that promise.
    void oaSetStrict(bool strict) { m_strict = strict; }
    bool isStrict() const { return m_strict; }

    /// Where the next record will begin. It has no meaning within a CBLOCK.
    uint64_t oaOffset() const;

    void oaWriteHeader();
    /// `unit` is the number of database units per micron.
    void oaWriteStartRecord(double unit);
    /// Writes the END record with the `tableOffsets`, and closes the file.
    void oaWriteEndRecord();

    /// The records between these two calls are compressed, into as many CBLOCKs as their size asks for. CELL
    /// records must stay outside.
    void oaStartCBlock();
    void oaEndCBlock();

    /// CELLNAME, TEXTSTRING, PROPNAME and PROPSTRING, each with its reference number.
    void oaWriteCellRefRecord(std::string_view name, uint32_t refnum);
    void oaWriteTextRefRecord(std::string_view text, uint32_t refnum);
    void oaWritePropRefRecord(std::string_view name, uint32_t refnum);
    void oaWritePropStringRefRecord(std::string_view string, uint32_t refnum);
    /// A LAYERNAME for one layer and datatype.
    void oaWriteLayer(std::string_view name, uint32_t layer, uint32_t datatype);
    /// A property with one unsigned value.
    void oaWritePropertyRecord(unsigned info, uint32_t nameRefnum, uint64_t value);

    void oaWriteCellRecord(uint32_t refnum);

    /// The plain and the scaled form. The info byte chooses between `refnum` and `name`.
    void oaWritePlacementRecord(unsigned info, uint32_t refnum, int32_t x, int32_t y, std::string_view name);
    void oaWritePlacementRecord(unsigned info, uint32_t refnum, int32_t x, int32_t y, double angle,
                                double magnification, std::string_view name);

    /// The repetition that the info byte of the record before has announced. Counts are 2 at least.
    void oaWriteRepetition1(uint32_t columns, uint32_t rows, uint32_t columnSpacing, uint32_t rowSpacing);
    void oaWriteRepetition2(uint32_t columns, uint32_t columnSpacing);
    void oaWriteRepetition3(uint32_t rows, uint32_t rowSpacing);

    void oaWriteTextRecord(unsigned info, uint32_t refnum, uint32_t textLayer, uint32_t textType, int32_t x,
                           int32_t y);
    void oaWriteRectangleRecord(unsigned info, uint32_t layer, uint32_t datatype, int32_t x, int32_t y,
                                uint32_t width, uint32_t height);
    /// The first point is the position, and the others go into the most compact kind of point list.
    void oaWritePolygonRecord(unsigned info, uint32_t layer, uint32_t datatype, size_t count,
                              const int32_t* xs, const int32_t* ys);
    void oaWritePathRecord(unsigned info, uint32_t layer, uint32_t datatype, uint32_t halfWidth,
                           int32_t startExtension, int32_t endExtension, size_t count, const int32_t* xs,
                           const int32_t* ys);

    /// Where each name table begins, or 0.
    struct TableOffsets {
        uint64_t cellNames = 0;
        uint64_t textStrings = 0;
        uint64_t propNames = 0;
        uint64_t propStrings = 0;
        uint64_t layerNames = 0;
    } tableOffsets;

private:
    oaOutput& out() const;

    std::string m_fileName;
    bool m_strict = false;
    std::unique_ptr<oaOutput> m_output;
};
