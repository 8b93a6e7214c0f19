#pragma once

#include "libcdb/cellView.h"
#include "translators/common/api.h"

namespace io {
class CdlText;
}

/// Writes one cell view as a CDL subcircuit. Its masters are named, not written.
class LAYOUTIO_API io_CDLOut {
public:
    /// Opens the file, and reports one that cannot be opened. Lists of names are separated by white space,
    /// and may be null.
    ///
    /// - `globals` are declared global and left out of pin lists.
    /// - `pinOrder` lists the pins of the .SUBCKT line; without it, inputs and inouts come before outputs.
    /// - `writeXY` adds each instance's position; `scaleMicrons` gives sizes in microns instead of metres.
    /// - With `resFlag` a resistor is written with its model instead of the value of its property
    ///   `resPropName`; `capFlag` and `capPropName` do the same for capacitors.
    /// - With `useCapThreshold`, parasitic capacitors below `capThreshold` are left out. `lumpPcaps` writes
    ///   those between two nets as one.
    /// - `bareValues` leaves out "R=" and "C=", and perimeters, areas and positions.
    /// - `nlpPropNames` are the properties in which a master may hold a format for its instances' lines.
    /// - `busOpen` and `busClose` stand around the index of a bit of a bus or an iterated instance.
    io_CDLOut(const char* fileName, const char* globals, const char* pinOrder, bool writeXY,
              bool scaleMicrons, bool resFlag, const char* resPropName, bool capFlag, const char* capPropName,
              double capThreshold, bool useCapThreshold, bool lumpPcaps, bool bareValues,
              const char* nlpPropNames, char busOpen, char busClose);
    ~io_CDLOut();

    /// Appends a file header and the subcircuit. A failed write is reported as an error.
    void write(cdb::cellView* cellView);

private:
    struct Options;
    class SubCktWriter;

    std::unique_ptr<io::CdlText> m_out;
    std::unique_ptr<Options> m_options;
};
