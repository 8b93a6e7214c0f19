#pragma once

#include "liblefdef/lefParser.h"
#include "translators/lefdef/io_LefDefBase.h"

/// Reads a LEF file into a library: layers, vias and non-default rules into its technology, each SITE into a
/// "site" view and each MACRO into an "abstract" view.
class LAYOUTIO_API io_LefIn : public io_LefDefBase, private LefDefParser::lefrCallbacks {
public:
    io_LefIn(const char* fileName, cdb::library* library) : io_LefDefBase(fileName, library) {}

    /// Reads the file and reports what goes wrong. With `genLabels` the first shape of each pin, or with
    /// `labelAllShapes` every one, gets a label `labelSize` microns high; with `metLayers` it lies on the
    /// "text" purpose of the pin's layer.
    void parse(bool gzip, bool genLabels, double labelSize, bool labelAllShapes, bool metLayers);

    /// The view of the macro that was read last, or null.
    cdb::cellView* getCurrentMacro() const { return m_macro; }

private:
    struct LabelOptions {
        bool generate = true;
        double size = 0.25;
        bool onAllShapes = false;
        bool onMetalLayers = false;
    };

    int toDbu(double microns) const { return coordinate(library().dbuPerUU() * microns); }
    cdb::Point toDbu(LefDefParser::lefiPoint point) const { return {toDbu(point.x), toDbu(point.y)}; }
    /// Warns of a SIZE with a side below 0; `what` and `name` tell whose it is.
    void warnIfNegative(LefDefParser::lefiPoint size, const char* what, std::string_view name) const;

    // io_LefIn.cpp
    void parseBusBitChars(const std::string& characters) override;
    void parseUnits(const LefDefParser::lefiUnits& units) override;
    void parsePropBegin() override;
    void parseProp(const LefDefParser::lefiProp& property) override;
    void parsePropEnd() override;
    void parseVia(const LefDefParser::lefiVia& record) override;
    void parseNonDef(const LefDefParser::lefiNonDefault& record) override;
    void addVia(const LefDefParser::lefiVia& record, std::string_view ruleName);

    // io_LefInLayer.cpp
    void parseLayer(const LefDefParser::lefiLayer& record) override;
    void setLayerRules(cdb::Layer& layer, const LefDefParser::lefiLayer& record) const;
    void setTableWidths(cdb::Layer& layer, std::string_view tables) const;
    int styledLayer(std::string_view name, std::string_view purpose, cdb::Color colour,
                    const char* stipple = nullptr, bool crossed = false) const;
    int pinLayer(std::string_view name) const;
    int obstructionLayer(std::string_view name) const;

    // io_LefInMacro.cpp
    void parseSite(const LefDefParser::lefiSite& record) override;
    void parseMacroBegin(const std::string& name) override;
    void parseClassType(const std::string& words) override;
    void parseOrigin(LefDefParser::lefiPoint origin) override;
    void parseSize(LefDefParser::lefiPoint size) override;
    void parsePin(const LefDefParser::lefiPin& record) override;
    void parseGeomObs(const LefDefParser::lefiGeometries& obstruction) override;
    void parseMacro(const LefDefParser::lefiMacro& record) override;
    cdb::cellView* createView(const char* what, const std::string& cellName, const char* viewName) const;
    cdb::shape* createShape(const LefDefParser::lefiGeometry& item, int layer) const;
    void createPorts(cdb::pin& pin, const LefDefParser::lefiPin& record) const;
    void createLabel(const cdb::pin& pin, const cdb::shape& port, int layer) const;
    void reportPinWithoutPorts(const cdb::pin& pin);

    LabelOptions m_labels;
    cdb::cellView* m_macro = nullptr;
    /// The boundary that the macro's SIZE made, until an ORIGIN has moved it.
    cdb::rectangle* m_sizeRect = nullptr;
    /// Set within a macro that is ignored.
    bool m_skip = false;
    int m_pinsWithoutPorts = 0;
};
