#pragma once

#include "libcdb/cdb.h"
#include "razuvod/razuvod.h"
#include "translators/common/api.h"

/// Reads a VURA file into the "layout" views of the libraries and cells that it names. Its coordinates are
/// database units, and its layer N is the stream pair N/0.
class LAYOUTIO_API io_VuraIn {
public:
    /// Reports what it cannot read, and at the end updates every open library.
    void read(const char* fileName);

private:
    /// False when the record cannot be read.
    bool readRecord(razuvod::Reader& file, razuvod::Tag tag);
    bool openLibrary(const std::optional<std::string>& name);
    bool openCell(const std::optional<std::string>& name);

    /// Calls `create` for a record that was read, if there is a view to take it.
    template <class Record>
    bool draw(const razuvod::Reader& file, const std::optional<Record>& record,
              void (io_VuraIn::*create)(const Record&));
    void createRectangle(const razuvod::Rectangle& box);
    void createPolygon(const razuvod::Figure& figure);
    void createPath(const razuvod::Figure& figure);
    void createCircle(const razuvod::Circle& circle);
    void createLabel(const razuvod::Text& text);
    void createInstance(const razuvod::Instance& placed);
    int layerOf(int16_t number) const;

    cdb::library* m_lib = nullptr;
    cdb::cellView* m_view = nullptr;
};
