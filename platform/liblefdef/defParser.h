// Reads DEF 5.3 to 5.8. Distances are in DEF units, names keep their escapes, and the words that stand for a
// choice, such as a net's USE, are in upper case and empty when the file has none.
#pragma once

#include "liblefdef/input.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace LefDefParser {

/// A "*" has been resolved.
struct defiPoint {
    int x = 0;
    int y = 0;
};
using defiPoints = std::vector<defiPoint>;

/// Two opposite corners, in any order.
struct defiBox {
    defiPoint from;
    defiPoint to;
};

enum class defiOrient : uint8_t { N, W, S, E, FN, FW, FS, FE };

/// The word for an orientation.
const char* defiOrientStr(defiOrient orient);

/// What the file does not place lies at (0, 0) and faces north.
struct defiPlacement {
    enum Status : uint8_t { None, Unplaced, Placed, Fixed, Cover };

    Status status = None;
    defiPoint point;
    defiOrient orient = defiOrient::N;
};

/// The sections that announce how many records they hold.
enum class defiSection : uint8_t {
    Vias,
    Styles,
    NonDefaultRules,
    Regions,
    Components,
    Pins,
    Blockages,
    SpecialNets,
    Nets,
    Groups,
};

/// The keyword of a section.
const char* defiSectionStr(defiSection section);

struct defiRow {
    std::string name;
    std::string site;
    defiPoint origin;
    defiOrient orient = defiOrient::N;
    int xNum = 1;
    int yNum = 1;
    defiPoint step;
};

struct defiTrack {
    /// "X" or "Y".
    std::string axis;
    double start = 0;
    double count = 0;
    double step = 0;
    std::vector<std::string> layers;
};

/// A rectangle of two corners, or a polygon of three or more, on a layer.
struct defiShape {
    std::string layer;
    defiPoints points;
    int mask = 0;
};

struct defiVia {
    /// The parameters of a generated via.
    struct Rule {
        std::string bottomLayer;
        std::string cutLayer;
        std::string topLayer;
        defiPoint cutSize;
        defiPoint cutSpacing;
        defiPoint bottomEnclosure;
        defiPoint topEnclosure;
        int rows = 1;
        int columns = 1;
        defiPoint origin;
        defiPoint bottomOffset;
        defiPoint topOffset;
    };

    std::string name;
    /// The text of PATTERN, or of the older PATTERNNAME.
    std::string cutPattern;
    std::vector<defiShape> rects;
    std::optional<Rule> rule;
};

struct defiStyles {
    int style = 0;
    defiPoints polygon;
};

struct defiNonDefault {
    /// What the file does not give is 0.
    struct Layer {
        std::string name;
        int width = 0;
        int diagWidth = 0;
        int spacing = 0;
        int wireExtension = 0;
    };

    std::string name;
    std::vector<Layer> layers;
};

struct defiRegion {
    std::string name;
    std::string type;
    std::vector<defiBox> rects;
};

struct defiComponent {
    std::string id;
    /// The name of the master.
    std::string name;
    std::string source;
    defiPlacement placement;
};

struct defiPin {
    /// Rectangles around a placement. A pin that has no PORT statements has one port all the same.
    struct Port {
        std::vector<defiShape> rects;
        defiPlacement placement;
    };

    std::string pinName;
    std::string netName;
    /// Whether the pin is reached by special wiring, as the supplies are.
    bool special = false;
    std::string direction;
    std::string use;
    std::vector<Port> ports;
};

/// A blockage of placement has shapes without a layer.
struct defiBlockage {
    std::vector<defiShape> shapes;
};

/// One element of a net's wiring. Each path begins with a `Layer` and has a `Point` before any via.
struct defiPathItem {
    enum Kind : uint8_t {
        Layer,        ///< `name`
        Via,          ///< `name` and `orient`
        Width,        ///< `value`
        Point,        ///< `point`
        FlushPoint,   ///< `point`, and its extension as `value`
        VirtualPoint, ///< `point`
        Taper,
        TaperRule, ///< `name`
        Shape,     ///< `name`
        Style,     ///< `value`
        Rect,      ///< `point` and `corner`, both relative to the last point
        Mask,      ///< `value`
        ViaMask,
        ViaData, ///< makes an array of the via before it
    };

    explicit defiPathItem(Kind kind, std::string_view name = {}) : kind(kind), name(name) {}

    Kind kind;
    defiOrient orient = defiOrient::N;
    int value = 0;
    defiPoint point;
    defiPoint corner;
    std::string name;
};

struct defiNet {
    /// The instance is "PIN" for a pin of the design, and "*" for every instance.
    struct Connection {
        std::string instance;
        std::string pin;
    };

    struct ViaSpec {
        std::string name;
        defiOrient orient = defiOrient::N;
        defiPoints points;
    };

    std::string name;
    std::string use;
    std::string nonDefaultRule;
    std::vector<Connection> connections;
    std::vector<defiPathItem> wiring;
    /// Special nets only.
    std::vector<defiShape> shapes;
    std::vector<ViaSpec> viaSpecs;
};

struct defiGroup {
    std::string name;
    std::vector<std::string> members;
    std::string regionName;
};

/// Receives the records in the order of the file. A record holds only during the call.
class defrCallbacks : public Located {
public:
    virtual void parseDividerChar(const std::string& character) = 0;
    virtual void parseBusBitChars(const std::string& characters) = 0;
    virtual void parseDesign(const std::string& name) = 0;
    virtual void parseUnits(double units) = 0;
    /// Two corners, or the vertices of a polygon.
    virtual void parseDieArea(const defiPoints& points) = 0;
    virtual void parseRows(const defiRow& row) = 0;
    virtual void parseTracks(const defiTrack& tracks) = 0;
    virtual void parseDesignEnd() = 0;

    /// These two enclose the records that follow here.
    virtual void parseSectionStart(defiSection section, int count) = 0;
    virtual void parseSectionEnd(defiSection section) = 0;
    virtual void parseVias(const defiVia& via) = 0;
    virtual void parseStyle(const defiStyles& style) = 0;
    virtual void parseNonDef(const defiNonDefault& rule) = 0;
    virtual void parseRegion(const defiRegion& region) = 0;
    virtual void parseComponent(const defiComponent& component) = 0;
    virtual void parsePin(const defiPin& pin) = 0;
    virtual void parseBlockage(const defiBlockage& blockage) = 0;
    virtual void parseNet(const defiNet& net) = 0;
    virtual void parseGroup(const defiGroup& group) = 0;

    /// A power grid may have millions of wires, so a long special net comes in pieces: any number of
    /// `parseSpecialNetWire`, then `parseSpecialNet`. Each connection, path and shape is in one piece only.
    virtual void parseSpecialNetWire(const defiNet& piece) = 0;
    virtual void parseSpecialNet(const defiNet& net) = 0;

protected:
    ~defrCallbacks() = default;
};

/// Parses a file up to END DESIGN and skips what has no callback. Returns 0, or 1 after a syntax error. An
/// exception of a callback or of the stream passes through.
int defrRead(const Input& input, defrCallbacks& callbacks);

} // namespace LefDefParser
