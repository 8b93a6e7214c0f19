#pragma once

#include "libcdb/library.h"
#include "translators/common/api.h"

#include <string>

/// Reads a gate-level Verilog netlist: each module becomes a cell view "verilog". It can also flatten a
/// module into a design with a first floor plan. See docs/reference/verilog.md.
class LAYOUTIO_API io_VerilogIn {
public:
    /// Reads the file into `lib`. Every module gets pins and nets named `powerNet` and `groundNet`, which
    /// also stand for the constants 1 and 0. Faults are reported; a statement or vector beyond the limits
    /// throws.
    ///
    /// With `flatten`, the module `topCell` is flattened into its view `flatView`. That gets a boundary whose
    /// height is `aspect` times its width and of which the instances would fill the fraction `utilisation`,
    /// and pin shapes on the two layers along its edges.
    void read(const char* fileName, cdb::library* lib, const char* powerNet, const char* groundNet,
              bool flatten, const char* flatView, const char* topCell, unsigned short leftRightPinLayer,
              unsigned short topBottomPinLayer, double aspect, double utilisation);

    /// Draws as many rows of the site as fit the size of `area`, from the origin up, every other one
    /// mirrored.
    static void createRows(cdb::cellView* cellView, const cdb::cellView* siteCellView, const cdb::Rect& area);

    /// `name` up to its first '['.
    static std::string getNetBaseName(std::string_view name);

    /// Whether `text` is not empty and holds `pattern`.
    static bool matchString(std::string_view text, std::string_view pattern);
};
