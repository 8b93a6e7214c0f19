// Via definitions:
//
//     ( name layer1 layer2 ( cutLayer width height [resistance] )
//       ( rows columns ( spacing ) )
//       ( enclosure1 ) ( enclosure2 ) ( offset1 ) ( offset2 ) ( origin )
//       [ implant1 ( enclosure ) [ implant2 ( enclosure ) [well] ] ] )

#include "translators/tech/cdsReader.h"

namespace io::tech {

void CdsReader::parseViaDefs(Item section)
{
    parseSections(*this, section, {{"standardViaDefs", &CdsReader::parseStdViaDefs}});
}

void CdsReader::parseStdViaDefs(Item section)
{
    constexpr int leastTokens = 6;
    int count = 0;
    for (const Item row : section.fields()) {
        if (!row.startsLike("(n"))
            continue;
        if (const int found = int(row.tokens().size()); found < leastTokens) {
            db::error("Line %d: Expecting %d tokens for std via defs, %d found\n", row.line(), leastTokens,
                      found);
            continue;
        }
        ++count;
        if (row.isClosedList())
            parseStdViaDef(row.fields(), row.line());
        else
            db::error("Line %d: Expecting implant1 definition\n", row.lastLine());
    }
    reportCount(count, "std via defs");
}

void CdsReader::parseStdViaDef(const Items& fields, int line)
{
    const std::string name = fields[0].name();
    if (m_tech->lib()->getViaByName(name))
        return;

    bool isUsable = true;
    const auto pairAt = [&](const Items& values, size_t index) {
        const auto x = valueAt(values, index);
        const auto y = valueAt(values, index + 1);
        isUsable = isUsable && x && y;
        return UserPair{x.value_or(0), y.value_or(0)};
    };
    // A list that is left out reads as zeros.
    size_t next = 4;
    const auto takeList = [&] { return fields[next].isList() ? fields[next++] : Item(); };
    const auto takePair = [&] { return fields[next].isList() ? pairAt(takeList().fields(), 0) : UserPair(); };

    const Items cut = fields[3].fields();
    const Items array = takeList().fields();
    StandardVia via;
    via.cutSize = pairAt(cut, 1);
    via.covers.resize(2);
    for (StandardVia::Cover& metal : via.covers)
        metal.enclosure = takePair();
    for (StandardVia::Cover& metal : via.covers)
        metal.offset = takePair();
    takeList(); // The origin: the one cut is always centred.

    std::vector<Item> coverLayers{fields[1], fields[2]};
    for (size_t implant = 0; implant < 2 && !fields[next + implant].isMissing(); ++implant) {
        coverLayers.push_back(fields[next++]);
        via.covers.emplace_back().enclosure = takePair();
    }
    if (!isUsable)
        return db::warn("Line %d: Via %s has no usable size, ignored!\n", line, name.c_str());

    db::info("Creating via %s\n", name.c_str());
    via.cutLayer = findLayer(layerNameOf(cut[0]), line);
    for (size_t i = 0; i < coverLayers.size(); ++i) {
        if (coverLayers[i].text() != "nil")
            via.covers[i].layer = findLayer(layerNameOf(coverLayers[i]), line);
    }
    const int rows = dbTruncate(valueAt(array, 0).value_or(0));
    const int columns = dbTruncate(valueAt(array, 1).value_or(0));
    if (rows != 1 || columns != 1)
        db::warn("Via %s definition with %d rows and %d cols, will use 1\n", name.c_str(), rows, columns);
    addStandardVia(*m_tech, name, via);
}

} // namespace io::tech
