#include "translators/tech/io_LakerIn.h"

#include "translators/tech/techReader.h"

namespace io::tech {

/// The work of `io_LakerIn`. A section is a block in braces, with one entry a line.
class LakerReader : public TechReader {
public:
    LakerReader()
        : TechReader({.open = '{', .close = '}', .comment = '#', .lineComment = 0, .isProgram = false})
    {}

private:
    void parseDisplay(Item file) override;
    void parseColours(Item section);
    void parseStipples(Item section);
    void parseLines(Item section);
    void parseGroups(Item section);

    bool parseTech(Item file) override;
    void parseTechnology(Item section);
    void parseLayerTable(Item section);
    bool parseLayer(const Items& words, int line);
    bool applyGroup(int layer, const std::string& name, int line);
    void setLineWidth(int layer, const std::string& lineStyle, int line);
    void parseStreamLayers(Item section);
    void parseConnections(Item section);
    bool parseConnection(const Items& words, int line);

    std::vector<std::string_view> layerMapFields(std::string_view line) const override
    {
        return cppSplit(line.substr(0, line.find('#')));
    }
    int layerMapLayer(const StreamMapping& mapping) override
    {
        return m_tech->createLayer(mapping.layer.name, mapping.layer.purpose);
    }
};

namespace {

/// Whether the line has that many words; reports it when not.
bool hasWords(Item line, int expected, const char* what)
{
    const int found = line.words().count();
    if (found != expected)
        db::error("Line %d: Expecting %d tokens for %s, %d found\n", line.line(), expected, what, found);
    return found == expected;
}

/// The lines of a section that begin with "def {", in any case.
std::vector<Item> definitions(Item section)
{
    std::vector<Item> lines = section.inside().lines();
    std::erase_if(lines,
                  [](Item line) { return !line.startsLike("w(") || !cppIsEqualNoCase(line.text(), "def"); });
    return lines;
}

/// Whether the first word is "def" itself; reports it when not.
bool isDefinition(const Items& words, const char* what)
{
    if (words[0].text() != "def")
        db::error("Line %d: Expecting %s definition\n", words[0].line(), what);
    return words[0].text() == "def";
}

void reportSurplusRow(int line, int count, int size)
{
    db::warn("Line %d: Stipple pattern Y bits (%d) is greater than X bits (%d)\n", line, count, size);
}

} // namespace

void LakerReader::parseDisplay(Item file)
{
    parseSections(*this, file,
                  {
                      {"tfDisplayColor", &LakerReader::parseColours, Match::AnyCase},
                      {"tfDisplayStipple", &LakerReader::parseStipples, Match::AnyCase},
                      {"tfDisplayLineStyle", &LakerReader::parseLines, Match::AnyCase},
                      {"tfDisplayGroup", &LakerReader::parseGroups, Match::AnyCase},
                  });
}

// { name red green blue [blink] }
void LakerReader::parseColours(Item section)
{
    int count = 0;
    for (const Item line : section.inside().lines()) {
        const int length = line.startsLike("(wdddw)") ? 5 : line.startsLike("(wddd)") ? 4 : 0;
        if (length > 0 && hasWords(line, length, "tfDisplayColor")) {
            m_display.addColour(line.words(), 0);
            ++count;
        }
    }
    reportCount(count, "colors");
}

// { name { pixels, a row a line } }
void LakerReader::parseStipples(Item section)
{
    int count = 0;
    for (const Item row : section.rows()) {
        if (row.startsLike("(w("))
            count += m_display.addStipple(row, row.fields()[0], reportSurplusRow);
    }
    reportCount(count, "stipples");
}

// { name width { dashes } }
void LakerReader::parseLines(Item section)
{
    int count = 0;
    for (const Item line : section.inside().lines()) {
        if (const Items words = line.words(); line.startsLike("(n") && words.count() > 2)
            count += m_display.addLineStyle(words[0], words[1]);
    }
    reportCount(count, "linestyles");
}

// { name fillColour stipple outlineColour lineStyle }
void LakerReader::parseGroups(Item section)
{
    int count = 0;
    for (const Item line : section.inside().lines()) {
        if (!line.startsLike("(wwwww)") || !hasWords(line, 5, "tfDisplayGroup"))
            continue;
        const Items words = line.words();
        const cdb::Packet names{.stipple = words[2].name(),
                                .lineStyle = words[4].name(),
                                .fillColor = words[1].name(),
                                .outlineColor = words[3].name()};
        count += m_display.addPacket(words[0], {names, "stipple"});
    }
    reportCount(count, "groups");
}

bool LakerReader::parseTech(Item file)
{
    return 0 < parseSections(*this, file,
                             {
                                 {"tfLayoutSystemUnit", &LakerReader::parseTechnology, Match::Exact},
                                 {"tfLayoutLayerTable", &LakerReader::parseLayerTable, Match::AnyCase},
                                 {"tfStreamIoTable", &LakerReader::parseStreamLayers, Match::AnyCase},
                                 {"spacingRules", nullptr, Match::AnyCase},
                                 {"tfLayoutConnection", &LakerReader::parseConnections, Match::AnyCase},
                             });
}

// dbScale userUnitsPerDatabaseUnit
void LakerReader::parseTechnology(Item section)
{
    for (const Item line : section.inside().lines()) {
        if (line.text() != "dbScale")
            continue;
        // The scale is the size of a database unit in user units; it must give a whole number of them.
        const double scale = line.words()[1].number().value_or(0);
        if (scale > 0 && dbFits(1 / scale) && dbTruncate(1 / scale) >= 1)
            m_tech->lib()->setDbuPerUU(dbTruncate(1 / scale));
        else
            db::error("Line %d: Invalid dbScale %s\n", line.line(),
                      std::string(line.words()[1].text()).c_str());
    }
}

void LakerReader::parseLayerTable(Item section)
{
    int count = 0;
    for (const Item line : definitions(section))
        count += parseLayer(line.words(), line.line());
    reportCount(count, "layers");
}

// def { layer purpose number group visible selectable other }
// def { layer purpose number fillColour stipple outlineColour lineStyle visible selectable other }
bool LakerReader::parseLayer(const Items& words, int line)
{
    const int length = words.count();
    const bool hasGroup = length == 8;
    if (!hasGroup && length != 11) {
        db::error("Line %d: Expecting %d tokens for display name, %d found\n", line, length, length);
        return false;
    }
    if (!isDefinition(words, "layer table"))
        return false;
    const int layer = createLayer({words[1].name(), words[2].name()}, line);
    if (layer < 0 || (hasGroup && !applyGroup(layer, words[4].name(), line)))
        return false;

    cdb::Layer& record = m_tech->editLayer(layer);
    if (!hasGroup) {
        record.color = m_display.colour(words[4].name(), line);
        m_display.setStipple(*m_tech, layer, words[5].name(), line);
        setLineWidth(layer, words[7].name(), line);
    }
    record.visible = words[length - 3].text() == "yes";
    record.selectable = words[length - 2].text() == "yes";
    return true;
}

bool LakerReader::applyGroup(int layer, const std::string& name, int line)
{
    const packetDef* group = m_display.findPacket(name);
    if (!group) {
        db::warn("Line %d: Group %s not found %s.\n", line, name.c_str(), inDisplayFile().c_str());
        return false;
    }
    m_display.setFill(*m_tech, layer, *group, line);
    cdb::Layer& record = m_tech->editLayer(layer);
    record.color = m_display.colour(group->fillColor, line);
    setLineWidth(layer, group->lineStyle, line);
    record.lineStyle = penStyleOf(group->lineStyle).value_or(record.lineStyle);
    return true;
}

void LakerReader::setLineWidth(int layer, const std::string& lineStyle, int line)
{
    if (const lineStyleDef* style = m_display.findLineStyle(lineStyle))
        m_tech->editLayer(layer).lineWidth = style->width;
    else
        db::error("Line %d: Did not find linestyle %s.\n", line, lineStyle.c_str());
}

// def { layer purpose stream datatype [translate] }
void LakerReader::parseStreamLayers(Item section)
{
    int count = 0;
    for (const Item line : definitions(section)) {
        const Items words = line.words();
        if (!hasWords(line, std::max(words.count(), 5), "tfSreamIoTable") ||
            !isDefinition(words, "stream table"))
            continue;
        const LayerName layer{words[1].name(), words[2].name()};
        if (const auto mapping = parseMapping(line.line(), layer, words[3].text(), words[4].text())) {
            applyMapping(*mapping, layerMapLayer(*mapping));
            ++count;
        }
    }
    reportCount(count, "stream layers");
}

void LakerReader::parseConnections(Item section)
{
    int count = 0;
    for (const Item line : section.inside().lines()) {
        const Items words = line.words();
        const bool hasBraces = line.tokens().size() > 4;
        if (words.count() == 4 && hasBraces && isDefinition(words, "tfLayoutConnection"))
            count += parseConnection(words, line.line());
    }
    reportCount(count, "layout connections");
}

// def { layer via layer }
bool LakerReader::parseConnection(const Items& words, int line)
{
    int layers[3] = {};
    for (size_t i = 0; i < std::size(layers); ++i) {
        layers[i] = findLayer({words[i + 1].name()}, line);
        if (layers[i] < 0)
            return false;
    }
    m_tech->addConnLayer({.first = layers[0], .second = layers[2], .via = layers[1]});
    return true;
}

} // namespace io::tech

io_LakerIn::io_LakerIn() : m_reader(std::make_unique<io::tech::LakerReader>()) {}

io_LakerIn::~io_LakerIn() = default;

void io_LakerIn::read(QString libName, QString displayFile, QString techFile, unsigned int dbuPerUU,
                      bool readLayerMap, QString layerMapFile)
{
    m_reader->read(libName, displayFile, techFile, dbuPerUU, readLayerMap, layerMapFile);
}
