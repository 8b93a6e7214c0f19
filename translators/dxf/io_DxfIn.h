#pragma once

#include "libcdb/cdb.h"
#include "translators/common/api.h"
#include "translators/common/warningLimit.h"
#include "translators/dxf/dxfGroups.h"

#include <dxflib/dl_creationadapter.h>

#include <exception>

/// Receives a DXF drawing from dxflib: `io::readDxf(fileName, reader)`. The drawing becomes the "layout"
/// view of one cell, and each block that of a cell of its name. The import is complete when the reader is
/// destroyed.
class LAYOUTIO_API io_DxfIn : public DL_CreationAdapter {
public:
    /// Makes the library if need be and gives it `dbuPerUU` database units per drawing unit. Throws when the
    /// cell already has a layout.
    io_DxfIn(const char* libName, const char* cellName, unsigned int dbuPerUU);
    /// Reports a file that was not whole, and works out the boxes of the library's views.
    ~io_DxfIn() override;
    io_DxfIn(const io_DxfIn&) = delete;
    io_DxfIn& operator=(const io_DxfIn&) = delete;

    /// Adds the polygons that the lines and arcs of each layer close. Reading does not do this.
    static void mergeLayers(cdb::cellView* view);

    void processCodeValuePair(unsigned int code, const std::string& value) override;

    void addLayer(const DL_LayerData& layer) override;
    /// Throws when a cell of the block's name already has a layout.
    void addBlock(const DL_BlockData& block) override;
    void endBlock() override;
    void addInsert(const DL_InsertData& insert) override;

    void addLine(const DL_LineData& line) override;
    void addArc(const DL_ArcData& arc) override;
    void addCircle(const DL_CircleData& circle) override;
    void addEllipse(const DL_EllipseData& ellipse) override;
    void addPolyline(const DL_PolylineData& polyline) override;
    void addVertex(const DL_VertexData& vertex) override;
    void endEntity() override;
    void addSolid(const DL_SolidData& solid) override;
    void addText(const DL_TextData& text) override;
    void addMText(const DL_MTextData& text) override;
    void addHatch(const DL_HatchData& hatch) override;

    // What a layout has no use for is named in a message and dropped.
    void addSpline(const DL_SplineData&) override { note("spline not supported, dropped\n"); }
    void addControlPoint(const DL_ControlPointData&) override
    {
        note("ControlPoint not supported, dropped\n");
    }
    void addKnot(const DL_KnotData&) override { note("Knot not supported, dropped\n"); }
    void addTrace(const DL_TraceData&) override { note("trace not supported, dropped\n"); }
    void addMTextChunk(const std::string&) override { note("addMTextChunk not supported, dropped\n"); }
    void addLeader(const DL_LeaderData&) override { note("Leader not supported, dropped\n"); }
    void addLeaderVertex(const DL_LeaderVertexData&) override
    {
        note("LeaderVertex not supported, dropped\n");
    }
    void addHatchLoop(const DL_HatchLoopData&) override { note("addHatchLoop not supported, dropped\n"); }
    void addHatchEdge(const DL_HatchEdgeData&) override { note("addHatchEdge not supported, dropped\n"); }
    void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override { note("addDimAlign\n"); }
    void addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) override { note("addDimRadial\n"); }
    void addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) override
    {
        note("addDimDiametric\n");
    }
    void addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) override
    {
        note("addDimAngular\n");
    }
    void addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) override
    {
        note("addDimAngular3P\n");
    }

private:
    /// A polyline between `addPolyline` and `endEntity`.
    struct Polyline {
        int layer;
        bool isClosed;
        int width;
        /// The system of the vertices, which lie at this height in it.
        io::DxfOcs ocs;
        double elevation;
        std::vector<cdb::Point> points;
        /// Whether every piece so far is a half circle.
        bool isAllHalfCircles = true;
    };

    static void note(const char* text) { db::msgNoPrompt("%s", text); }
    /// Reports an entity with a value that no shape can take.
    void skip(const char* entity, const char* field, double value) const;
    /// The quarter turns of an angle in degrees; 0, with an error, for one that is no multiple of 90.
    static int quarterTurnsOf(double degrees, const char* kind, const std::string& name);

    cdb::cellView* openNewCell(const std::string& name);
    int layerNamed(const std::string& name);
    int entityLayer() { return layerNamed(attributes.getLayer()); }
    /// The same, which is also set to show whether the latest hatch was solid.
    int filledLayer();

    /// In database units; a value beyond their range is reported.
    int toLength(double value);
    cdb::Point toPoint(double x, double y) { return {toLength(x - m_baseX), toLength(y - m_baseY)}; }
    /// The same of a point of an entity's own coordinate system.
    cdb::Point toPoint(const io::DxfOcs& ocs, double x, double y, double z)
    {
        const auto [wcsX, wcsY] = ocs.toWcs(x, y, z);
        return toPoint(wcsX, wcsY);
    }
    /// The coordinate system of the entity being delivered. One that does not lie in the drawing's plane is
    /// reported.
    io::DxfOcs entityOcs();
    cdb::Grid gridOf(const DL_InsertData& insert, int turns, double rowSpacing);
    void createPolyline(Polyline& polyline);

    cdb::library* m_lib = nullptr;
    cdb::cellView* m_top = nullptr;
    /// The block being read, or else the top, and its base point.
    cdb::cellView* m_view = nullptr;
    double m_baseX = 0;
    double m_baseY = 0;

    io::DxfGroups m_groups;
    std::optional<Polyline> m_polyline;
    bool m_isFilled = false;
    io::WarningLimit m_rangeErrors{io::WarningLimit::NoticeFollowsLast};
    io::WarningLimit m_tiltWarnings{io::WarningLimit::NoticeFollowsLast};
    int m_exceptionsAtStart = std::uncaught_exceptions();
};
