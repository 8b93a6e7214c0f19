// Design rules. A rule of an unknown kind, on an unknown layer or without a plain value is passed over.

#include "translators/tech/cdsReader.h"

namespace io::tech {
namespace {

/// Whether the row names a rule and has at least `expected` tokens, its parentheses included.
bool isRuleRow(Item row, int expected)
{
    if (!row.startsLike("(n"))
        return false;
    const int found = int(row.tokens().size());
    if (found < expected)
        db::error("Line %d: Expecting %d tokens for spacing rules, %d found\n", row.line(), expected, found);
    return found >= expected;
}

std::optional<LayerRule> layerRuleNamed(std::string_view name)
{
    if (name == "minWidth")
        return LayerRule::Width;
    if (name == "minSpacing")
        return LayerRule::Spacing;
    return name == "minArea" ? std::optional(LayerRule::Area) : std::nullopt;
}

} // namespace

void CdsReader::parseConstraints(Item section)
{
    parseSections(*this, section,
                  {
                      {"spacings", &CdsReader::parseSpacingRules},
                      {"spacingRules", &CdsReader::parseSpacingRules},
                      {"orderedSpacings", &CdsReader::parseOrderedSpacingRules},
                      {"orderedSpacingRules", &CdsReader::parseOrderedSpacingRules},
                      {"spacingTables", &CdsReader::refuseSpacingTables},
                  });
}

void CdsReader::refuseSpacingTables(Item /*section*/)
{
    db::error("spacingTables not yet supported, ignored!\n");
}

int CdsReader::ruleLayer(Item field) const
{
    const LayerName layer = layerNameOf(field);
    return m_tech->getLayerNum(layer.name, layer.purpose);
}

void CdsReader::parseSpacingRules(Item section)
{
    int count = 0;
    for (const Item row : section.rows())
        count += isRuleRow(row, 5) && parseSpacingRule(row.fields());
    reportCount(count, "spacing rules");
}

// ( rule layer [layer] value )
bool CdsReader::parseSpacingRule(const Items& fields)
{
    const auto rule = layerRuleNamed(fields[0].text());
    if (!rule)
        return false;
    const bool hasOneLayer = fields[2].isParameter() || fields[2].number();
    const auto value = valueAt(fields, hasOneLayer ? 2 : 3);
    const int first = ruleLayer(fields[1]);
    const int second = hasOneLayer ? first : ruleLayer(fields[2]);
    if (!value || first < 0 || second < 0)
        return false;

    if (hasOneLayer)
        setRule(*m_tech, *rule, fields[0].text(), first, *value);
    else if (rule == LayerRule::Spacing)
        setRule(*m_tech, PairRule::Spacing, fields[0].text(), first, second, *value);
    return true;
}

void CdsReader::parseOrderedSpacingRules(Item section)
{
    int count = 0;
    for (const Item row : section.rows())
        count += isRuleRow(row, 3) && parseOrderedSpacingRule(row.fields());
    reportCount(count, "ordered spacing rules");
}

// ( rule layer layer value ), where the value may be a pair
bool CdsReader::parseOrderedSpacingRule(const Items& fields)
{
    const auto value = largerValueAt(fields, 3);
    const int first = ruleLayer(fields[1]);
    const int second = ruleLayer(fields[2]);
    if (!value || first < 0 || second < 0)
        return false;

    const std::string_view rule = fields[0].text();
    if (rule == "minEnclosure" || rule == "minOppExtension")
        setRule(*m_tech, PairRule::Enclosure, rule, first, second, *value);
    else if (rule == "minOverlap" || rule == "minExtensionDistance")
        setRule(*m_tech, PairRule::Extension, rule, first, second, *value);
    return true;
}

/// The larger of a pair of values. A single value is paired with 0.
std::optional<double> CdsReader::largerValueAt(const Items& fields, size_t index) const
{
    const Items pair = fields[index].fields();
    const auto first = fields[index].isList() ? valueAt(pair, 0) : valueAt(fields, index);
    const auto second = pair.count() > 1 ? valueAt(pair, 1) : 0.0;
    return first && second && pair.count() <= 2 ? std::optional(std::max(*first, *second)) : std::nullopt;
}

} // namespace io::tech
