#pragma once

#include "translators/tech/techReader.h"

namespace io::tech {

/// The work of `io_CdsIn`. It picks known sections and rows out of the text, and evaluates nothing.
class CdsReader : public TechReader {
public:
    CdsReader();

private:
    // io_CdsIn.cpp
    bool parseTech(Item file) override;
    void parseControls(Item section);
    void parseTechParams(Item section);
    void parseMfgGrid(Item section);
    /// The value of a parameter; nothing, with an error, when it has none.
    std::optional<double> getTechParam(const std::string& name) const;
    /// The number, or the value of the parameter, that is the field at `index`.
    std::optional<double> valueAt(const Items& fields, size_t index) const;
    /// Reads a layer's name, or a list of its name and its purpose.
    static LayerName layerNameOf(Item field);

    // io_CdsInDisplay.cpp
    void parseDisplay(Item file) override;
    void parseColours(Item section);
    void parseStipples(Item section);
    void parseLines(Item section);
    void parsePackets(Item section);

    // io_CdsInLayers.cpp
    void parseLayerDefs(Item section);
    void parseLayerPurposes(Item section);
    void parseLayerNums(Item section);
    void parseDisplayName(Item section);
    bool parseDisplayRow(const Items& fields, int line);
    void parseStreamLayers(Item section);
    void parseLayerFuncs(Item section);
    std::vector<std::string_view> layerMapFields(std::string_view line) const override;
    int layerMapLayer(const StreamMapping& mapping) override;

    // io_CdsInRules.cpp
    void parseConstraints(Item section);
    void refuseSpacingTables(Item section);
    void parseSpacingRules(Item section);
    bool parseSpacingRule(const Items& fields);
    void parseOrderedSpacingRules(Item section);
    bool parseOrderedSpacingRule(const Items& fields);
    std::optional<double> largerValueAt(const Items& fields, size_t index) const;
    int ruleLayer(Item field) const;

    // io_CdsInVias.cpp
    void parseViaDefs(Item section);
    void parseStdViaDefs(Item section);
    void parseStdViaDef(const Items& fields, int line);

    // io_CdsInPaths.cpp
    void parseMPPs(Item section);
    /// What became of a template.
    enum class TemplateRead { Skipped, Created, Refused };
    TemplateRead parseMPP(Item row);

    // The file numbers its layers and purposes, but the database goes by their names.
    cppStringSet m_layerNames;
    cppStringSet m_purposeNames;
    cppStringMap<double> m_techParams;
};

} // namespace io::tech
