#pragma once

#include "translators/lefdef/io_DefIn.h"

/// Makes a via of the library from one record of VIAS.
class io_DefInVia {
public:
    io_DefInVia(io_DefIn& reader, const LefDefParser::defiVia& record)
        : m_reader(reader), m_record(record), m_via(record.name)
    {}

    void parse();

private:
    /// Returns how many of the rectangles lie on routing layers.
    int parseLayers();
    void parseViaRule(const LefDefParser::defiVia::Rule& rule);
    /// The corners are in DEF units.
    void addRect(int layer, int64_t left, int64_t bottom, int64_t right, int64_t top);

    io_DefIn& m_reader;
    const LefDefParser::defiVia& m_record;
    cdb::via m_via;
};
