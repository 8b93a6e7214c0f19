#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class lyrType : uint8_t {
    Cut = 0,
    Masterslice = 1,
    Routing = 2,
    Boundary = 3,
    Pin = 4,
    Overlap = 5,
    Well = 6,
    Diffusion = 7,
    Poly = 8,
    Implant = 9,
    Other = 10,
};

enum class lyrFillType : uint8_t { Outline = 0, Solid = 1, Stipple = 2, Cross = 3 };

enum class db_RouteDir : uint8_t { Horizontal = 0, Vertical = 1, None = 2 };

namespace cdb {

/// The values are those of `Qt::PenStyle`.
enum class PenStyle : uint8_t { None = 0, Solid = 1, Dash = 2, Dot = 3, DashDot = 4 };

struct Color {
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;

    friend bool operator==(const Color&, const Color&) = default;
};

/// A fill bitmap: `height` rows of `width` / 8 bytes, the lowest bit of a byte being its leftmost pixel.
struct Stipple {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
};

/// A layer and datatype of a GDSII or OASIS stream.
struct GdsPair {
    int16_t layer = -1;
    int16_t datatype = -1;

    friend bool operator==(const GdsPair&, const GdsPair&) = default;
};

/// What a technology knows of one layer-purpose pair, besides its names and stream pairs. Distances are in
/// database units.
struct Layer {
    // Layer numbers. A technology issues those below `FirstSystem`; the others always exist.
    static constexpr int FirstSystem = 4055;
    static constexpr int DeviceBodies = 4055;
    static constexpr int DeviceText = 4072;
    static constexpr int InstanceText = 4075;
    static constexpr int PinText = 4076;
    static constexpr int MultiPartPaths = 4078;
    static constexpr int Boundaries = 4079;
    static constexpr int Regions = 4080;
    static constexpr int Rows = 4081;
    static constexpr int Markers = 4082;
    static constexpr int Devices = 4083;
    static constexpr int Wires = 4084;
    static constexpr int Pins = 4085;
    static constexpr int Text = 4086;
    static constexpr int ViaInstances = 4093;
    static constexpr int Instances = 4094;
    static constexpr int Count = 4096;

    bool defined = false;
    bool visible = false;
    bool selectable = false;

    Color color;
    lyrFillType fillType = lyrFillType::Outline;
    std::string stippleName;
    /// The tile that a stippled layer is filled with; empty when the stipple is not known.
    Stipple fillPattern;
    PenStyle lineStyle = PenStyle::Solid;
    int lineWidth = 1;

    /// The stream layer and datatype that the editor shows. The writers go by `techFile::getLayerGDSPair`.
    GdsPair gds;

    lyrType type = lyrType::Other;
    db_RouteDir direction = db_RouteDir::Horizontal;
    int width = 0;
    /// The width of wires across the preferred direction, or -1.
    int wrongWayWidth = -1;
    int spacing = 0;
    int pitch = 0;
    int64_t area = 0;
    /// The multi-patterning mask, or 0.
    int maskNum = 0;
    /// In the units of the file that gave them.
    double resistance = 0;
    double areaCap = 0;
    double edgeCap = 0;
};

} // namespace cdb
