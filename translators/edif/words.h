// What the reader and the writer must spell alike.
#pragma once

#include "libcdb/net.h"

#include <optional>
#include <string>
#include <string_view>

namespace io::edif {

/// The codes for EDIF's words, in any case. Other words give `LeftTop`, `R0` and `Inout`.
db_TextAlign getJustification(std::string_view word);
orient_t getOrientation(std::string_view word);
db_PinDirection getDirection(std::string_view word);

/// EDIF's words for the codes.
std::string_view wordFor(db_TextAlign align);
std::string_view wordFor(orient_t orient);
std::string_view wordFor(db_PinDirection direction);

/// The number of bits in the range that a name ends with, as D[3:0], D<3:0> and D(3:0) do; 0 without one.
int rangeWidth(std::string_view name);

/// The name of a member of an array of `size` members. EDIF counts from the left, the most significant bit:
/// member 0 of D[3:0] is D[3], and where the name has no range, member 0 of A of 4 is A[3]. Where the size is
/// not known, 0, member 2 of A is A[2].
std::string memberName(std::string_view array, int member, int size);

/// The member of `array`, of `size` members, that has the name `bit`, if any.
std::optional<int> memberIndex(std::string_view array, int size, std::string_view bit);

/// The text layer of a display that overrides the group "device", "instance" or "pin"; none for another
/// group.
std::optional<int> textLayerOf(std::string_view group);
/// The group that a display overrides to put its text on `layer`; empty for a layer that no override reaches.
std::string_view overrideFor(int layer);

/// The properties that mark an instance as the picture of a pin.
inline constexpr std::string_view useProperty = "use";
inline constexpr std::string_view pinUse = "pin";
inline constexpr std::string_view pinNameProperty = "pinName";

/// The texts of the labels in whose place an editor shows the names of a cell and of an instance.
inline constexpr std::string_view cellNameLabel = "[@cellName]";
inline constexpr std::string_view instNameLabel = "[@instName]";

/// The name of the designs that we write. Their colours run from 0 to 255.
inline constexpr std::string_view ownDesignName = "DURVI_EDIF";

/// The user-unit codes of libraries and cell views.
inline constexpr int micronUnits = 0;
inline constexpr int inchUnits = 1;

} // namespace io::edif
