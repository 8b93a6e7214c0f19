/*
 * Turns the names that steps receive into a library, cell view or layer of the database. The
 * look-ups go through `library`, which makes "work" on first use, and they throw on failure, so
 * callers get a usable reference or number and need no test of their own.
 */
#include "host/context.h"

#include "libcpp/cpp_exception.h"

namespace host {

cdb::library& Context::library()
{
    if (!m_library)
        m_library = db::createLib("work");
    return *m_library;
}

cdb::cellView& Context::cellView(const std::string& cellName, const std::string& viewName)
{
    if (cellName.empty())
        return topCellView(viewName);
    cdb::cellView* found = library().dbFindCellViewByName(cellName, viewName);
    if (!found)
        cppThrow(cppFormat("Library %s has no cell %s with view %s\n", library().libName(), cellName.c_str(),
                           viewName.c_str()));
    return *found;
}

cdb::cellView& Context::topCellView(const std::string& viewName)
{
    std::vector<cdb::cellView*> views = library().cellViews();
    // Filtering comes first, so only placements inside views of this name count; a cell placed
    // solely from another view remains a top cell.
    std::erase_if(views, [&](const cdb::cellView* view) { return view->viewName() != viewName; });

    cppStringSet placed;
    for (const cdb::cellView* view : views) {
        for (const cdb::inst* instance : view->insts())
            placed.insert(instance->cellName());
    }
    std::erase_if(views, [&](const cdb::cellView* view) { return placed.contains(view->cellName()); });
    // If A places B and nothing places C, then A and C remain, and the choice is left to the user.
    if (views.size() != 1) {
        cppThrow(cppFormat("Library %s has %zu top cells with view %s; name a cell with --cell\n",
                           library().libName(), views.size(), viewName.c_str()));
    }
    return *views.front();
}

int Context::layer(const std::string& text, bool create)
{
    cdb::techFile& tech = *library().tech();
    int layer = -1;
    if (const auto pair = parseGdsPair(text)) {
        layer = tech.getLayerNum(*pair, create);
    } else {
        // The last colon divides, so "a:b:pin" is the name "a:b" with the purpose "pin".
        const size_t colon = text.rfind(':');
        const std::string name = text.substr(0, colon);
        const std::string purpose = colon == std::string::npos ? "drawing" : text.substr(colon + 1);
        layer = create ? tech.createLayer(name, purpose) : tech.getLayerNum(name, purpose);
    }
    if (layer < 0)
        cppThrow(cppFormat("Library %s has no layer %s\n", library().libName(), text.c_str()));
    return layer;
}

std::optional<cdb::GdsPair> parseGdsPair(std::string_view text)
{
    // Takes the number off the front: "68/20" leaves "/20", from which the datatype is read.
    const auto layer = cppTakeNumber<uint16_t>(text);
    const auto datatype = text.starts_with('/') ? cppToNumber<uint16_t>(text.substr(1)) : std::nullopt;
    if (!layer || !datatype)
        return std::nullopt;
    // The pair stores signed 16-bit numbers, so 65535 becomes -1 with the same bits.
    return cdb::GdsPair{static_cast<int16_t>(*layer), static_cast<int16_t>(*datatype)};
}

} // namespace host
