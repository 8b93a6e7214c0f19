// What a library knows of how its wires are drawn.
#pragma once

#include "libcdb/stroke.h"

#include <string>

namespace cdb {

/// The stroke that a new wire on a routing layer gets.
struct dbSegParam {
    int layer = -1;
    Stroke stroke;
};

/// The outline of the pen with which special wiring of some style number is drawn, in DEF units.
struct style {
    static constexpr int tableSize = 8192;
    static constexpr size_t maxPoints = 16;

    std::vector<Point> points;
};

/// Widths and spacings that some nets use in place of those of the layers. A library owns it.
class nonDefRule {
public:
    /// A value that the rule does not give is 0.
    struct LayerRule {
        int layer = -1;
        int width = 0;
        int diagWidth = 0;
        int spacing = 0;
        int wireExtension = 0;
    };

    explicit nonDefRule(std::string_view name) : m_name(name) {}
    const char* name() const { return m_name.c_str(); }

    /// The entry of a layer, or null.
    const LayerRule* find(int layer) const
    {
        const auto found = std::ranges::find(layers, layer, &LayerRule::layer);
        return found == layers.end() ? nullptr : &*found;
    }

    std::vector<LayerRule> layers;
    /// Whether a design brought the rule along, so that it is not to be found in the technology's file.
    bool isFromDesign = false;

private:
    std::string m_name;
};

} // namespace cdb
