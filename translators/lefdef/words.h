// The words of LEF and DEF that stand for the database's codes. A word that is unknown gives nothing.
#pragma once

#include "libcdb/inst.h"
#include "libcdb/net.h"
#include "liblefdef/defParser.h"

namespace io {

std::optional<db_PinDirection> directionNamed(std::string_view word);
std::optional<cdb::PinShape> pinShapeNamed(std::string_view word);

/// TIEHI and TIELO count only `withTies`.
std::optional<cdb::SignalUse> useNamed(std::string_view word, bool withTies = false);

std::optional<cdb::ShapeType> shapeTypeNamed(std::string_view word);
std::optional<cdb::PlacementSource> sourceNamed(std::string_view word);

orient_t orientOf(LefDefParser::defiOrient orient);
const char* getDEFOrient(orient_t orient);

} // namespace io
