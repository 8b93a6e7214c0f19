// What the readers of technology files and the interpreter of their language both do to a technology.
#pragma once

#include "libcdb/cdb.h"

namespace io {

/// A layer-purpose pair by its names.
struct LayerName {
    std::string name;
    std::string purpose = "drawing";
};

/// Two lengths in user units.
struct UserPair {
    double x = 0;
    double y = 0;
};

/// Converts user units to the database units of a library.
class Units {
public:
    explicit Units(const cdb::techFile& tech) : m_scale(tech.lib()->dbuPerUU()) {}

    /// The length with its fraction, but free of floating-point error where it is meant to be whole.
    double exact(double length) const;
    int truncated(double length) const { return dbTruncate(exact(length)); }
    cdb::Point truncated(UserPair pair) const { return {truncated(pair.x), truncated(pair.y)}; }

    /// The nearest length or area; nothing when that is out of range.
    std::optional<int> rounded(double length) const;
    std::optional<int64_t> roundedArea(double area) const;

private:
    double m_scale;
};

enum class LayerRule { Width, Spacing, Area };
enum class PairRule { Spacing, Enclosure, Extension };

/// Stores a rule that is given in user units. A value that is out of range stores nothing, and is reported
/// with the rule's name as the file gives it.
void setRule(cdb::techFile& tech, LayerRule rule, std::string_view ruleName, int layer, double value);
void setRule(cdb::techFile& tech, PairRule rule, std::string_view ruleName, int first, int second,
             double value);

/// The type of a layer that has this function. The dialects differ in what else they take for an implant.
std::optional<lyrType> layerTypeOf(std::string_view function,
                                   std::initializer_list<std::string_view> otherImplants);

/// The pen that the name of a line style stands for.
std::optional<cdb::PenStyle> penStyleOf(std::string_view lineStyleName);

/// Rows of pixels, top first.
using PixelRows = std::vector<std::vector<uint8_t>>;

/// Packs pixels into a bitmap whose `width` is a multiple of 8. Missing pixels are clear, and those beyond
/// the bitmap are dropped.
cdb::Stipple packStipple(const PixelRows& rows, int width, int height);

/// A via given by its cuts and by how far its other layers reach beyond them.
struct StandardVia {
    struct Cover {
        int layer = -1;
        UserPair enclosure;
        UserPair offset;
    };

    int cutLayer = -1;
    UserPair cutSize;
    int rows = 1;
    int columns = 1;
    UserPair cutSpacing;
    /// The centre of the first cut.
    UserPair origin;
    std::vector<Cover> covers;
};

/// Adds a default via to the technology's library, unless that has one of this name. Lengths are truncated,
/// and a negative layer gets no box.
void addStandardVia(cdb::techFile& tech, std::string_view name, const StandardVia& via);

/// A wire of a multi-part path template. The end type "extend" makes it reach half its width beyond its ends,
/// whatever the extensions.
cdb::mppLayer templateWire(int layer, int width, std::string_view endType, int beginExtension,
                           int endExtension);

} // namespace io
