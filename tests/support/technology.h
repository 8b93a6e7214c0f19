// What a technology holds, as text that a test can compare.
#pragma once

#include "tests/support/support.h"

namespace test {

/// "layer left bottom right top" for each box of a via of the library; nothing when there is no such via.
inline Strings viaBoxes(const cdb::library& lib, std::string_view name)
{
    Strings boxes;
    if (const cdb::via* via = lib.getViaByName(name)) {
        for (const auto& [layer, box] : via->layers()) {
            boxes.push_back(cppFormat("%s %d %d %d %d", lib.tech()->getLayerName(layer), box.left, box.bottom,
                                      box.right, box.top));
        }
    }
    return boxes;
}

/// "layer:purpose width length space begin end" for each part of a multi-part path template.
inline Strings templateParts(const cdb::library& lib, std::string_view name)
{
    Strings parts;
    if (const cdb::mppRule* rule = lib.getMPPRule(name)) {
        for (const cdb::mppLayer& part : rule->layers) {
            parts.push_back(cppFormat("%s:%s %d %d %d %d %d", lib.tech()->getLayerName(part.layer),
                                      lib.tech()->getLayerPurpose(part.layer), part.width, part.length,
                                      part.space, part.begin, part.end));
        }
    }
    return parts;
}

/// "#rrggbb fill=N pen=N width=N" and the initials of the flags visible, selectable and defined that are set.
inline std::string looks(const cdb::Layer& layer)
{
    return cppFormat("#%02x%02x%02x fill=%d pen=%d width=%d %s%s%s", layer.color.red, layer.color.green,
                     layer.color.blue, int(layer.fillType), int(layer.lineStyle), layer.lineWidth,
                     layer.visible ? "v" : "", layer.selectable ? "s" : "", layer.defined ? "d" : "");
}

/// A database with layers that are known by their names.
class TechTest : public DbTest {
protected:
    static int number(std::string_view name, std::string_view purpose = "drawing")
    {
        return tech().getLayerNum(name, purpose);
    }
    static const cdb::Layer& layer(std::string_view name, std::string_view purpose = "drawing")
    {
        return tech().layerTable(number(name, purpose));
    }
    /// The layer's stream pairs, such as "31/0 31/5".
    static std::string pairs(std::string_view name, std::string_view purpose = "drawing")
    {
        std::string text;
        for (const cdb::GdsPair pair : tech().getLayerGDSPair(number(name, purpose)))
            text +=
                cppFormat("%s%u/%u", text.empty() ? "" : " ", uint16_t(pair.layer), uint16_t(pair.datatype));
        return text;
    }
};

} // namespace test
