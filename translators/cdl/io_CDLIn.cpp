// Lines, keywords and subcircuits.
#include "translators/cdl/io_CDLIn.h"

#include "libcpp/cpp_exception.h"
#include "translators/cdl/cdlDevices.h"
#include "translators/cdl/cdlLines.h"

#include <cmath>

// A file that cannot be opened is reported rather than thrown. `m_lines` then stays null, which
// `readLine` takes for the end of the input, so `read` finds no lines and the library is still
// there.
io_CDLIn::io_CDLIn(const char* fileName, const char* libName)
{
    cppCheckPointer(fileName, "fileName");
    cppCheckPointer(libName, "libName");
    m_library = db::createLib(libName);
    try {
        m_lines = std::make_unique<io::CdlLines>(fileName);
    } catch (const cppException& failure) {
        db::error("%s", failure.what());
    }
}

io_CDLIn::~io_CDLIn() = default;

namespace {

/// Whether `view` stands for a subcircuit that no netlist has defined.
bool isLeaf(const cdb::cellView& view)
{
    const char* action = view.dbGetStringProp("nlAction");
    return action && cppIsEqual(action, "ignore");
}

} // namespace

io_CDLIn::Fields io_CDLIn::tokens() const
{
    return m_lines ? m_lines->words() : Fields();
}

int io_CDLIn::lineNumber() const
{
    return m_lines ? m_lines->number() : 0;
}

// Calls are connected only after the last line, when every subcircuit of the file has been opened,
// so a call may stand above the definition it needs.
void io_CDLIn::read()
{
    while (readLine())
        parseLine();
    connectOpenCalls();
    m_unknownTokens.reportCount("Unknown tokens");
    m_unknownKeywords.reportCount("Unknown keywords");
}

bool io_CDLIn::readLine()
{
    return m_lines && m_lines->next();
}

void io_CDLIn::parseLine()
{
    if (tokens().empty() || tokens()[0].starts_with('*'))
        return;
    if (tokens()[0].starts_with('.'))
        processKeyWord();
    else
        m_unknownTokens([&] {
            db::error("Unknown token %s at line %d (device outside .subckt?)\n",
                      cppPrintable(tokens()[0]).c_str(), lineNumber());
        });
}

void io_CDLIn::processKeyWord()
{
    static constexpr std::string_view ignored[] = {".PARAM", ".GLOBAL", ".INCLUDE", ".PIN", ".END"};
    if (m_lines->is(".SUBCKT"))
        processSubCkt();
    else if (std::ranges::none_of(ignored, [&](std::string_view keyword) { return m_lines->is(keyword); }))
        m_unknownKeywords([&] {
            db::warn("Unknown keyword %s at line %d\n", cppPrintable(tokens()[0]).c_str(), lineNumber());
        });
}

void io_CDLIn::processSubCkt()
{
    openSubCkt(tokens().subspan(1));
    // The loop stops at .ENDS, whose word is then still in `tokens()`, or at the end of the input,
    // which leaves none. The check for a missing .ENDS below relies on that difference.
    while (readLine() && !m_lines->is(".ENDS")) {
        const std::string_view first = tokens()[0];
        if (!first.starts_with('*')) {
            processElement();
            incrOrigin();
        } else if (m_lines->is("*.PININFO")) {
            // Has to be tested before the general "*." case, which would report it as unsupported.
            // Other lines that start with '*' are plain comments and are skipped.
            processPinInfo();
        } else if (first.starts_with("*.")) {
            db::error("Unsupported token %s at line %d\n", first.data(), lineNumber());
        }
    }
    // A header without a name opens no view, yet its body has been read up to .ENDS, so those
    // lines are not reported as devices outside a subcircuit.
    if (!m_cellView)
        return;
    if (tokens().empty())
        io::warnOfMissingEnds(m_cellView->cellName(), lineNumber());
    m_cellView->createDate(db_DateTime());
    m_cellView->update();
}

void io_CDLIn::openSubCkt(Fields header)
{
    resetOrigin();
    // Cleared first, so that a header without a name cannot leave the previous subcircuit open for
    // the lines that follow.
    m_cellView = nullptr;
    if (header.empty())
        return db::error("Subckt name missing at line %d\n", lineNumber());

    const char* name = header[0].data();
    // Looked up before the view is opened for writing, after which one of that name would exist in
    // any case.
    const cdb::cellView* earlier = m_library->dbFindCellViewByName(name, "netlist");
    // The calls of a leaf that an earlier read made are connected to its pins by position.
    if (earlier && (m_openCalls.contains(earlier) || io::deviceKindOf(*earlier) || isLeaf(*earlier)))
        db::warn("Subckt %s at line %d replaces the subckt or model of that name\n", name, lineNumber());
    m_cellView = m_library->dbOpenCellView(name, "netlist", 'w');
    // A repeated definition drops the calls collected for the earlier body, and the view keeps its
    // single place in `m_subCkts`.
    if (m_openCalls.insert_or_assign(m_cellView, std::vector<OpenCall>()).second)
        m_subCkts.push_back(m_cellView);

    std::string pinOrder;
    for (const std::string_view pin : io::positionalWords(header.subspan(1))) {
        // A repeated pin is warned about but keeps its position: the header pins A B A give the
        // order "A B A ".
        if (m_cellView->dbFindPinByName(pin))
            io::warnOfRepeatedPin(pin.data(), name, lineNumber());
        pinOrder.append(pin).push_back(' ');
        // Inout holds until a *.PININFO line names another direction.
        m_cellView->dbCreatePin(pin, m_cellView->dbCreateNet(pin), db_PinDirection::Inout);
    }
    m_cellView->dbAddProp("pinorder", pinOrder);
}

void io_CDLIn::processPinInfo()
{
    for (const std::string_view word : tokens().subspan(1)) {
        const io::CdlPinInfo info(word);
        const std::string direction = cppToUpper(info.direction);
        cdb::pin* pin = m_cellView ? m_cellView->dbFindPinByName(info.pin) : nullptr;
        if (!pin)
            db::error("Pin %s not found at line %d\n", info.pin.c_str(), lineNumber());
        else if (direction == "I")
            pin->setDirection(db_PinDirection::Input);
        else if (direction == "O")
            pin->setDirection(db_PinDirection::Output);
        else if (direction == "B")
            pin->setDirection(db_PinDirection::Inout);
        else
            db::error("Unknown pin direction %s at line %d\n", info.direction.c_str(), lineNumber());
    }
}

// Case matters in the suffix: "1.5m" gives 0.0015 and "1.5M" gives 1500000. The suffix is also
// removed from the caller's `text`.
double io_CDLIn::getValue(std::string& text, bool& ok)
{
    static constexpr std::pair<char, double> suffixes[] = {
        {'a', 1e-18}, {'f', 1e-15}, {'p', 1e-12}, {'u', 1e-6}, {'m', 1e-3}, {'K', 1e3}, {'M', 1e6}};
    double multiplier = 1;
    for (const auto& [letter, value] : suffixes) {
        if (text.ends_with(letter)) {
            std::erase(text, letter);
            multiplier = value;
        }
    }
    // Text that is no number becomes NAN, which survives the multiplication, so one test catches
    // it as well as an overflow. The result is then 0 with `ok` false.
    const double number = cppToNumber<double>(text).value_or(NAN) * multiplier;
    ok = std::isfinite(number);
    return ok ? number : 0;
}

void io_CDLIn::incrOrigin()
{
    // With 1000 database units per user unit the pitch is 5000. A column takes y from 0 to 50000,
    // which is 11 places, and the next starts at y = 0, one pitch further along x.
    const int64_t pitch = int64_t(5) * m_library->dbuPerUU();
    if (m_origin.y >= 10 * pitch)
        m_origin = cdb::Point{m_origin.x, 0}.shifted(pitch, 0);
    else
        m_origin = m_origin.shifted(0, pitch);
}
