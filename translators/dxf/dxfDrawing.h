#pragma once

#include "libcdb/cdb.h"
#include "libcpp/cpp_streamwriter.h"

#include <dxflib/dl_dxf.h>

#include <map>

namespace io {

/// dxflib's text writer on a stream of ours, because its own stream keeps write errors to itself.
class DxfGroupWriter : public DL_WriterA {
public:
    explicit DxfGroupWriter(cppStreamWriter& out) : DL_WriterA("", DL_VERSION_2000), m_out(out) {}

    void dxfReal(int code, double value) const override;
    void dxfInt(int code, int value) const override { begin(code) << value << '\n'; }
    void dxfHex(int code, int value) const override { begin(code).printf("%X\n", value); }
    void dxfString(int code, const char* value) const override { dxfString(code, std::string(value)); }
    void dxfString(int code, const std::string& value) const override;

private:
    cppStreamWriter& begin(int code) const
    {
        return m_out << (code < 10 ? "  " : code < 100 ? " " : "") << code << '\n';
    }

    cppStreamWriter& m_out;
};

/// One drawing on its way out.
class DxfDrawing {
public:
    struct Options {
        bool writeLabels;
        bool allLayers;
        bool netNames;
        double netTextHeight;
    };

    DxfDrawing(cdb::cellView& top, const Options& options, cppStreamWriter& out)
        : m_top(top), m_options(options), m_writer(out)
    {}

    void write();

private:
    struct Block {
        std::string name;
        /// Null for the master of an unbound instance.
        const cdb::cellView* view;
    };

    void addBlocks();
    std::string addBlock(const std::string& cellName, const cdb::cellView* view);
    void writeHeader();
    void writeTables();
    void writeLayerTable();
    void writeBlocks();
    int layer2Index(int layer) const;

    void writeEntities(const cdb::cellView& view);
    void writeShape(const cdb::shape& shape, const cdb::techFile& tech);
    void writePolyline(cdb::PointSpan points, bool isClosed);
    void writeArea(cdb::PointSpan outline, const cdb::shape& shape);
    void writeLine(const cdb::line& line);
    void writeEllipse(const cdb::ellipse& ellipse);
    void writeArc(const cdb::arc& arc);
    void writeText(const char* text, cdb::Point origin, double height, db_TextAlign align, orient_t orient);
    void writeInsert(const cdb::inst& instance);
    double inUserUnits(int64_t value) const { return double(value) / m_dbuPerUU; }

    cdb::cellView& m_top;
    Options m_options;
    DL_Dxf m_dxf;
    DxfGroupWriter m_writer;

    std::vector<Block> m_blocks;
    std::map<const cdb::cellView*, std::string> m_namesByMaster;
    cppStringMap<std::string> m_namesOfUnbound;
    /// In upper case, since DXF does not tell the cases apart.
    cppStringSet m_namesTaken = {"*MODEL_SPACE", "*PAPER_SPACE", "*PAPER_SPACE0"};

    /// Those of the view, and of the layer, being written.
    int m_dbuPerUU = 1;
    DL_Attributes m_attributes{"0", byLayer, noTrueColor, -1, "BYLAYER"};

    static constexpr int byLayer = 256;
    static constexpr int noTrueColor = -1;
    static constexpr const char* textStyle = "courier";
};

} // namespace io
