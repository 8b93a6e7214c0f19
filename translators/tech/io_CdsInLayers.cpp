// Layers: their names, how they are drawn, their stream pairs and their functions.

#include "translators/tech/cdsReader.h"

namespace io::tech {
namespace {

/// Whether the other tool keeps a layer of that name for its own use.
bool isReservedLayer(std::string_view name)
{
    static const cppStringSet reserved{
        "Unrouted",   "Row",     "Group",      "Cannotoccupy", "hardFence", "softFence", "y0",     "y1",
        "y2",         "y3",      "y4",         "y5",           "y6",        "y7",        "y8",     "y9",
        "designFlow", "stretch", "edgeLayer",  "changedLayer", "unset",     "unknown",   "spike",  "hiz",
        "resist",     "drive",   "supply",     "wire",         "pin",       "text",      "device", "border",
        "snap",       "align",   "prBoundary", "instance",     "annotate",  "marker",    "select", "grid",
        "axis",       "hilite",  "background"};
    return reserved.contains(name);
}

/// The name in a row ( name number [abbreviation] ); nothing for any other row.
std::optional<std::string> numberedName(Item row, const char* what)
{
    if (!row.startsLike("(n"))
        return std::nullopt;
    const Items fields = row.fields();
    if (fields.count() >= 2)
        return fields[0].name();
    db::error("Line %d: Expecting %d tokens for %s, %d found\n", row.line(), 2, what, fields.count());
    return std::nullopt;
}

} // namespace

void CdsReader::parseLayerDefs(Item section)
{
    parseSections(*this, section,
                  {
                      {"techPurposes", &CdsReader::parseLayerPurposes},
                      {"techLayers", &CdsReader::parseLayerNums},
                      {"techDisplays", &CdsReader::parseDisplayName},
                      {"techLayerPurposePriorities", nullptr},
                      {"techLayerProperties", nullptr},
                      {"techDerivedLayers", nullptr},
                  });
}

void CdsReader::parseLayerPurposes(Item section)
{
    int count = 0;
    for (const Item row : section.rows()) {
        const auto name = numberedName(row, "layer purposes");
        if (!name)
            continue;
        if (m_purposeNames.insert(*name).second)
            ++count;
        else
            db::warn("Purpose %s already exists, ignored\n", name->c_str());
    }
    reportCount(count, "purpose names");
}

void CdsReader::parseLayerNums(Item section)
{
    int count = 0;
    for (const Item row : section.rows()) {
        const auto name = numberedName(row, "layer names");
        if (!name || isReservedLayer(*name))
            continue;
        if (m_layerNames.insert(*name).second)
            ++count;
        else
            db::warn("Layer %s already exists, ignored\n", name->c_str());
    }
    reportCount(count, "layer names");
}

void CdsReader::parseDisplayName(Item section)
{
    int count = 0;
    for (const Item row : section.rows()) {
        if (row.startsLike("(wwwwwwww)"))
            count += parseDisplayRow(row.fields(), row.line());
    }
    reportCount(count, "displays");
}

// ( layer purpose packet visible selectable changeable draggable valid )
bool CdsReader::parseDisplayRow(const Items& fields, int line)
{
    const LayerName name{fields[0].name(), fields[1].name()};
    if (isReservedLayer(name.name))
        return false;
    m_layerNames.insert(name.name);
    m_purposeNames.insert(name.purpose);
    const int layer = createLayer(name, line);
    if (layer < 0)
        return false;
    const packetDef* packet = m_display.findPacket(fields[2].text());
    if (!packet) {
        db::error("Line %d: Packet %s not found %s.\n", line, fields[2].name().c_str(),
                  inDisplayFile().c_str());
        return false;
    }

    m_display.setFill(*m_tech, layer, *packet, line);
    cdb::Layer& record = m_tech->editLayer(layer);
    record.color = m_display.colour(packet->fillColor, line);
    if (const lineStyleDef* style = m_display.findLineStyle(packet->lineStyle)) {
        record.lineWidth = style->width;
    } else {
        db::warnNoPrompt("Line %d: Setting linestyle %s to none.\n", line, packet->lineStyle.c_str());
        record.lineStyle = cdb::PenStyle::None;
    }
    record.lineStyle = penStyleOf(packet->lineStyle).value_or(record.lineStyle);
    record.visible = fields[3].text() == "t";
    record.selectable = fields[4].text() == "t";
    record.defined = fields[7].text() == "t";
    return true;
}

// ( ( layer purpose ) stream datatype translate )
void CdsReader::parseStreamLayers(Item section)
{
    int count = 0;
    for (const Item row : section.rows()) {
        const Items words = row.words();
        if (!row.startsLike("(("))
            continue;
        if (words.count() < 5)
            db::warn("Line %d: Expecting %d tokens for stream layer, %d found\n", row.line(), 5,
                     words.count());
        if (words[4].text() != "t")
            continue;
        const LayerName layer{words[0].name(), words[1].name()};
        if (const auto mapping = parseMapping(row.line(), layer, words[2].text(), words[3].text())) {
            applyMapping(*mapping, m_tech->getLayerNum(layer.name, layer.purpose));
            ++count;
        }
    }
    reportCount(count, "stream layers");
}

// ( layer "function" [mask] )
void CdsReader::parseLayerFuncs(Item section)
{
    int count = 0;
    for (const Item row : section.rows()) {
        const Items fields = row.fields();
        if (fields[0].isList())
            continue;
        if (fields.count() < 2) {
            db::warn("Line %d: Expecting %d tokens for layer function, %d found\n", row.line(), 2,
                     fields.count());
            continue;
        }
        if (const int layer = m_tech->getLayerNum(fields[0].name(), "drawing"); layer >= 0)
            m_tech->editLayer(layer).type =
                layerTypeOf(fields[1].name(), {"ndiff", "pdiff"}).value_or(lyrType::Other);
        else
            db::warn("Line %d: Invalid layer %s, ignored!\n", row.line(), fields[0].name().c_str());
        ++count;
    }
    reportCount(count, "layer functions");
}

std::vector<std::string_view> CdsReader::layerMapFields(std::string_view line) const
{
    auto fields = cppSplit(line.substr(0, line.find(';')));
    fields.erase(std::ranges::find_if(fields, [](std::string_view field) { return field.starts_with('#'); }),
                 fields.end());
    return fields;
}

int CdsReader::layerMapLayer(const StreamMapping& mapping)
{
    const LayerName& layer = mapping.layer;
    if (m_tech->getLayerNum(layer.name, layer.purpose) < 0) {
        db::warn("Line %d: Unknown layer %s purpose %s for stream layer %u datatype %u\n", mapping.line,
                 layer.name.c_str(), layer.purpose.c_str(), uint16_t(mapping.pair.layer),
                 uint16_t(mapping.pair.datatype));
    }
    return m_tech->createLayer(layer.name, layer.purpose);
}

} // namespace io::tech
