#pragma once

#include "libcpp/cpp_streamwriter.h"
#include "translators/common/progress.h"
#include "translators/common/streamInput.h"
#include "translators/common/warningLimit.h"
#include "translators/gds/gdsCleanUp.h"
#include "translators/gds/gdsRecordReader.h"
#include "translators/gds/io_GdsIn.h"

#include <array>

namespace io::gds {

/// The arguments of `io_GdsIn::gdsRead`.
struct ReadOptions {
    NameCase nameCase;
    double scale;
    double xOffset;
    double yOffset;
    NameAttributes attributes;
    bool check;
    bool useFileUnits;
    bool reportCells;
    gdsPathConv pathConv;
    gdsLayerInput layerInput;
    cdb::GdsPair onlyLayer;
    bool renameLibrary;
    bool detectVias;
    Duplicates duplicates;
    const char* viewName;
    bool readProperties;
    const std::list<gdsReadCellMap>* cellMap;
    bool gzip;
    bool debug;
};

/// The values show in a message.
enum class ElementKind { Boundary = 1, Path = 2, Box = 3, Sref = 4, Aref = 5, Text = 6 };

/// An SREF, and the cell that its SNAME stands for.
struct Placed {
    std::string structure;
    cdb::inst* sref;
};

/// What the records of one element have said so far.
struct Element {
    /// Forgets the element before, but for its layer and types, which stand in for missing records.
    void begin(ElementKind newKind);

    bool has(Record type) const { return recordsSeen >> uint8_t(type) & 1; }
    orient_t orient() const { return makeOrient(turns, isReflected); }
    /// The layer with whichever of the types the kind takes.
    cdb::GdsPair pair() const
    {
        return {layer, kind == ElementKind::Text ? textType : kind == ElementKind::Box ? boxType : datatype};
    }
    /// The name of the record that begins it.
    const char* name() const;
    /// Takes the coordinates of the points that were added into `spread`.
    void measure(std::span<const cdb::Point> added);
    /// Whether every coordinate lies within 2^30 of the origin, far from the ends of the range.
    bool isNear() const { return spread < 2 * nearReach; }

    ElementKind kind = ElementKind::Boundary;
    uint64_t recordsSeen = 0;
    int16_t layer = 0;
    int16_t datatype = 0;
    int16_t textType = 0;
    int16_t boxType = 0;
    std::vector<cdb::Point> points;
    static constexpr uint32_t nearReach = uint32_t(1) << 30;
    /// Every coordinate of `points`, x and y alike, moved up by `nearReach` and or'ed into one: below
    /// `2 * nearReach` while each lies within `nearReach` of the origin.
    uint32_t spread = 0;
    cdb::Stroke stroke;
    /// The string of a text, or the structure name of a reference.
    std::string text;
    /// The SNAME as it stands in the file, where it was not met before in the structure.
    std::string structureInFile;
    /// The last SREF of the structure that it names, where it was met before in the structure.
    Placed* placedBefore = nullptr;
    db_TextAlign align = db_TextAlign::LeftTop;
    /// Whether a field of PRESENTATION was 3, which was taken as 0.
    bool hasUnknownJustification = false;
    bool isReflected = false;
    int turns = 0;
    double magnification = 1;
    uint16_t columns = 0;
    uint16_t rows = 0;
    /// The last value of each attribute that names something.
    std::vector<std::pair<uint16_t, std::string>> properties;
};

/// One read of one stream.
class Reader {
public:
    /// `dump` may be null.
    Reader(io_GdsIn& owner, cdb::library& lib, const ReadOptions& options, cppStreamReader& stream,
           cppStreamWriter* dump);

    void read();

private:
    // The library and its structures: gdsReader.cpp
    void gdsReadPass();
    void gdsReadLibraryRecord();
    void gdsReadHeader();
    void gdsReadRefLibs();
    void gdsBeginLib();
    void gdsLibName();
    void gdsUnits();
    void adoptUnits(int dbuPerUU, double metres);
    void scaleToLibraryUnits(int dbuPerUU, double metres);
    void gdsEndLib();
    void gdsBeginStr();
    void gdsStrName();
    void gdsReadStr();
    void gdsReadStructureRecord();
    void skipNode();
    void gdsEndStr();
    void readDates(const char* title, cdb::Date& created, cdb::Date& modified);
    void skipRecord();
    void dumpUnknownRecord();
    void showProgress();

    // The records of elements: gdsReaderElements.cpp
    void gdsReadElement(ElementKind kind);
    void gdsReadElementRecord();
    void gdsReadLayerField(int16_t& field, const char* handler, const char* title);
    void gdsReadBoxType();
    void gdsReadXY();
    cdb::Point convertPoint(int x, int y);
    void checkBufSize(size_t count);
    void gdsReadPathType();
    void gdsReadPathWidth();
    void gdsReadBegExt();
    void gdsReadEndExt();
    void gdsReadPresentation();
    void gdsReadTextString();
    void gdsReadStrans();
    void gdsReadMag();
    void gdsReadAngle();
    void gdsReadSname();
    void gdsReadColRow();
    void gdsReadPropAttr();
    std::string gdsReadPropValue();
    void gdsReadElementProperty();
    void addCellProperty(const std::string& value);
    /// Reports a record whose data is not `size` bytes long; false when it is too short to be read.
    bool checkLength(size_t size, const char* handler) const;
    void checkByteCount() const;
    double inRange(double scaled) const;
    int readSize();
    int userScaled(int value) const;
    int userScaledSize(int size, const char* name) const;
    bool scalesBack(int scaled, int original) const;

    // From elements to objects of the database: gdsReaderObjects.cpp
    void gdsEndElem();
    const char* missingRecord() const;
    bool resolveLayer();
    cdb::dbObj* createObject();
    cdb::shape* createBoundary();
    cdb::shape* createBox();
    cdb::shape* createPath();
    cdb::shape* createText();
    cdb::inst* createReference();
    cdb::shape* created(cdb::shape* object);
    void reportVertex(cdb::Point vertex, size_t count);
    bool hasBadVertex(const char* shape, const char* vertices) const;
    cdb::Grid colRows() const;
    const char* layerName() const { return m_view->lib()->tech()->getLayerName(m_layer); }

    // After the last structure: gdsReaderBinding.cpp
    bool gdsIsViaCell();
    void bindInstances();
    void optimiseTrees();
    void replaceViaCells(cdb::cellView& view);

    Record gdsReadRecord()
    {
        const Record type = m_records.next();
        if (m_records.position() >= m_nextProgressStep)
            showProgress();
        return type;
    }

    /// Writes one line of the dump, if there is one.
    template <class... Pieces>
    void dump(const Pieces&... pieces)
    {
        if (m_dump) [[unlikely]]
            (*m_dump << ... << pieces) << '\n';
    }
    void dumpNumber(const char* title, double value);

    io_GdsIn& m_owner;
    cdb::library& m_lib;
    const ReadOptions& m_options;
    cppStreamReader& m_stream;
    RecordReader m_records;
    cppStreamWriter* m_dump;
    CellResolver m_cells;
    /// The last SREF of each structure that this structure places, by its SNAME as it stands in the file, and
    /// the cell that the name stands for: a layout places few masters many times, and those are not looked up
    /// again. Forgotten when a cell is moved aside, which changes the cells that names stand for.
    cppStringMap<Placed> m_placed;
    uint64_t m_placedMoves = 0;

    static constexpr uint64_t progressStep = 65536;
    std::optional<StatusProgress> m_progress;
    uint64_t m_nextProgressStep = progressStep;

    bool m_hasUnits = false;
    /// From the file's database units to the library's.
    double m_unitScale = 1;
    cdb::Point m_offset;

    std::string m_structureName;
    cdb::Date m_created{};
    cdb::Date m_modified{};
    /// Null outside a structure, and in one whose view could not be opened.
    cdb::cellView* m_view = nullptr;
    bool m_ignoresStructure = false;

    Element m_element;
    /// The element's layer in the technology.
    int m_layer = -1;
    /// The layers found lately in the technology `m_foundIn`, since most elements are on one of a few layers.
    struct FoundLayer {
        cdb::GdsPair pair;
        int layer = -1;
    };
    std::array<FoundLayer, 16> m_foundLayers;
    const cdb::techFile* m_foundIn = nullptr;
    uint16_t m_attribute = 0;
    std::optional<std::string> m_propertyName;

    std::unordered_set<const cdb::cellView*> m_viaCells;
    VertexReport m_reportVertex = std::bind_front(&Reader::reportVertex, this);
    WarningLimit m_cleanUpWarnings{WarningLimit::NoticeReplacesLast};
    WarningLimit m_layerErrors{WarningLimit::NoticeFollowsLast};
    WarningLimit m_justificationWarnings{WarningLimit::NoticeFollowsLast};
};

} // namespace io::gds
