#pragma once

#include "liblefdef/defParser.h"
#include "translators/lefdef/io_LefDefBase.h"

#include <QStringList>

#include <set>

/// Reads a DEF file into one cell view of a library, the design. The LEF files that go with it are read
/// first. The unit scale is the process's, so only one DEF file can be read at a time.
class LAYOUTIO_API io_DefIn : public io_LefDefBase, private LefDefParser::defrCallbacks {
public:
    /// The design is the view `viewName` of the cell that the file names.
    io_DefIn(const char* fileName, cdb::library* library, const char* viewName);
    ~io_DefIn() override;

    /// Sets the views in which masters are looked for, in order: names between blanks or commas, perhaps in
    /// double quotes. Null leaves the list as it is.
    void setViewList(const char* views);

    /// Reads the file and reports what goes wrong.
    ///
    /// `ecoPlaceMode` moves the components and pins of a design that exists. `importSpecial` and
    /// `importRegular` bring in the wiring. With `genLabels` each rectangle of a pin gets a label `labelSize`
    /// microns high, with `metLayers` on its layer's "text" purpose; with `additionalPurpose` it is repeated
    /// on `purpose`.
    void parse(bool gzip, bool reportMissingPins, bool ecoPlaceMode, bool importSpecial, bool importRegular,
               bool reportUnplacedComps, const char* viewList, bool genLabels, double labelSize,
               bool metLayers, bool additionalPurpose, const char* purpose);

    /// Lines up the design's unplaced instances to the right of it. `parse` does so in ECO mode.
    void processComps();

    /// Null until a DESIGN statement has been read.
    cdb::cellView* getDesign() const { return m_design; }

    /// The options of the last `parse`.
    bool reportMissingPins() const { return m_options.reportMissingPins; }
    bool reportUnplacedComps() const { return m_options.reportUnplacedComps; }
    bool isEcoPlaceMode() const { return m_options.ecoPlaceMode; }
    bool importSpecial() const { return m_options.importSpecial; }
    bool importRegular() const { return m_options.importRegular; }
    bool additionalPurpose() const { return m_options.additionalPurpose; }
    const char* purpose() const { return m_options.purpose.c_str(); }
    const QStringList& viewList() const { return m_viewList; }

    /// Warns, once for each layer, of a wire that has no width.
    void warnOfNoWidth(int layer);

    /// Database units per DEF unit, as the last UNITS statement gave them.
    static double m_UnitsScale;
    /// Scales a DEF distance; throws when the result is no coordinate.
    static int unitsToDBU(int64_t distance) { return coordinate(double(distance) * m_UnitsScale); }

private:
    friend class io_DefInComp;
    friend class io_DefInNet;
    friend class io_DefInPin;
    friend class io_DefInSNet;
    friend class io_DefInVia;
    friend class io_DefInWiring;

    struct Options {
        bool reportMissingPins = false;
        bool ecoPlaceMode = false;
        bool importSpecial = false;
        bool importRegular = false;
        bool reportUnplacedComps = false;
        bool genLabels = true;
        double labelSize = 0.25;
        bool metLayers = false;
        bool additionalPurpose = false;
        std::string purpose;
    };
    struct Section;

    static cdb::Point toDbu(LefDefParser::defiPoint point)
    {
        return {unitsToDBU(point.x), unitsToDBU(point.y)};
    }
    static cdb::Rect toDbu(LefDefParser::defiPoint a, LefDefParser::defiPoint b)
    {
        return {toDbu(a), toDbu(b)};
    }

    /// Throws before the DESIGN statement.
    cdb::cellView& design() const;
    /// A rectangle of two points, or a polygon of more.
    cdb::shape& createShape(const LefDefParser::defiPoints& points, int layer) const;
    /// Counts a record and shows the progress. False when its section is skipped.
    bool countRecord();

    // io_DefIn.cpp
    void parseDividerChar(const std::string& character) override;
    void parseBusBitChars(const std::string& characters) override;
    void parseDesign(const std::string& name) override;
    void parseUnits(double units) override;
    void parseDesignEnd() override;
    void parseSectionStart(LefDefParser::defiSection section, int count) override;
    void parseSectionEnd(LefDefParser::defiSection section) override;
    void parseVias(const LefDefParser::defiVia& record) override;
    void parseComponent(const LefDefParser::defiComponent& record) override;
    void parsePin(const LefDefParser::defiPin& record) override;
    void parseNet(const LefDefParser::defiNet& record) override;
    void parseSpecialNetWire(const LefDefParser::defiNet& piece) override;
    void parseSpecialNet(const LefDefParser::defiNet& record) override;

    // io_DefInFloorplan.cpp
    void parseDieArea(const LefDefParser::defiPoints& points) override;
    void parseRows(const LefDefParser::defiRow& record) override;
    void parseTracks(const LefDefParser::defiTrack& record) override;
    void parseRegion(const LefDefParser::defiRegion& record) override;
    void parseGroup(const LefDefParser::defiGroup& record) override;
    void parseBlockage(const LefDefParser::defiBlockage& record) override;
    void parseStyle(const LefDefParser::defiStyles& record) override;
    void parseNonDef(const LefDefParser::defiNonDefault& record) override;

    std::string m_viewName;
    QStringList m_viewList{"autoLayout", "abstract", "layout"};
    Options m_options;
    cdb::cellView* m_design = nullptr;
    /// The section that is being read.
    std::unique_ptr<Section> m_section;
    int m_trackNumber = 0;
    std::set<int> m_layersWithoutWidth;
};
