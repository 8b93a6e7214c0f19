// Reads LEF 5.3 to 5.8. Distances are in microns, and the words that stand for a choice, such as a pin's USE,
// are in upper case and empty when the file has none.
#pragma once

#include "liblefdef/input.h"

#include <optional>
#include <vector>

namespace LefDefParser {

struct lefiPoint {
    double x = 0;
    double y = 0;
};

/// Two opposite corners, in any order.
struct lefiBox {
    lefiPoint from;
    lefiPoint to;
};

struct lefiSymmetry {
    bool x = false;
    bool y = false;
    bool r90 = false;
};

struct lefiUnits {
    std::string databaseName;
    double databaseNumber = 0;
};

/// An entry of PROPERTYDEFINITIONS.
struct lefiProp {
    /// The kind of object that may have the property, in lower case.
    std::string propType;
    std::string propName;
    /// 'I' for an integer, 'R' for a real, 'S' for a string, 'Q' for one with a value, 'N' for a name map.
    char dataType = 'S';
    std::optional<std::string> string;
    std::optional<double> number;
    std::optional<std::pair<double, double>> range;
};

struct lefiLayer {
    struct Property {
        std::string name;
        std::string value;
    };

    std::string name;
    std::string type;
    std::string direction;
    std::optional<double> width;
    /// That of the first SPACING statement.
    std::optional<double> spacing;
    /// A single value stands for both x and y.
    std::optional<lefiPoint> pitch;
    std::optional<double> resistance;
    std::optional<double> capacitance;
    std::optional<double> edgeCap;
    std::vector<Property> properties;
};

struct lefiVia {
    struct Layer {
        std::string name;
        std::vector<lefiBox> rects;
    };

    std::string name;
    bool isDefault = false;
    double resistance = 0;
    /// Empty for a via that is given by the parameters of a via rule.
    std::vector<Layer> layers;
};

struct lefiNonDefault {
    /// What the file does not give is 0.
    struct Layer {
        std::string name;
        double width = 0;
        double diagWidth = 0;
        double spacing = 0;
        double wireExtension = 0;
    };

    std::string name;
    std::vector<Layer> layers;
    std::vector<lefiVia> vias;
};

struct lefiSite {
    std::string name;
    /// As the file spells it.
    std::string siteClass;
    lefiSymmetry symmetry;
    std::optional<lefiPoint> size;
};

/// A statement of a PORT or an OBS. A `Layer` comes before any `Rect` or `Polygon`.
struct lefiGeometry {
    enum Kind { Layer, Rect, Polygon, Via };

    Kind kind;
    /// Of the layer or the via.
    std::string name;
    /// Two corners, three or more vertices, or the via's place.
    std::vector<lefiPoint> points;
};
using lefiGeometries = std::vector<lefiGeometry>;

struct lefiPin {
    std::string name;
    /// May be "OUTPUT TRISTATE".
    std::string direction;
    std::string use;
    std::string shape;
    std::vector<lefiGeometries> ports;
};

/// The cell of another format that stands for a macro, placed at an offset from the macro's origin.
struct lefiForeign {
    std::string cell;
    lefiPoint offset;
    /// One of the eight orientations of DEF, or empty for none.
    std::string orient;
};

/// What is left to tell of a macro at its END.
struct lefiMacro {
    std::vector<lefiForeign> foreigns;
    std::string siteName;
    lefiSymmetry symmetry;
};

/// Receives the records in the order of the file. A record holds only during the call.
class lefrCallbacks : public Located {
public:
    virtual void parseBusBitChars(const std::string& characters) = 0;
    virtual void parseUnits(const lefiUnits& units) = 0;
    virtual void parsePropBegin() = 0;
    virtual void parseProp(const lefiProp& property) = 0;
    virtual void parsePropEnd() = 0;
    virtual void parseLayer(const lefiLayer& layer) = 0;
    virtual void parseVia(const lefiVia& via) = 0;
    virtual void parseNonDef(const lefiNonDefault& rule) = 0;
    virtual void parseSite(const lefiSite& site) = 0;

    /// A macro is `parseMacroBegin`, its statements, and `parseMacro` at its END.
    virtual void parseMacroBegin(const std::string& name) = 0;
    /// The class and any subclass as the file spells them, with a blank between.
    virtual void parseClassType(const std::string& words) = 0;
    virtual void parseOrigin(lefiPoint origin) = 0;
    virtual void parseSize(lefiPoint size) = 0;
    virtual void parsePin(const lefiPin& pin) = 0;
    virtual void parseGeomObs(const lefiGeometries& obstruction) = 0;
    virtual void parseMacro(const lefiMacro& macro) = 0;

protected:
    ~lefrCallbacks() = default;
};

/// Parses a whole file and skips what has no callback. Returns 0, or 1 after a syntax error. An exception of
/// a callback or of the stream passes through.
int lefrRead(const Input& input, lefrCallbacks& callbacks);

} // namespace LefDefParser
