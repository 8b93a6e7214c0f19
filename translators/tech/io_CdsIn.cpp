#include "translators/tech/io_CdsIn.h"

#include "translators/tech/cdsReader.h"

io_CdsIn::io_CdsIn() : m_reader(std::make_unique<io::tech::CdsReader>()) {}

io_CdsIn::~io_CdsIn() = default;

void io_CdsIn::read(QString libName, QString displayFile, QString techFile, unsigned int dbuPerUU,
                    bool readLayerMap, QString layerMapFile)
{
    m_reader->read(libName, displayFile, techFile, dbuPerUU, readLayerMap, layerMapFile);
}

namespace io::tech {
namespace {

/// Whether the field after a value shows that value to be only the first operand of an expression.
bool isOperator(Item field)
{
    const std::string_view text = field.text();
    return text == "-" || text == "+" || text.starts_with('*') || text.starts_with('/');
}

} // namespace

CdsReader::CdsReader()
    : TechReader({.open = '(', .close = ')', .comment = ';', .lineComment = '#', .isProgram = true}),
      m_purposeNames{"subnode",  "extract",  "fatal",    "critical", "soCritical", "soError",  "ackWarn",
                     "info",     "track",    "blockage", "grid",     "fillOPC",    "warning",  "tool1",
                     "tool0",    "label",    "flight",   "error",    "annotate",   "drawing1", "drawing2",
                     "drawing3", "drawing4", "drawing5", "drawing6", "drawing7",   "drawing8", "drawing9",
                     "boundary", "pin",      "drawing",  "net",      "cell",       "all"}
{}

bool CdsReader::parseTech(Item file)
{
    return 0 < parseSections(*this, file,
                             {
                                 {"controls", &CdsReader::parseControls},
                                 {"layerDefinitions", &CdsReader::parseLayerDefs},
                                 {"streamLayers", &CdsReader::parseStreamLayers},
                                 {"functions", &CdsReader::parseLayerFuncs},
                                 {"layerFunctions", &CdsReader::parseLayerFuncs},
                                 {"constraintGroups", &CdsReader::parseConstraints},
                                 {"spacings", &CdsReader::parseSpacingRules},
                                 {"spacingRules", &CdsReader::parseSpacingRules},
                                 {"orderedSpacings", &CdsReader::parseOrderedSpacingRules},
                                 {"orderedSpacingRules", &CdsReader::parseOrderedSpacingRules},
                                 {"viaDefs", &CdsReader::parseViaDefs},
                                 {"mfgGridResolution", &CdsReader::parseMfgGrid},
                                 {"multipartPathTemplates", &CdsReader::parseMPPs},
                                 {"lxMPPTemplates", &CdsReader::parseMPPs},
                             });
}

void CdsReader::parseControls(Item section)
{
    parseSections(*this, section,
                  {
                      {"techParams", &CdsReader::parseTechParams},
                      {"mfgGridResolution", &CdsReader::parseMfgGrid},
                  });
}

// ( name value )
void CdsReader::parseTechParams(Item section)
{
    const auto warnOfShortRow = [](int line, int found) {
        db::warn("Line %d: Expecting %d tokens for techParams, %d found\n", line, 2, found);
    };
    int count = 0;
    for (const Item row : section.rows()) {
        const Items words = row.words();
        if (words.count() < 2)
            warnOfShortRow(row.line(), words.count());
        const auto value = words[1].number();
        if (!value || isOperator(words[2]))
            continue;
        if (!m_techParams.emplace(words[0].name(), *value).second)
            throwDuplicate(words[0]);
        ++count;
    }
    // A line that holds only the closing parenthesis counts as a row.
    if (section.isClosedList() && section.tokens().back().startsLine)
        warnOfShortRow(section.lastLine(), 0);
    reportCount(count, "techParams");
}

// ( grid )
void CdsReader::parseMfgGrid(Item section)
{
    int count = 0;
    for (const Item row : section.rows()) {
        if (const auto grid = row.words()[0].number()) {
            m_tech->setMfgGrid(*grid);
            ++count;
        }
    }
    reportCount(count, "manufacturing grid");
}

std::optional<double> CdsReader::getTechParam(const std::string& name) const
{
    if (const auto found = m_techParams.find(name); found != m_techParams.end())
        return found->second;
    db::error("No value for techParam %s\n", name.c_str());
    return std::nullopt;
}

std::optional<double> CdsReader::valueAt(const Items& fields, size_t index) const
{
    const Item field = fields[index];
    const auto value = field.isParameter() ? getTechParam(field.name()) : field.number();
    return isOperator(fields[index + 1]) ? std::nullopt : value;
}

LayerName CdsReader::layerNameOf(Item field)
{
    const Items words = field.words();
    return {words[0].name(), words.count() > 1 ? words[1].name() : "drawing"};
}

} // namespace io::tech
