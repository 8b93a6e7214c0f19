#pragma once

#include "libcdb/library.h"
#include "liblefdef/input.h"
#include "translators/common/api.h"

/// What the LEF and the DEF reader share: the target library, and the frame of a read.
class LAYOUTIO_API io_LefDefBase {
public:
    virtual ~io_LefDefBase() = default;
    io_LefDefBase(const io_LefDefBase&) = delete;
    io_LefDefBase& operator=(const io_LefDefBase&) = delete;

    cdb::library& library() const { return m_library; }
    cdb::techFile& tech() const { return *m_library.tech(); }

    /// The number of a layer-purpose pair, which is made when it is missing. Throws when the table is full.
    int layerOf(std::string_view name, std::string_view purpose) const;
    /// `box` under `placement`. Throws when a corner lands beyond the coordinate range, where the database
    /// would cut the box short.
    static cdb::Rect placed(const cdb::Rect& box, const cdb::transform& placement);

protected:
    /// Throws when an argument is null.
    io_LefDefBase(const char* fileName, cdb::library* library);

    /// Opens the file and runs `parser` over it; `format` is "LEF" or "DEF". Whatever goes wrong is reported.
    /// False when the file cannot be opened.
    bool read(const char* format, bool gzip, const std::function<int(const LefDefParser::Input&)>& parser);

    /// Rounds to a coordinate; throws when there is none that large.
    static int coordinate(double value) { return dbFits(value) ? dbRound(value) : outOfRange(value); }

private:
    [[noreturn]] static int outOfRange(double value);

    cdb::library& m_library;
    std::string m_fileName;
};
