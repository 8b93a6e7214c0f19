/*
 * Turns a stream of tagged VURA records into shapes, labels and instances in the database. The
 * read loop takes one tag at a time, and the dispatcher fetches the matching record from the
 * reader and passes it on. Library and cell records set the current library and view, which the
 * drawing records after them use, so the order of records in the file decides where a shape lands.
 * A record that cannot be read is reported and the loop goes on, whereas a cppException ends the
 * loop.
 */
#include "translators/vura/io_VuraIn.h"

#include "translators/common/arrayCount.h"
#include "translators/common/binding.h"
#include "translators/common/exceptions.h"

#include <cinttypes>

using namespace cdb;
using razuvod::Tag;

namespace {

/// An odd last value is dropped.
std::vector<Point> pointsOf(const razuvod::Figure& figure)
{
    // The values alternate x and y, so five values 1, 2, 3, 4, 5 give the points (1, 2) and (3,
    // 4).
    std::vector<Point> points(figure.values.size() / 2);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {figure.values[2 * i], figure.values[2 * i + 1]};
    return points;
}

// Codes count from 1, so 3 picks orients[2], which is R180. A code outside 1 to 8, such as 0,
// gives R0.
orient_t orientOf(int code)
{
    static constexpr orient_t orients[] = {R0, R90, R180, R270, MY, MXR90, MX, MYR90};
    return code >= 1 && code <= 8 ? orients[code - 1] : R0;
}

void updateOpenLibraries()
{
    std::vector<library*> libs;
    for (library* lib : *db::m_libs)
        libs.push_back(lib);
    io::Binder binder;
    binder.searchesOtherLibraries = false;
    binder.bind(libs);
}

} // namespace

void io_VuraIn::read(const char* fileName)
{
    cppCheckPointer(fileName, "fileName");
    try {
        razuvod::Reader file(fileName);
        for (Tag tag = file.vuraRead(); tag != Tag::End; tag = file.vuraRead()) {
            if (!readRecord(file, tag))
                db::error("%s line %" PRId64 ": the record with tag %d cannot be read\n", fileName,
                          file.line(), int(tag));
        }
    } catch (const cppException&) {
        io::reportException();
    }
    // Stands after the try block so that the libraries are also updated when a cppException cut
    // the reading short.
    updateOpenLibraries();
}

bool io_VuraIn::readRecord(razuvod::Reader& file, Tag tag)
{
    switch (tag) {
    case Tag::Library:
        return openLibrary(file.vuraReadLibName());
    case Tag::Cell:
        return openCell(file.vuraReadCellName());
    case Tag::Rectangle:
        return draw(file, file.vuraReadRectangle(), &io_VuraIn::createRectangle);
    case Tag::Polygon:
        return draw(file, file.vuraReadPoly(), &io_VuraIn::createPolygon);
    case Tag::Path:
        return draw(file, file.vuraReadClf(), &io_VuraIn::createPath);
    case Tag::Circle:
        return draw(file, file.vuraReadCircle(), &io_VuraIn::createCircle);
    case Tag::Text:
        return draw(file, file.vuraReadSignalName(), &io_VuraIn::createLabel);
    case Tag::Instance:
        return draw(file, file.vuraReadInstance(), &io_VuraIn::createInstance);
    case Tag::SignalName:
        // The name is read and dropped; only whether it could be read counts.
        return file.vuraReadSignalName().has_value();
    case Tag::TextName:
        return file.vuraReadTextName().has_value();
    case Tag::AttrName:
        return file.vuraReadAttrName().has_value();
    case Tag::Name:
        return file.vuraReadName().has_value();
    default:
        db::msgNoPrompt("not handling %d tag returned by vuraAPI!\n", int(tag));
        // True keeps the caller from reporting the same tag a second time as unreadable.
        return true;
    }
}

bool io_VuraIn::openLibrary(const std::optional<std::string>& name)
{
    if (name)
        m_lib = db::createLib(*name);
    return name.has_value();
}

bool io_VuraIn::openCell(const std::optional<std::string>& name)
{
    // A cell that comes before any library record goes into a library called "default".
    if (!m_lib && name)
        m_lib = db::createLib("default");
    // Without a name the view becomes null, so the shapes that follow are skipped instead of
    // landing in the previous cell.
    m_view = name ? m_lib->dbOpenCellView(*name, "layout", 'w') : nullptr;
    return m_view != nullptr;
}

template <class Record>
bool io_VuraIn::draw(const razuvod::Reader& file, const std::optional<Record>& record,
                     void (io_VuraIn::*create)(const Record&))
{
    if (record && m_view)
        (this->*create)(*record);
    else if (record)
        db::error("VURA line %" PRId64 ": there is no cell for this record; it is skipped\n", file.line());
    // A record skipped for want of a cell still counts as read, since its own message has already
    // been given.
    return record.has_value();
}

// Needs a current view, which draw() checks before it calls any create method. The exception
// thrown here is not caught per record: it ends the reading of the whole file.
int io_VuraIn::layerOf(int16_t number) const
{
    const int layer = m_view->lib()->tech()->getLayerNum({number, 0}, true);
    if (layer < 0)
        cppThrow(cppFormat("No layer number is left for VURA layer %d\n", number));
    return layer;
}

void io_VuraIn::createRectangle(const razuvod::Rectangle& box)
{
    m_view->dbCreateRect({box.x1, box.y1, box.x2, box.y2}, layerOf(box.layer));
}

void io_VuraIn::createPolygon(const razuvod::Figure& figure)
{
    m_view->dbCreatePolygon(pointsOf(figure), layerOf(figure.layer));
}

void io_VuraIn::createPath(const razuvod::Figure& figure)
{
    m_view->dbCreatePath(pointsOf(figure), layerOf(figure.layer), {figure.width});
}

void io_VuraIn::createCircle(const razuvod::Circle& circle)
{
    m_view->dbCreateCircle({circle.x, circle.y}, circle.radius, layerOf(circle.layer));
}

void io_VuraIn::createLabel(const razuvod::Text& text)
{
    // Dividing by 10.0 keeps the fraction: a height of 25 becomes 2.5.
    m_view->dbCreateLabel({text.x, text.y}, text.name, R0, text.height / 10.0, db_TextAlign::Centre,
                          layerOf(text.layer));
}

void io_VuraIn::createInstance(const razuvod::Instance& placed)
{
    const MasterName master = {m_lib->libName(), placed.master, "layout"};
    const Point origin(placed.x, placed.y);
    const orient_t orient = orientOf(placed.orientation);
    // A single instance is placed only if both counts are at most 1; counts of 4 and 1 still make
    // an array.
    if (placed.firstCount <= 1 && placed.secondCount <= 1) {
        m_view->dbCreateInst(master, origin, orient);
        return;
    }
    // The grid takes the second count and spacing ahead of the first, so firstCount 3 and
    // secondCount 2 are passed as 2, 3. Counts and spacings must be swapped together.
    const Grid grid = {io::arrayCount(placed.secondCount, placed.master),
                       io::arrayCount(placed.firstCount, placed.master), placed.secondSpacing,
                       placed.firstSpacing};
    m_view->dbCreateArray(master, origin, orient, 1.0, grid);
}
