#pragma once

#include "liboasis/oaWrite.h"
#include "translators/oasis/oasisWriteOptions.h"

/// Writes cell views of one library as an OASIS file: set the file name, the library, the views and the
/// options, then call `write`. Use it on the thread of the host's window. docs/reference/oasis.md describes
/// the options.
class LAYOUTIO_API io_OasisOut : public oaWrite {
public:
    void setLib(cdb::library* lib) { m_options.lib = lib; }

    /// Of each cell, the first of these views that it has is written. Names are separated by commas or white
    /// space, and quotation marks are ignored.
    void setViews(const char* views);
    /// Every cell, or else those of the list, which is written like that of the views.
    void setCells(bool allCells, const char* cellList);
    /// Whether the cells below the listed ones are written too.
    void setOutputChildCells(bool output) { m_options.outputChildCells = output; }
    /// The list may be null; it must outlive the writer.
    void setMapList(const std::list<oasisWriteCellMap>* mapList);

    /// A layer number, `io::allLayers` or `io::visibleLayers`.
    void setOutputLayer(short layer) { m_options.outputLayer = layer; }
    /// Whether segments are paths rather than rectangles, and vias placements rather than rectangles.
    void setWriteSegsAsPaths(bool asPaths) { m_options.segmentsAsPaths = asPaths; }
    void setWriteViasAsCells(bool asCells) { m_options.viasAsCells = asCells; }
    /// Whether the technology's layers get LAYERNAME records.
    void setWriteLayerNames(bool write) { m_options.layerNames = write; }
    /// Accepted for the editor's export form; no grid changes the output.
    void setGrid(double /*grid*/) {}
    void setReportCells(bool report) { m_options.reportCells = report; }

    /// Whether name tables and the contents of cells are compressed.
    void setCBlock(bool compress) { m_options.cBlock = compress; }
    bool cBlock() const { return m_options.cBlock; }
    /// Whether, in strict mode, each cell name says where its cell is.
    void setCellOffsets(bool write) { m_options.cellOffsets = write; }
    bool cellOffsets() const { return m_options.cellOffsets; }

    /// The name in the file of a cell view, and of an instance's master.
    const char* getCellName(const cdb::cellView* view) const;
    const char* getInstName(const cdb::inst* instance) const;

    /// Writes the file, and leaves the database as it was. A file that cannot be opened or written throws a
    /// `cppException`.
    void write();

private:
    io::oasis::WriteOptions m_options;
};
