#pragma once

#include "libcdb/layer.h"
#include "libcpp/cpp_hash.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <span>

namespace cdb {

class library;
class unitChange;

struct LineStyle {
    int width = 1;
    PenStyle pen = PenStyle::Solid;
};

/// A way to draw a layer, by the names of its ingredients.
struct Packet {
    std::string stipple;
    std::string lineStyle;
    std::string fillColor;
    std::string outlineColor;
};

/// Two layers that are connected wherever both meet a third.
struct connectLayer {
    int first = -1;
    int second = -1;
    int via = -1;

    friend auto operator<=>(const connectLayer&, const connectLayer&) = default;
};

/// A library's technology: its layers, how they are drawn, and their rules. Every operation tolerates any
/// layer number: one that is not in use reads as an undefined layer without a name, and ignores changes.
class techFile {
public:
    explicit techFile(library& owner);
    techFile(const techFile&) = delete;
    techFile& operator=(const techFile&) = delete;

    library* lib() const { return m_lib; }

    /// The number of a layer-purpose pair, or -1.
    int getLayerNum(std::string_view name, std::string_view purpose) const;

    /// The number of a layer-purpose pair, which is made, defined and visible, when it is missing. Numbers
    /// are issued in the order of creation; the answer is -1 when none is left.
    int createLayer(std::string_view name, std::string_view purpose);

    /// The layer that was first given this stream pair, or -1. With `create`, a missing one is made under a
    /// name like "L68D20", purpose "drawing", with the number that another open library gives the pair when
    /// that number is free here, or else one that no open library uses.
    int getLayerNum(GdsPair pair, bool create);

    /// The lowest number of a layer of that name, whatever its purpose, or -1.
    int firstLayerNamed(std::string_view name) const;

    /// One more than the highest number of a layer that has been made. A number below it that no layer has
    /// (one skipped to match another library) reads as an undefined layer without a name.
    int numLayers() const { return static_cast<int>(m_layers.size()); }

    const char* getLayerName(int layer) const { return entry(layer).name.c_str(); }
    const char* getLayerPurpose(int layer) const { return entry(layer).purpose.c_str(); }

    /// The stream pairs on which the layer's shapes are written, in order and without repeats.
    std::span<const GdsPair> getLayerGDSPair(int layer) const { return entry(layer).pairs; }
    /// Adds a stream pair, and makes it the layer's shown stream layer and datatype.
    void addLayerGDSPair(int layer, GdsPair pair);

    /// The layer's record, to read and to change.
    const Layer& layerTable(int layer) const { return entry(layer).record; }
    Layer& editLayer(int layer);
    lyrType getLayerType(int layer) const { return layerTable(layer).type; }
    int getLayerWidth(int layer) const { return layerTable(layer).width; }

    /// Gives `layer` the record and the stream pairs of `source`.
    void copyLayerTable(int layer, int source);

    /// Named colours. The first definition of a name stays.
    void insertColorTable(std::string_view name, Color color) { m_colors.emplace(name, color); }
    std::optional<Color> lookupColorTable(std::string_view name) const;
    /// The colour that a new layer of that name gets: the same on every run.
    Color getColour(std::string_view layerName) const;

    /// Named stipples. The first definition of a name stays.
    void addStipple(std::string_view name, Stipple stipple) { m_stipples.emplace(name, std::move(stipple)); }
    const Stipple* getStipple(std::string_view name) const;
    /// Names the layer's stipple and, when there is one of that name, fills the layer with it.
    void setStipple(int layer, std::string_view name);
    /// Gives the layer a pattern of 8, 16 or 32 pixels a side, which comes repeated over 32 rows of 4 bytes.
    /// The pattern also becomes a named stipple.
    void setFillPattern(int layer, std::span<const uint8_t, 128> tiled, std::string_view name, int width,
                        int height);

    /// Named line styles. The first definition of a name stays.
    void addLine(std::string_view name, LineStyle style) { m_lineStyles.emplace(name, style); }
    /// Gives the layer the width and the pen of that line style, when there is one.
    void setLine(int layer, std::string_view name);

    /// Named packets. The first definition of a name stays.
    void insertPacketTable(std::string_view name, const Packet& packet) { m_packets.emplace(name, packet); }
    const Packet* lookupPacketTable(std::string_view name) const;

    /// Rules between two layers, in database units: their least distance, in either order, and how far the
    /// first must enclose, or extend beyond, the second. The last value given stays.
    void set2LayerSpacing(int one, int other, int value) { m_spacings[std::minmax(one, other)] = value; }
    void setLayerEnc(int outer, int inner, int value) { m_enclosures[{outer, inner}] = value; }
    void setLayerExt(int outer, int inner, int value) { m_extensions[{outer, inner}] = value; }
    std::optional<int> get2LayerSpacing(int one, int other) const;
    std::optional<int> getLayerEnc(int outer, int inner) const;
    std::optional<int> getLayerExt(int outer, int inner) const;

    /// Which layers are connected, without repeats.
    void addConnLayer(const connectLayer& connection) { m_connections.insert(connection); }
    const std::set<connectLayer>& connLayers() const { return m_connections; }

    /// The manufacturing grid in user units; 0 when there is none.
    double mfgGrid() const { return m_mfgGrid; }
    void setMfgGrid(double grid) { m_mfgGrid = grid; }
    /// The same in database units.
    int mfgGridDbu() const;

private:
    friend class library;

    struct Entry {
        std::string name;
        std::string purpose;
        std::vector<GdsPair> pairs;
        Layer record;
    };

    using PairRules = std::map<std::pair<int, int>, int>;

    const Entry& entry(int layer) const;
    /// Every distance of the layers and of the rules between them.
    void changeUnits(unitChange& change);
    /// The number for a new layer of the pair that agrees with the other open libraries, or -1.
    int numberElsewhere(GdsPair pair) const;
    /// Whether a layer of this number has been made.
    bool isInUse(int layer) const;
    Entry* findEntry(int layer);
    void define(Entry& entry, int layer, std::string_view name, std::string_view purpose);

    library* m_lib;
    std::deque<Entry> m_layers;
    std::vector<Entry> m_systemLayers;
    /// What is read, and what is written to, in place of a layer that is not in use.
    Entry m_unused;
    Layer m_scratch;
    cppStringMap<std::vector<int>> m_layersByName;
    std::unordered_map<uint32_t, int> m_layersByPair;
    cppStringMap<Color> m_colors;
    cppStringMap<Stipple> m_stipples;
    cppStringMap<LineStyle> m_lineStyles;
    cppStringMap<Packet> m_packets;
    PairRules m_spacings;
    PairRules m_enclosures;
    PairRules m_extensions;
    std::set<connectLayer> m_connections;
    double m_mfgGrid = 0;
};

} // namespace cdb
