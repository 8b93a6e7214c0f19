#pragma once

#include "translators/cdl/cdlText.h"

#include <map>

namespace io {

/// The first property whose name is `name` in any case, or null.
const cdb::dbProp* findParameter(const cdb::dbObj& owner, std::string_view name);

/// What becomes of the instances of parasitic capacitors in one cell view.
class CdlParasitics {
public:
    struct Options {
        Options() = default;
        Options(const char* capPropName, double threshold, bool useThreshold, bool lump)
            : capPropName(capPropName ? capPropName : ""),
              threshold(useThreshold ? std::optional(threshold) : std::nullopt), lump(lump)
        {}

        /// The property that holds a capacitance.
        std::string capPropName;
        /// Smaller capacitors are left out.
        std::optional<double> threshold;
        /// Whether all capacitors between two nets are written as one.
        bool lump = false;
    };

    explicit CdlParasitics(const Options& options) : m_options(options) {}

    /// Takes a capacitor that is lumped or too small; false when it needs a line of its own.
    bool absorb(const cdb::inst& capacitor);

    /// Writes the sums, each behind `valuePrefix`.
    void writeLumped(CdlText& out, std::string_view valuePrefix) const;

private:
    using NetPair = std::pair<std::string_view, std::string_view>;

    const Options& m_options;
    std::map<NetPair, double> m_sums;
};

} // namespace io
