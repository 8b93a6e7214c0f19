#pragma once

#include "liboasis/oaInput.h"
#include "liboasis/oaRead.h"

#include <array>
#include <unordered_map>

/// A string as a record gives it: in full, or as a reference number.
struct oaName {
    /// Shared, because a one-byte record can repeat it.
    std::shared_ptr<const std::string> text;
    uint64_t number = 0;
};

/// A property as its record gives it.
struct oaPropertyRecord {
    using Values = std::vector<std::variant<oaName, uint64_t, int64_t, double>>;

    oaName name;
    std::shared_ptr<const Values> values;
    bool isStandard = false;
};

/// What the name records of a file say.
struct oaNameTables {
    struct Table {
        const char* recordName;
        std::unordered_map<uint64_t, std::string> strings = {};
        bool isNumbered = false;
    };

    struct LayerName {
        std::string name;
        std::pair<uint32_t, uint32_t> layers;
        std::pair<uint32_t, uint32_t> datatypes;
    };

    Table cellNames{"CELLNAME"};
    Table textStrings{"TEXTSTRING"};
    Table propNames{"PROPNAME"};
    Table propStrings{"PROPSTRING"};
    std::vector<LayerName> layerNames;
    std::vector<oaPropertyRecord> properties;

    /// A count for each table, in the order of the table offsets.
    using Counts = std::array<uint64_t, 6>;

    /// When the first pass read only the file's strict tables: how many records each holds.
    std::optional<Counts> inStrictTables;

    /// What kept the pass from reading all of them, or empty.
    std::string fault;
};

/// One pass over the records of a file. A name may stand anywhere, even after its uses, so the first pass
/// only collects the names, from the strict tables alone where a file has them; the second hands the contents
/// to the reader.
class oaParser {
public:
    enum class Pass { Names, Contents };

    oaParser(oaRead& reader, std::string_view file, oaNameTables& names, Pass pass);

    /// Returns the message for the fault that ended the pass; empty when there was none.
    std::string run();

private:
    struct Modals : oaModalGeometry {
        bool isRelative = false;
        oaModal<oaName> placementCell{"placement-cell"};
        oaModal<oaName> textString{"text-string"};
        oaModalRepetition repetition{"repetition"};
        oaModalPointList polygonPoints{"polygon-point-list"};
        oaModalPointList pathPoints{"path-point-list"};
        oaModalUnsignedInt trapezoidType{"ctrapezoid-type"};
        oaModalUnsignedInt radius{"circle-radius"};
        oaModal<oaName> propertyName{"last-property-name"};
        oaModal<std::shared_ptr<const oaPropertyRecord::Values>> propertyValues{"last-value-list"};
        bool isStandardProperty = false;
    };

    struct LayerPair {
        uint32_t layer;
        uint32_t datatype;
    };

    /// Where an element and its copies lie.
    struct Site {
        oaPoint origin;
        /// Null for a single element.
        const oaRepetition* repetition = nullptr;
    };

    /// Where the table of one kind of name stands, and whether it holds all names of that kind.
    struct TableOffset {
        bool isStrict = false;
        uint64_t offset = 0;
    };
    using Counts = oaNameTables::Counts;

    /// A property with its names looked up.
    struct Property {
        oaModalPropList values;
        bool isStandard;
    };

    /// This many bytes of points or text count as one more copy.
    static constexpr size_t bytesPerCopy = 64;

    // The file, its names and its properties: oaParser.cpp
    void readRecords();
    void readRecord(oaRecord record);
    void readStart();
    void readEnd();
    void readTableOffsets(oaInput& input);
    bool readOffsetsAtEnd();
    bool readStrictTables();
    void readTable(size_t table, uint64_t offset);
    bool countName(size_t table);
    void checkSignature();
    void readNameRecord(oaNameTables::Table& table, bool isNumbered);
    void readLayerName();
    std::pair<uint32_t, uint32_t> readInterval();
    void readExtensionName(bool isNumbered);
    void endNameRecord();
    void deliverNameRecords();
    void readCell(bool byNumber);
    std::string readText();
    oaName readName(bool byNumber);
    const std::string& resolve(const oaName& name, const oaNameTables::Table& table) const;
    void readProperties();
    void readProperty();
    oaPropertyRecord::Values readValues(uint64_t count);
    size_t resolveProperties();
    void deliverProperties()
    {
        for (const Property& property : m_properties)
            m_reader.oaProperty(property.values.name, property.values, property.isStandard);
    }
    void spend(uint64_t copies, uint64_t weight);
    void reportProgress();

    // Elements: oaParserElements.cpp
    void readElement(oaRecord record);
    void readPlacement(bool isScaled);
    void readTextElement();
    void readRectangle();
    void readPolygon();
    void readPath();
    void readTrapezoid(oaRecord record);
    void readCTrapezoid();
    void readCircle();
    void skipExtension(oaRecord record);
    unsigned readInfo(unsigned reservedBits);
    uint32_t readField(bool isPresent, oaModalUnsignedInt& modal);
    int32_t readCoordinate(bool isPresent, oaModalSignedInt& modal);
    void readExtension(unsigned scheme, oaModalSignedInt& modal);
    LayerPair readLayer(unsigned info);
    const std::vector<oaPoint>& readPoints(unsigned info, oaModalPointList& modal, bool isPolygon);
    const oaRepetition* readRepetition(bool isPresent);
    Site readSite(unsigned info, oaModalSignedInt& x, oaModalSignedInt& y);
    Site readSite(unsigned info) { return readSite(info, m_modal.x, m_modal.y); }
    void placePoints(const std::vector<oaPoint>& points, int32_t x, int32_t y);
    template <class Deliver>
    void deliverCopies(const Site& site, uint64_t weight, size_t bytes, Deliver deliver);

    bool isDelivering() const { return m_pass == Pass::Contents; }

    /// Counts a record or a copy; false when the read is to stop.
    bool step()
    {
        if (++m_steps % 8192 == 0)
            reportProgress();
        return !m_reader.isDone();
    }

    oaRead& m_reader;
    std::string_view m_file;
    oaNameTables& m_names;
    Pass m_pass;
    oaInput m_input;
    Modals m_modal;
    bool m_offsetsAreAtEnd = false;
    std::array<TableOffset, std::tuple_size_v<Counts>> m_tables;
    /// The name records read so far, by table.
    Counts m_nameRecords{};
    bool m_isInCell = false;
    bool m_hasSkippedExtension = false;
    /// Whether the name record being read stands outside the strict tables that were read first.
    bool m_isStrayName = false;

    /// The properties that follow the current record, as read and as handed on.
    std::vector<oaPropertyRecord> m_propertyRecords;
    std::vector<Property> m_properties;
    std::vector<int32_t> m_xs;
    std::vector<int32_t> m_ys;

    uint64_t m_copiesLeft;
    uint64_t m_steps = 0;
    uint64_t m_reported;
};
