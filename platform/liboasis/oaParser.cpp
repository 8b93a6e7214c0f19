#include "liboasis/oaParser.h"

#include "libcpp/cpp_string.h"

#include <algorithm>
#include <cinttypes>
#include <numeric>
#include <utility>

#include <libdeflate.h>

namespace {

/// What each byte of a file adds to the reader's limit on copies.
constexpr uint64_t copiesPerByte = 100;

/// The records of the name tables, in the order of their offsets.
constexpr const char* tableRecords[] = {"CELLNAME",   "TEXTSTRING", "PROPNAME",
                                        "PROPSTRING", "LAYERNAME",  "XNAME"};

/// The table that holds `record`, if it is a name record.
std::optional<size_t> tableOf(oaRecord record)
{
    using enum oaRecord;
    if (record >= CellName && record <= TextLayerName)
        return (size_t(record) - size_t(CellName)) / 2;
    if (record == XName || record == NumberedXName)
        return 5;
    return std::nullopt;
}

/// A name that may well stand in the part of the file which the first pass could not reach.
struct NameBeyondFault {};

uint32_t signatureOf(oaValidation scheme, std::string_view bytes)
{
    if (scheme == oaValidation::Crc32)
        return libdeflate_crc32(0, bytes.data(), bytes.size());
    return std::accumulate(bytes.begin(), bytes.end(), 0U,
                           [](uint32_t sum, uint8_t byte) { return sum + byte; });
}

} // namespace

oaParser::oaParser(oaRead& reader, std::string_view file, oaNameTables& names, Pass pass)
    : m_reader(reader), m_file(file), m_names(names), m_pass(pass), m_input(file),
      m_copiesLeft(std::min(reader.oaCopyLimit(), UINT64_MAX / 2) + copiesPerByte * file.size()),
      m_reported(isDelivering() ? file.size() / 2 : 0)
{}

std::string oaParser::run()
{
    const auto faultHere = [this](const char* reason) {
        return cppFormat("OASIS error at %s: %s\n", m_input.where().text().c_str(), reason);
    };
    try {
        readRecords();
        return {};
    } catch (const NameBeyondFault&) {
        return m_names.fault;
    } catch (const std::bad_alloc&) {
        return m_names.fault = faultHere("out of memory");
    } catch (const std::exception& fault) {
        return m_names.fault = faultHere(fault.what());
    }
}

void oaParser::readRecords()
{
    if (m_reader.isDone())
        return;
    readStart();
    if (!isDelivering() && readStrictTables())
        return;
    while (step()) {
        const oaRecord record = m_input.nextRecord();
        if (record == oaRecord::End)
            return readEnd();
        readRecord(record);
    }
}

void oaParser::readRecord(oaRecord record)
{
    using enum oaRecord;
    if (const std::optional<size_t> table = tableOf(record))
        m_isStrayName = countName(*table);
    switch (record) {
    case Start:
        cppThrow("a second START record");
    case CellName:
    case NumberedCellName:
        return readNameRecord(m_names.cellNames, record == NumberedCellName);
    case TextString:
    case NumberedTextString:
        return readNameRecord(m_names.textStrings, record == NumberedTextString);
    case PropName:
    case NumberedPropName:
        return readNameRecord(m_names.propNames, record == NumberedPropName);
    case PropString:
    case NumberedPropString:
        return readNameRecord(m_names.propStrings, record == NumberedPropString);
    case LayerName:
    case TextLayerName:
        return readLayerName();
    case XName:
    case NumberedXName:
        return readExtensionName(record == NumberedXName);
    case CellByNumber:
    case CellByName:
        return readCell(record == CellByNumber);
    default:
        if (!m_isInCell)
            cppThrow("an element outside any cell");
        return readElement(record);
    }
}

void oaParser::readStart()
{
    if (!m_file.starts_with(oaMagic))
        cppThrow("this is not an OASIS file");
    m_input.readBytes(oaMagic.size());
    if (m_input.nextRecord() != oaRecord::Start)
        cppThrow("the file does not begin with a START record");

    const std::string version = readText();
    const double unit = m_input.readReal();
    m_offsetsAreAtEnd = m_input.readCode(true, "offset flag");
    if (!m_offsetsAreAtEnd)
        readTableOffsets(m_input);

    if (isDelivering()) {
        m_reader.oaVersion(version.c_str());
        if (version != oaFormatVersion)
            m_reader.oaWarn("This version of OASIS is unknown; reading it as 1.0\n");
        m_reader.oaUnits(unit);
        deliverNameRecords();
    }
    readProperties();
    resolveProperties();
    deliverProperties();
}

void oaParser::readEnd()
{
    if (m_input.where().isInBlock)
        cppThrow("an END record within a CBLOCK");
    if (m_offsetsAreAtEnd)
        readTableOffsets(m_input);
    m_input.readString();
    checkSignature();
    // This is what tells the real end from a damaged byte that looks like it.
    if (m_file.size() - m_input.where().offset != oaEndRecordSize)
        cppThrow("the END record is not the last 256 bytes of the file");
    m_input.readBytes(m_file.size() - m_input.consumed());
    reportProgress();
}

void oaParser::readTableOffsets(oaInput& input)
{
    for (TableOffset& table : m_tables) {
        table.isStrict = input.readUnsigned() == 1;
        table.offset = input.readUnsigned();
    }
}

/// The END record is the last of the file and of fixed size, so its offsets can be read first.
bool oaParser::readOffsetsAtEnd()
{
    if (m_file.size() < oaMagic.size() + oaEndRecordSize)
        return false;
    try {
        oaInput end(m_file);
        end.seek(m_file.size() - oaEndRecordSize);
        if (end.readByte() != static_cast<uint8_t>(oaRecord::End))
            return false;
        readTableOffsets(end);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

/// A file that calls each of its name tables strict keeps all names of a kind in one table, at the offset
/// that it gives, so the first pass reads those tables alone. False when the file makes no such promise or a
/// table is not where it says: then the pass reads the whole file, which finds the names also where offsets
/// are missing or wrong.
bool oaParser::readStrictTables()
{
    if (m_offsetsAreAtEnd && !readOffsetsAtEnd())
        return false;
    if (!std::ranges::all_of(m_tables, &TableOffset::isStrict))
        return false;
    // In the order of the file, which is that of the properties of the names.
    std::array<size_t, std::tuple_size_v<Counts>> order;
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, {}, [this](size_t table) { return m_tables[table].offset; });

    oaInput resume = std::exchange(m_input, oaInput(m_file));
    const uint64_t copiesLeft = m_copiesLeft;
    try {
        for (const size_t table : order) {
            if (m_tables[table].offset != 0)
                readTable(table, m_tables[table].offset);
        }
    } catch (const std::exception&) {
        m_input = std::move(resume);
        m_names = {};
        m_nameRecords = {};
        m_copiesLeft = copiesLeft;
        return false;
    }
    m_names.inStrictTables = m_nameRecords;
    m_input.seek(m_file.size());
    reportProgress();
    return true;
}

void oaParser::readTable(size_t table, uint64_t offset)
{
    m_input.seek(offset);
    if (tableOf(m_input.peekRecord()) != table)
        cppThrow("a name table is not where its offset says");
    while (tableOf(m_input.peekRecord()) == table)
        readRecord(m_input.nextRecord());
}

/// Counts a name record, and tells whether it stands outside the strict tables that the first pass read
/// alone. Such a record breaks the file's promise, but what it names is taken in as it comes, as a first pass
/// over the whole file would have taken it: only a use before it then finds no name.
bool oaParser::countName(size_t table)
{
    const uint64_t count = ++m_nameRecords[table];
    return isDelivering() && m_names.inStrictTables && count > (*m_names.inStrictTables)[table];
}

void oaParser::checkSignature()
{
    const oaValidation scheme = m_input.readCode(oaValidation::Checksum32, "validation scheme");
    if (scheme == oaValidation::None)
        return;
    const std::string_view covered = m_file.substr(0, m_input.consumed());
    const uint64_t signature = m_input.readLittleEndian(sizeof(uint32_t));
    if (!isDelivering())
        return;
    // Writers differ on whether the magic bytes count.
    if (signature != signatureOf(scheme, covered) &&
        signature != signatureOf(scheme, covered.substr(oaMagic.size())))
        cppThrow("the file does not match its validation signature");
    if (m_reader.isVerbose())
        m_reader.oaInfo("The file matches its validation signature\n");
}

void oaParser::readNameRecord(oaNameTables::Table& table, bool isNumbered)
{
    std::string text = &table == &m_names.propStrings ? std::string(m_input.readString()) : readText();
    const uint64_t number = isNumbered ? m_input.readUnsigned() : table.strings.size();
    if (isNumbered != table.isNumbered && !table.strings.empty())
        cppThrow(cppFormat("%s records with and without reference numbers are mixed", table.recordName));
    table.isNumbered = isNumbered;

    if (isNumbered || !isDelivering() || m_isStrayName) {
        const auto [entry, isNew] = table.strings.try_emplace(number, text);
        if (!isNew && entry->second != text)
            cppThrow(
                cppFormat("two %s records have the reference number %" PRIu64, table.recordName, number));
    }
    endNameRecord();
}

void oaParser::readLayerName()
{
    oaNameTables::LayerName name{readText(), readInterval(), readInterval()};
    if (!isDelivering())
        m_names.layerNames.push_back(std::move(name));
    else if (m_isStrayName)
        m_reader.oaLayerName(name.name.c_str(), name.layers.first, name.layers.second, name.datatypes.first,
                             name.datatypes.second);
    endNameRecord();
}

std::pair<uint32_t, uint32_t> oaParser::readInterval()
{
    using enum oaIntervalType;
    const auto readBound = [this] {
        return static_cast<uint32_t>(std::min<uint64_t>(m_input.readUnsigned(), oaRead::unbounded));
    };
    const oaIntervalType type = m_input.readCode(Between, "interval type");
    const uint32_t low = type >= From ? readBound() : 0;
    if (type == UpTo || type == Between)
        return {low, readBound()};
    return {low, type == Single ? low : oaRead::unbounded};
}

void oaParser::readExtensionName(bool isNumbered)
{
    m_input.readUnsigned();
    m_input.readString();
    if (isNumbered)
        m_input.readUnsigned();
    endNameRecord();
}

/// A name record ends the cell before it, and the properties that follow are its own.
void oaParser::endNameRecord()
{
    m_isInCell = false;
    m_modal = {};
    readProperties();
    if (!isDelivering()) {
        m_names.properties.insert(m_names.properties.end(), m_propertyRecords.begin(),
                                  m_propertyRecords.end());
    } else if (m_isStrayName) {
        resolveProperties();
        deliverProperties();
    }
}

void oaParser::deliverNameRecords()
{
    for (const auto& [name, layers, datatypes] : m_names.layerNames)
        m_reader.oaLayerName(name.c_str(), layers.first, layers.second, datatypes.first, datatypes.second);
    m_propertyRecords = std::move(m_names.properties);
    resolveProperties();
    deliverProperties();
}

void oaParser::readCell(bool byNumber)
{
    const oaName name = readName(byNumber);
    m_isInCell = true;
    m_modal = {};
    if (isDelivering())
        m_reader.oaBeginCell(resolve(name, m_names.cellNames).c_str());
    readProperties();
    resolveProperties();
    deliverProperties();
}

/// A name or a text. The format allows only printable ASCII, but nothing else is refused that a
/// zero-terminated string can hold.
std::string oaParser::readText()
{
    std::string_view text = m_input.readString();
    // Converters may carry the padding of a GDSII string over.
    text = text.substr(0, text.find_last_not_of('\0') + 1);
    if (text.find('\0') != std::string_view::npos)
        cppThrow("a name or text holds a zero byte");
    return std::string(text);
}

oaName oaParser::readName(bool byNumber)
{
    if (byNumber)
        return {nullptr, m_input.readUnsigned()};
    return {std::make_shared<const std::string>(readText())};
}

const std::string& oaParser::resolve(const oaName& name, const oaNameTables::Table& table) const
{
    if (name.text)
        return *name.text;
    if (const auto found = table.strings.find(name.number); found != table.strings.end())
        return found->second;
    if (!m_names.fault.empty())
        throw NameBeyondFault();
    cppThrow(cppFormat("no %s record has the reference number %" PRIu64, table.recordName, name.number));
}

/// Reads on to the next record that stands for something of its own.
void oaParser::readProperties()
{
    using enum oaRecord;
    m_propertyRecords.clear();
    for (;;) {
        const oaRecord record = m_input.peekRecord();
        if (record == XYAbsolute || record == XYRelative) {
            m_modal.isRelative = m_input.nextRecord() == XYRelative;
        } else if (record == oaRecord::Property || record == RepeatProperty) {
            if (m_input.nextRecord() != RepeatProperty)
                readProperty();
            spend(1, 2);
            m_propertyRecords.push_back(
                {m_modal.propertyName.get(), m_modal.propertyValues.get(), m_modal.isStandardProperty});
        } else {
            return;
        }
    }
}

void oaParser::readProperty()
{
    using Info = oaPropertyInfo;
    const unsigned info = m_input.readByte();
    m_modal.isStandardProperty = info & Info::Standard;
    if (info & Info::Name)
        m_modal.propertyName.set() = readName(info & Info::ByNumber);
    if (info & Info::ReusesValues)
        return;
    const unsigned count = info / Info::OneValue;
    m_modal.propertyValues.set() = std::make_shared<const oaPropertyRecord::Values>(
        readValues(count == Info::CountFollows ? m_input.readUnsigned() : count));
}

oaPropertyRecord::Values oaParser::readValues(uint64_t count)
{
    using enum oaValueType;
    oaPropertyRecord::Values values;
    while (values.size() < count) {
        const oaValueType type = m_input.readCode(NStringByNumber, "type of property value");
        if (type <= Double)
            values.emplace_back(m_input.readReal(type));
        else if (type == Unsigned)
            values.emplace_back(m_input.readUnsigned());
        else if (type == Signed)
            values.emplace_back(m_input.readSigned());
        else if (type <= NString)
            values.emplace_back(oaName{std::make_shared<const std::string>(m_input.readString())});
        else
            values.emplace_back(readName(true));
    }
    return values;
}

/// Looks up the names in the properties that were read last. Returns about how many bytes they take.
size_t oaParser::resolveProperties()
{
    m_properties.clear();
    if (!isDelivering())
        return 0;

    size_t total = 0;
    for (const oaPropertyRecord& record : m_propertyRecords) {
        size_t bytes = bytesPerCopy + record.values->size() * sizeof(oaModalPropList::Value);
        const auto textOf = [&](const oaName& name, const oaNameTables::Table& table) {
            const std::string& text = resolve(name, table);
            bytes += text.size();
            return text.c_str();
        };
        const auto resolved = [&]<class Value>(const Value& value) -> oaModalPropList::Value {
            if constexpr (std::is_same_v<Value, oaName>)
                return textOf(value, m_names.propStrings);
            else
                return value;
        };

        oaModalPropList list{textOf(record.name, m_names.propNames), {}};
        for (const auto& value : *record.values)
            list.values.push_back(std::visit(resolved, value));
        m_properties.push_back({std::move(list), record.isStandard});
        spend(1, bytes / bytesPerCopy);
        total += bytes;
    }
    return total;
}

/// Counts `copies` of something that is as large as `weight` simple shapes. The record itself pays for one.
void oaParser::spend(uint64_t copies, uint64_t weight)
{
    uint64_t cost = 0;
    if (__builtin_mul_overflow(copies, weight, &cost) || cost - 1 > m_copiesLeft)
        cppThrow("the file's repetitions are too large to hold");
    m_copiesLeft -= cost - 1;
}

/// Each of the two passes stands for half of the file.
void oaParser::reportProgress()
{
    const uint64_t reached = ((isDelivering() ? m_file.size() : 0) + m_input.consumed()) / 2;
    const auto bytes = static_cast<unsigned>(std::min<uint64_t>(reached - m_reported, UINT32_MAX));
    m_reported += bytes;
    m_reader.oaProgress(bytes);
}
