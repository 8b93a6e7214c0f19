#pragma once

#include "liboasis/oaRead.h"
#include "translators/common/api.h"
#include "translators/common/cellMap.h"
#include "translators/common/streamOptions.h"

#include <QObject>

/// Reads an OASIS file into a library: set the library and the options, then call `oaReadFile`. Use it on the
/// thread of the host's window. docs/reference/oasis.md describes the options.
class LAYOUTIO_API io_OasisIn : public QObject, public oaRead {
    Q_OBJECT

public:
    io_OasisIn();
    /// Takes the progress bar and the abort button out of the status bar.
    ~io_OasisIn() override;

    /// The library to read into, which takes the file's units.
    void setLib(cdb::library* lib) { m_lib = lib; }
    /// The view that receives each cell; "layout" until it is set.
    void setViewName(const char* name) { m_viewName = name ? name : "layout"; }
    /// The list may be null; it must outlive the reader.
    void setCellMap(const std::list<oasisReadCellMap>* cellMap);
    /// An `io::Duplicates`.
    void setDuplicates(int policy) { m_duplicates = io::Duplicates(policy); }
    /// An `io::NameCase`, for cell names and texts.
    void setCaseSens(signed char mode) { m_nameCase = io::NameCase(mode); }
    void setPathConv(gdsPathConv conversion) { m_pathConv = conversion; }
    /// Whether LAYERNAME records name layers of the technology.
    void setReadLayers(bool read) { m_readLayers = read; }

    /// In user units, which are converted at once: call `setLib` first.
    void setXOffSet(int offset);
    void setYOffSet(int offset);
    /// Multiplies sizes, and coordinates after their offsets.
    void setScaleFactor(double factor) { m_scale = factor; }

    /// The attribute of the S_GDS_PROPERTY that names a shape's net, a shape's device or an instance.
    void setNetAttr(int attribute) { m_netAttr = attribute; }
    void setDevAttr(int attribute) { m_devAttr = attribute; }
    void setInstAttr(int attribute) { m_instAttr = attribute; }

    /// Whether degenerate shapes, each cell and each property are reported.
    void reportDubiousData(bool report) { m_reportDubious = report; }
    void reportCells(bool report) { m_reportCells = report; }
    void setVerbose(bool verbose) { oaVerbose(verbose); }
    bool verbose() const { return isVerbose(); }

    /// The cell that the file's S_TOP_CELL property names, or null.
    const char* getTopCell() const { return m_topCell ? m_topCell->c_str() : nullptr; }

    /// Looks a name of the file up in the cell map. The results point into its record.
    bool getMapNames(const char* name, const char*& lib, const char*& cell, const char*& view) const;

    void oaStart() override;
    void oaProgress(unsigned bytes) override;
    void oaVersion(const char* version) override;
    void oaUnits(double unitsPerMicron) override;
    void oaLayerName(const char* name, uint32_t layerA, uint32_t layerB, uint32_t datatypeA,
                     uint32_t datatypeB) override;
    void oaBeginCell(const char* name) override;
    void oaPlaceCell(const char* name, int32_t x, int32_t y, bool flip, double angle,
                     double magnification) override;
    void oaPlaceArray(const char* name, int32_t x, int32_t y, uint32_t columns, uint32_t rows,
                      int32_t columnPitch, int32_t rowPitch, bool flip, double angle,
                      double magnification) override;
    void oaText(const char* text, uint32_t layer, uint32_t datatype, int32_t x, int32_t y) override;
    void oaRectangle(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t width,
                     uint32_t height) override;
    void oaPolygon(uint32_t layer, uint32_t datatype, size_t count, const int32_t* xs,
                   const int32_t* ys) override;
    void oaPath(uint32_t layer, uint32_t datatype, uint32_t halfWidth, int32_t startExtension,
                int32_t endExtension, size_t count, const int32_t* xs, const int32_t* ys) override;
    void oaTrapezoid(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t width, uint32_t height,
                     int32_t deltaA, int32_t deltaB, bool vertical) override;
    void oaCTrapezoid(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t width,
                      uint32_t height, uint32_t type) override;
    void oaCircle(uint32_t layer, uint32_t datatype, int32_t x, int32_t y, uint32_t radius) override;
    void oaProperty(const char* name, const oaModalPropList& values, bool standard) override;
    void oaInfo(const char* message) override;
    void oaWarn(const char* message) override;
    void oaError(const char* message) override;
    void oaEnd() override;

public Q_SLOTS:
    /// Ends the read; what has been read stays, and is bound.
    void abort_reading();

private:
    /// What is known between `oaStart` and `oaEnd`.
    struct State;

    const std::string& inCase(const char* name);
    /// The cell that a name of the file stands for.
    const std::string& cellNamed(const char* name);
    int scaled(int64_t value) const;
    double scaledSide(uint32_t size) const;
    cdb::Point placed(int64_t x, int64_t y) const;
    cdb::PointSpan placed(size_t count, const int32_t* xs, const int32_t* ys);
    int layerOf(uint32_t layer, uint32_t datatype);
    int findLayer(uint32_t layer, uint32_t datatype);
    void created(cdb::shape* shape);
    void reportSkipped();
    void checkSides(const char* kind, uint32_t layer, uint32_t width, uint32_t height) const;
    void createPolygon(uint32_t layer, uint32_t datatype, oaPoint origin, std::span<const oaPoint> corners);

    cdb::library* m_lib = nullptr;
    std::string m_viewName = "layout";
    io::CellMap m_cellMap;
    io::Duplicates m_duplicates = io::Duplicates::Overwrite;
    io::NameCase m_nameCase = io::NameCase::Keep;
    gdsPathConv m_pathConv = gdsPathConv::KeepPaths;
    oaPoint m_offset;
    double m_scale = 1;
    int m_netAttr = -1;
    int m_devAttr = -1;
    int m_instAttr = -1;
    bool m_readLayers = false;
    bool m_reportDubious = true;
    bool m_reportCells = false;

    std::optional<std::string> m_topCell;
    std::unique_ptr<State> m_state;
};
