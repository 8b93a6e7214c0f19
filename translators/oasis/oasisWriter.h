#pragma once

#include "liboasis/oaWrite.h"
#include "translators/common/streamOutput.h"
#include "translators/common/warningLimit.h"
#include "translators/oasis/oasisWriteOptions.h"

#include <deque>

namespace io::oasis {

/// Gives names their reference numbers, in the order in which they are first asked for.
class NameTable {
public:
    uint32_t numberOf(std::string_view name)
    {
        if (const auto known = m_numbers.find(name); known != m_numbers.end())
            return known->second;
        const uint32_t number = size();
        m_numbers.emplace(m_names.emplace_back(name), number);
        return number;
    }

    const std::string& operator[](uint32_t number) const { return m_names[number]; }
    uint32_t size() const { return static_cast<uint32_t>(m_names.size()); }

    /// How many of the names have their record.
    uint32_t written = 0;

private:
    std::deque<std::string> m_names;
    std::unordered_map<std::string_view, uint32_t, cppHasherString> m_numbers;
};

/// The writing of one file.
class Writer {
public:
    Writer(oaWrite& out, const WriteOptions& options);

    void write();

private:
    using Pairs = std::span<const cdb::GdsPair>;

    /// What a cell name of the file stands for.
    struct Cell {
        /// Null for a cell that is placed but not written.
        const cdb::cellView* view = nullptr;
        /// That of its CELL record; 0 until it is written.
        uint64_t offset = 0;
        /// Written because a via or a via cell needs it, rather than chosen.
        bool isViaCell = false;
    };

    struct Modals : oaModalGeometry {
        oaModalUnsignedInt placementCell{"placement-cell"};
        oaModalString textString{"text-string"};
    };

    // Cells and name tables: oasisWriter.cpp
    cppStringSet namedCells() const;
    std::vector<cdb::cellView*> listedViews(const cdb::cell* cell) const;
    void selectCells();
    void collectTexts();
    uint32_t numberOfCell(std::string_view name);
    uint32_t define(const cdb::cellView& view);
    template <class WriteRecords>
    void writeBlock(WriteRecords writeRecords);
    template <class WriteRecord>
    void writeTable(NameTable& table, uint64_t& offset, WriteRecord writeRecord);
    void writeNames();
    uint64_t offsetOf(uint32_t number) const;
    void writeLayerNames();
    void checkCharacters(const char* kind, const std::string& text, char lowest);
    void writeCells();
    void reportMissingCells() const;

    // Elements: oasisWriterElements.cpp
    void writeCellData(const cdb::cellView& view);
    void writeShape(const cdb::shape& shape);
    Pairs pairsOf(int layer) const;
    void writeInst(const cdb::inst& instance);
    void writePlacement(uint32_t cell, cdb::Point origin, orient_t orient, double magnification,
                        bool isRepeated);
    void writeViaInst(const cdb::viaInst& via);
    void writeText(const cdb::label& label);
    unsigned geometryInfo(cdb::GdsPair pair, cdb::Point position);
    void writeRectangle(const cdb::Rect& box, int layer, bool marksSquares);
    void writePolygon(cdb::PointSpan outline, int layer);
    void writePath(const cdb::path& path);
    void writeSegment(const cdb::segment& segment);
    void writeWire(const cdb::path& wire, const char* kind);
    void writeMPP(const cdb::mpp& path);
    void loadPoints(cdb::PointSpan points);

    const cdb::techFile& tech() const { return *m_lib.tech(); }

    oaWrite& m_out;
    const WriteOptions& m_options;
    cdb::library& m_lib;
    Modals m_modal;

    NameTable m_propNames;
    NameTable m_texts;
    NameTable m_layerNames;
    NameTable m_cellNames;
    /// By reference number.
    std::vector<Cell> m_cells;
    /// The cells to write: the selected ones, and after them the via cells as they are met.
    std::vector<uint32_t> m_queue;
    bool m_isInViaCells = false;
    ViaCells m_viaCells;
    std::unordered_map<const cdb::via*, uint32_t> m_viaNumbers;
    WarningLimit m_characterWarnings{WarningLimit::NoticeFollowsLast};
    /// A layer without a stream pair would give a line for each of its shapes.
    mutable WarningLimit m_unmappedShapes{WarningLimit::NoticeFollowsLast};

    std::vector<int32_t> m_xs;
    std::vector<int32_t> m_ys;
};

} // namespace io::oasis
