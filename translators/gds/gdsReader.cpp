// The reader's way through a stream: the library, its units and its structures.
#include "translators/gds/gdsReader.h"

#include <QElapsedTimer>

#include <cmath>

namespace io::gds {
namespace {

// In metres, as is the database unit in a UNITS record.
constexpr double micron = 1e-6;

// Runs `step` at once, between two messages. If it throws, the elapsed time is not printed.
template <class Step>
void timed(const char* title, Step step)
{
    db::infoNoPrompt("%s", title);
    QElapsedTimer timer;
    timer.start();
    step();
    const auto t = static_cast<int>(timer.elapsed());
    db::infoNoPrompt("Elapsed %02d:%02d:%02d.%d s\n", t / 3600000, t / 60000 % 60, t / 1000 % 60, t % 1000);
}

// The elements run from the year down to the second; the day is printed first.
std::string dateText(const cdb::Date& date)
{
    return cppFormat("%d/%d/%d %d:%d:%d ", date[2], date[1], date[0], date[3], date[4], date[5]);
}

/// Whether a record gives the stream its structure. To skip one of those would lose or mix up elements.
bool isStructural(Record type)
{
    // The range relies on the numbering of `Record`: 4 to 12 are ENDLIB, the structure records and
    // the elements from BOUNDARY to TEXT. BOX and ENDEL lie outside it and are named separately.
    return (type >= Record::EndLib && type <= Record::Text) || type == Record::Box || type == Record::EndEl;
}

} // namespace

// `m_records` and `m_stream` read the same stream, so moving one moves the other. `dump` may be
// null, which turns the dump off.
Reader::Reader(io_GdsIn& owner, cdb::library& lib, const ReadOptions& options, cppStreamReader& stream,
               cppStreamWriter* dump)
    : m_owner(owner), m_lib(lib), m_options(options), m_stream(stream), m_records(stream, options.nameCase),
      m_dump(dump), m_cells(lib, options.viewName, CellMap(options.cellMap), options.duplicates, "gds")
{}

// Instances are bound after the whole pass because a GDSII structure may be referenced before it
// is defined.
void Reader::read()
{
    db::infoNoPrompt("Beginning reading...\n");
    gdsReadPass();
    timed("Binding instances...\n", [this] { bindInstances(); });
    timed("Optimising...\n", [this] { optimiseTrees(); });
}

namespace {

/// Why data that begins so is no GDSII stream, or nothing when it may be one.
std::optional<std::string> notGdsii(std::string_view start)
{
    // A stream begins with a HEADER record: a length, then its type and the type of its data.
    if (start.size() >= 4 && start.substr(2, 2) == std::string_view("\0\2", 2))
        return std::nullopt;
    if (start.starts_with("%SEMI-OASIS"))
        return "this is an OASIS file, not a GDSII stream";
    // The two bytes that every gzip file begins with.
    if (start.starts_with("\x1f\x8b"))
        return "this is no GDSII stream but gzip; a name that ends in .gz is read through gzip";
    return start.empty() ? "the file is empty, so it is no GDSII stream"
                         : "this is not a GDSII stream: it does not begin with a HEADER record";
}

} // namespace

void Reader::gdsReadPass()
{
    // Looks at the first bytes and then rewinds, so that the records still begin with the HEADER.
    const std::string start(m_stream.read(16));
    m_stream.rewind();
    if (const std::optional<std::string> fault = notGdsii(start))
        m_records.fail(fault->c_str());
    // The records are taken in order to the end, while the file is read.
    m_stream.readAhead();

    m_progress.emplace(m_stream.size());
    m_progress->addAbortButton("Abort GDS import", [this] { m_owner.abort_reading(); });
    if (m_progress->isShown())
        processEvents();
    checkBufSize(1024);

    // An abort is noticed here between library records. A STRNAME takes its whole structure with
    // it, so this test comes once for a structure, not once for each of its records.
    while (m_records.type() != Record::EndLib && !m_owner.wasAborted()) {
        if (gdsReadRecord() != Record::Header && m_records.position() == 0)
            m_records.fail("the file does not begin with a HEADER record");
        gdsReadLibraryRecord();
    }
    m_progress.reset();
}

// Needs `m_progress`, which exists only while `gdsReadPass` is in its loop.
void Reader::showProgress()
{
    m_nextProgressStep = m_records.position() + progressStep;
    m_progress->setValue(m_stream.filePosition());
    processEvents();
}

void Reader::gdsReadLibraryRecord()
{
    switch (m_records.type()) {
    case Record::Header:
        return gdsReadHeader();
    case Record::BgnLib:
        return gdsBeginLib();
    case Record::LibName:
        return gdsLibName();
    case Record::RefLibs:
        return gdsReadRefLibs();
    case Record::Units:
        return gdsUnits();
    case Record::BgnStr:
        return gdsBeginStr();
    case Record::StrName:
        // Opens the cell first, since the records of the body go into the view that this sets. The
        // body is then read up to its ENDSTR, so the caller goes on with a library record.
        gdsStrName();
        return gdsReadStr();
    case Record::EndLib:
        return gdsEndLib();
    default:
        return skipRecord();
    }
}

// Passes over a record that has no handler where it stands, unless it is structural: a BOUNDARY
// directly in the library fails. The dump comes first so that it shows the offending record.
void Reader::skipRecord()
{
    dumpUnknownRecord();
    if (isStructural(m_records.type()))
        m_records.fail(cppFormat("a record of type %d is out of place", int(m_records.type())).c_str());
}

void Reader::dumpUnknownRecord()
{
    if (!m_dump)
        return;
    const std::string_view data = m_records.data();
    dump("Unknown record type: ", int(m_records.type()), ", length: ", data.size(),
         " for cell: ", m_structureName);
    dump("Data (hex): ");
    // Sixteen bytes to a row; the byte at index 15 ends the first.
    for (size_t i = 0; i < data.size(); ++i)
        m_dump->printf("%2x  %s", uint8_t(data[i]), i % 16 == 15 ? "\n" : "");
    dump("End of Data.");
}

void Reader::dumpNumber(const char* title, double value)
{
    if (m_dump)
        dump(title, cppFormat("%g", value));
}

void Reader::gdsReadHeader()
{
    if (checkLength(2, "gdsReadHeader"))
        dump("GDS file version : ", m_records.readShort());
}

// The libraries named are reported but not opened.
void Reader::gdsReadRefLibs()
{
    std::string names;
    m_records.readString(names);
    dump("Reference Libs : ", names);
    db::warnNoPrompt("Reference library %s declared, ignored.\n", names.c_str());
}

void Reader::readDates(const char* title, cdb::Date& created, cdb::Date& modified)
{
    // The record holds the creation date before the modification date, and each call takes the
    // next one, so the order of these lines matters.
    created = m_records.readDate();
    modified = m_records.readDate();
    if (m_dump)
        dump(title, "\nCreated: ", dateText(created), "\nModified: ", dateText(modified));
}

void Reader::gdsBeginLib()
{
    // Two dates of six 2-byte numbers make 24 bytes.
    if (checkLength(24, "gdsBeginLib"))
        readDates("Begin Library Definition", m_lib.createDate, m_lib.modDate);
}

void Reader::gdsLibName()
{
    std::string name;
    m_records.readString(name);
    dump("Library name : ", name);
    // A library that already has a name keeps it unless the options ask for the file's.
    if (m_options.renameLibrary || *m_lib.libName() == '\0')
        m_lib.libName(name);
}

void Reader::gdsUnits()
{
    // Set before the length is checked, so that a malformed UNITS record is not also reported as
    // missing at the end.
    m_hasUnits = true;
    if (!checkLength(16, "gdsUnits"))
        return;
    const double userUnits = m_records.readDouble();
    const double metres = m_records.readDouble();
    const bool isPositive = userUnits > 0 && metres > 0;

    // A user unit of 0.001 gives 1000 database units. Zero stands for units that cannot be used.
    int dbuPerUU = isPositive ? dbRound(1 / userUnits) : 0;
    if (isPositive && (dbuPerUU < 100 || dbuPerUU > 10000)) {
        db::warnNoPrompt("Bad user units - setting to 1000\n");
        // Falls back on the physical size: with 1e-9 metres to the database unit, a micron holds
        // 1000. A quotient that does not fit gives 0.
        dbuPerUU = dbFits(micron / metres) ? dbRound(micron / metres) : 0;
    }
    dump("dbuPerUU : ", dbuPerUU, "\tdb units : ", cppFormat("%g", metres));
    // Leaves the library's units and the scale as they were.
    if (dbuPerUU == 0)
        return m_records.report(cppFormat("the units %g and %g are ignored", userUnits, metres));

    // The product is the user unit in metres: 1000 * 1e-9 is a micron.
    if (std::abs(dbuPerUU * metres - micron) < 1e-10)
        db::infoNoPrompt("GDS User units are microns\n");
    db::infoNoPrompt("GDS Database unit is %g metres\n", metres);
    db::infoNoPrompt("GDS Database units per user unit are %d\n", dbuPerUU);
    if (m_options.useFileUnits)
        adoptUnits(dbuPerUU, metres);
    else
        scaleToLibraryUnits(dbuPerUU, metres);
}

void Reader::adoptUnits(int dbuPerUU, double metres)
{
    // A library that keeps its units takes the file's coordinates scaled to them instead.
    if (!m_lib.setDbuPerUU(dbuPerUU))
        return scaleToLibraryUnits(dbuPerUU, metres);
    m_lib.metresPerDbu = metres;
}

void Reader::scaleToLibraryUnits(int dbuPerUU, double metres)
{
    if (m_lib.dbuPerUU() < dbuPerUU) {
        db::errorNoPrompt("GDS units %d greater than library units %d, rounding errors may occur!\n",
                          dbuPerUU, m_lib.dbuPerUU());
    }
    // With 1000 units in the library and 2000 in the file the scale is 0.5, so an odd coordinate
    // falls between two library units. A file unit of 0.5e-9 metres then gives 1e-9 for the
    // library's.
    m_unitScale = double(m_lib.dbuPerUU()) / dbuPerUU;
    db::warnNoPrompt("Library dbuPerUU is %d, scale factor set to %f\n", m_lib.dbuPerUU(), m_unitScale);
    m_lib.metresPerDbu = metres / m_unitScale;
}

void Reader::gdsEndLib()
{
    dump("End Library Definition");
    if (!m_hasUnits)
        m_records.report("the library has no UNITS record");
    // Only the checksum at the end of a gzip file shows that what came out of it was right.
    while (m_options.gzip && !m_stream.eof())
        m_stream.read(progressStep);
}

void Reader::gdsBeginStr()
{
    // BGNSTR comes before STRNAME, so the dates are kept until the name is known and the cell can
    // be opened.
    if (checkLength(24, "gdsBeginStr"))
        readDates("Begin Cell Definition", m_created, m_modified);
}

void Reader::gdsStrName()
{
    m_placed.clear();
    // The member first receives the name from the file, then the cell name found for it, which is
    // used from here on.
    m_structureName = m_cells.cellNameOf(m_records.readString(m_structureName), m_structureName);
    dump("Cell Name : ", m_structureName);
    if (m_options.reportCells)
        db::infoNoPrompt("Reading cell %s\n", m_structureName.c_str());

    const CellResolver::Opened opened = m_cells.open(m_structureName, m_created, m_modified);
    m_view = opened.view;
    // The body of an ignored structure is still read record by record, which brings the stream to
    // its ENDSTR.
    m_ignoresStructure = opened.isIgnored;
    if (opened.isIgnored)
        dump("Duplicate STRUCT will be ignored for cell: ", m_view->cellName());
    else if (opened.existed && m_options.duplicates == Duplicates::Merge)
        dump("Merging STRUCT data for cell: ", m_view->cellName());

    // The offsets are in user units: 1.5 at 1000 units becomes 1500. They are converted here, not
    // at the start, because UNITS may have changed the library's resolution. When both are below
    // 0.001, `m_offset` is not touched.
    if (std::max(std::abs(m_options.xOffset), std::abs(m_options.yOffset)) >= 0.001) {
        m_offset = {dbTruncate(inRange(m_options.xOffset * m_lib.dbuPerUU())),
                    dbTruncate(inRange(m_options.yOffset * m_lib.dbuPerUU()))};
    }
}

void Reader::gdsReadStr()
{
    while (gdsReadRecord() != Record::EndStr)
        gdsReadStructureRecord();
    gdsEndStr();
}

void Reader::gdsReadStructureRecord()
{
    switch (m_records.type()) {
    case Record::Boundary:
        return gdsReadElement(ElementKind::Boundary);
    case Record::Path:
        return gdsReadElement(ElementKind::Path);
    case Record::Box:
        return gdsReadElement(ElementKind::Box);
    case Record::Sref:
        return gdsReadElement(ElementKind::Sref);
    case Record::Aref:
        return gdsReadElement(ElementKind::Aref);
    case Record::Text:
        return gdsReadElement(ElementKind::Text);
    case Record::Node:
    case Record::TextNode:
        return skipNode();
    case Record::PropAttr:
        return gdsReadPropAttr();
    // Outside an element, a property belongs to the cell.
    case Record::PropValue:
        return addCellProperty(gdsReadPropValue());
    default:
        return skipRecord();
    }
}

// Dumps the node and what follows up to its ENDEL. A structural record before that, such as a
// BOUNDARY, fails in `skipRecord` and is not swallowed.
void Reader::skipNode()
{
    do
        skipRecord();
    while (gdsReadRecord() != Record::EndEl);
    // The ENDEL is dumped directly, since `skipRecord` would reject it as structural.
    dumpUnknownRecord();
}

void Reader::gdsEndStr()
{
    dump("End Cell Definition");
    // The via test comes before `m_view` is cleared, as the message needs the view.
    if (m_view && m_options.detectVias && gdsIsViaCell())
        db::infoNoPrompt("Identified via cell %s\n", m_view->cellName());
    m_view = nullptr;
}

} // namespace io::gds
