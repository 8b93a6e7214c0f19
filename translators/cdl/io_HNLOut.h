#pragma once

#include "libcdb/cellView.h"
#include "translators/common/api.h"

namespace io {
class CdlText;
}

/// Writes a whole hierarchy as one CDL file: a subcircuit for each cell below the top, parents first, and
/// then the top. The element lines come from the netlist formats that the masters hold.
class LAYOUTIO_API io_HNLOut {
public:
    /// Opens the file, and reports one that cannot be opened.
    explicit io_HNLOut(const char* fileName);
    ~io_HNLOut();

    /// Writes the netlist. A failed write is reported as an error. Lists of names are separated by white
    /// space, and may be null.
    ///
    /// - A cell is written from the first of the `switchViews` that it has, but never from one of the
    ///   `stopViews`, unless that is "extracted". An instance is written only if its cell has a stop view.
    /// - `globals`, and the global nets of the top, are declared global and left out of pin lists.
    /// - `writeEnd` ends the file with ".END". `scaleMicrons` only chooses the unit that the header declares.
    /// - `resFlag`, `resPropName` and `capFlag` have no effect.
    /// - With `topAsSubckt` a top that has pins is a subcircuit; otherwise its elements stand bare.
    /// - The others are as for `io_CDLOut`.
    void write(cdb::cellView* topCellView, const char* switchViews, const char* stopViews,
               const char* globals, bool writeEnd, bool scaleMicrons, bool resFlag, const char* resPropName,
               bool capFlag, const char* capPropName, double capThreshold, bool useCapThreshold,
               bool lumpPcaps, const char* nlpPropNames, char busOpen, char busClose, bool topAsSubckt);

    /// Replaces the angle brackets of `text`, which may be null, by the bus delimiters.
    void changeBusDelims(char* text) const;

    // The steps of `write`. They use the top and the options that it was given.

    /// Lists the cells below the top afresh; `descendInto` adds those below any view.
    void buildSubCktList();
    void descendInto(cdb::cellView* cellView);
    void writeHdr();
    void writeSubCkt(cdb::cellView* cellView);
    void writeSubCktHdr(cdb::cellView* cellView);
    /// The .SUBCKT and *.PININFO lines.
    void writeSubCktPreamble(cdb::cellView* cellView);
    void writeElement(cdb::inst* instance);
    void writeSubCktPostamble(cdb::cellView* cellView);

private:
    struct Options;
    using Pins = std::vector<const cdb::pin*>;

    /// The view that defines a subcircuit, and the pins of its .SUBCKT line.
    struct Definition {
        const cdb::cellView* view = nullptr;
        Pins pins;
    };

    bool isSubCkt(const cdb::cellView& view) const;
    const Definition& define(const cdb::cellView& view);
    Pins listedPins(const cdb::cellView& view) const;
    void writeDefaultParams(const cdb::cell& cell);
    void writeWithoutFormat(const cdb::inst& instance);

    std::unique_ptr<io::CdlText> m_out;
    std::unique_ptr<Options> m_options;
    cdb::cellView* m_topCellView = nullptr;
    std::vector<cdb::cellView*> m_subCkts;
    /// By the name of the cell, for that is all that a call can name.
    cppStringMap<Definition> m_definitions;
};
