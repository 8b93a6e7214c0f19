#pragma once

#include "translators/common/technology.h"
#include "translators/tech/techText.h"

namespace io::tech {

/// A square of 4, 8, 16 or 32 pixels a side.
struct stipplePattern {
    size_t size = 0;
    PixelRows rows;
};

/// A layer takes its dashes from the name of its line style, so the width is all that is kept.
struct lineStyleDef {
    int width = 0;
};

struct packetDef : cdb::Packet {
    std::string fillStyle;
};

/// What a display file defines, and how that is given to a layer. Names are looked up when they are used.
class DisplayTables {
public:
    /// Reports the `count`th row of a stipple that has room for `size`.
    using SurplusRowReporter = void (*)(int line, int count, int size);

    /// Takes a name, then red, green and blue, from `words[first]` on. Throws when the name is taken.
    void addColour(const Items& words, size_t first);

    // These warn of a name that is taken, keep its first definition, and tell whether they stored anything.

    /// The pixels are the words of `row` after `name`. Throws when they are more than 32 wide.
    bool addStipple(Item row, Item name, SurplusRowReporter reportSurplus);
    bool addLineStyle(Item name, Item width);
    bool addPacket(Item name, const packetDef& packet);

    /// Adds "defaultPacket", unless the file has defined it.
    void addDefaultPacket();

    const packetDef* findPacket(std::string_view name) const;
    const lineStyleDef* findLineStyle(std::string_view name) const;

    // These report, for the row at `line`, a name that is not defined.

    /// White when the colour is not defined.
    cdb::Color colour(const std::string& name, int line) const;
    /// Gives the layer the pattern and the name of a stipple.
    void setStipple(cdb::techFile& tech, int layer, const std::string& name, int line) const;
    /// Gives the layer the fill type of a packet, and its stipple if that is drawn.
    void setFill(cdb::techFile& tech, int layer, const packetDef& packet, int line) const;

private:
    cppStringMap<cdb::Color> m_colours;
    cppStringMap<stipplePattern> m_stipples;
    cppStringMap<lineStyleDef> m_lineStyles;
    cppStringMap<packetDef> m_packets;
};

/// Ends the read at a second definition of a name that may have only one.
[[noreturn]] void throwDuplicate(Item name);

} // namespace io::tech
