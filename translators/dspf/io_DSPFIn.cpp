// The lines of the file and its keywords.
#include "translators/dspf/io_DSPFIn.h"

#include "libcpp/cpp_exception.h"
#include "translators/common/progress.h"
#include "translators/dspf/dspfSubckt.h"

namespace {

struct Options {
    // Without a value every net is accepted; an empty set accepts none.
    std::optional<cppStringSet> netFilter;
    bool readCaps;
    bool readRes;
    bool readInsts;
    bool replaceCell;
    std::string layerPurpose;
};

// A null list means no filter, not an empty one.
std::optional<cppStringSet> namesIn(const char* list)
{
    if (!list)
        return std::nullopt;
    cppStringSet names;
    for (const std::string_view name : cppSplit(list))
        names.emplace(name);
    return names;
}

std::string withoutQuotes(std::string_view text)
{
    std::string plain(text);
    std::erase(plain, '"');
    return plain;
}

// Compares beginnings, so a keyword with something appended is passed over as well.
bool isIgnoredKeyword(std::string_view keyword)
{
    static constexpr std::string_view ignored[] = {"*|DSPF",
                                                   "*|BUSBIT",
                                                   "*|DATE",
                                                   "*|VENDOR",
                                                   "*|PROGRAM",
                                                   "*|VERSION",
                                                   "*|GLOBAL_TEMPERATURE",
                                                   "*|DeviceFingerDelim"};
    return std::ranges::any_of(ignored, [&](std::string_view each) { return keyword.starts_with(each); });
}

} // namespace

// Reads the file in one pass. A .SUBCKT line finishes the previous subcircuit and opens the next,
// `m_subckt` takes the nodes and elements in between, and the end of the file finishes the last
// one. What needs the whole subcircuit, such as instance pins and waiting wires, is left to
// `finishSubckt`.
class io_DSPFIn::Parser {
public:
    Parser(const char* fileName, cdb::library& lib, Options options)
        : m_fileName(fileName), m_file(m_fileName), m_lib(lib), m_options(std::move(options))
    {}

    void read();
    cdb::cellView* view() const { return m_view; }
    uint64_t fileSize() const { return m_file.size(); }

private:
    void parseLine();
    void processKeyword();
    void processNodes(void (io::DspfSubckt::*process)(io::DspfLine::Tokens));
    void processDesign() const;
    void processGroundNet();
    void processNet();
    void processSubckt();
    void finishSubckt();
    /// Whether a view is open. The first line that finds none is reported.
    bool hasSubckt();

    // Stands before `m_file`, which is initialised from it: members are initialised in the order
    // of their declaration.
    std::string m_fileName;
    cppStreamReader m_file;
    cdb::library& m_lib;
    Options m_options;
    io::DspfLine m_line;
    // `m_subckt` refers to this object, so a *|DIVIDER or *|DELIMITER line also takes effect after
    // the .SUBCKT line.
    io::DspfSyntax m_syntax;

    // Stays set when its subcircuit is finished, so that `view()` gives the last one opened.
    cdb::cellView* m_view = nullptr;
    std::optional<io::DspfSubckt> m_subckt;
    /// Before the first `.SUBCKT` and after an `.ENDS`, where the header of the next one stands.
    bool m_isInHeader = true;
    // Ground nets named in the header, kept until there is a view to create them in.
    std::vector<std::string> m_nextGroundNets;
    // False within the block of a net that the filter rejects; the next *|NET or .SUBCKT line sets
    // it anew.
    bool m_netAccepted = true;
    bool m_hasReportedStrayLine = false;
    io::WarningLimit m_badResistors{io::WarningLimit::NoticeFollowsLast,
                                    "Further errors will be suppressed\n", db::Severity::Error};
};

void io_DSPFIn::Parser::read()
{
    const unsigned progressStep = fileSize() < 1'000'000 ? 10'000 : 100'000;
    while (m_line.read(m_file)) {
        // The number also counts continuation lines, so it can jump over a multiple of the step;
        // that message is then left out.
        if (m_line.number() % progressStep == 0) {
            db::infoNoPrompt("Reading line %u\n", m_line.number());
            io::processEvents();
        }
        // A fault costs only the rest of its own line.
        try {
            parseLine();
        } catch (const io::DspfFault& fault) {
            m_line.report(fault.what());
        }
    }
    // No further .SUBCKT line follows to finish the last subcircuit.
    finishSubckt();
    m_badResistors.reportCount("Bad resistors");
    if (!m_view)
        db::error("No .SUBCKT found in dspf file %s\n", m_fileName.c_str());
}

void io_DSPFIn::Parser::parseLine()
{
    // `read` returns true only with at least one token, and no token is empty, so `front()` has a
    // character.
    const std::string_view first = m_line[0];
    switch (cppToUpper(first.front())) {
    case '*':
        if (first.starts_with("*|"))
            processKeyword();
        break;
    // Names that begin with "CC" are read even if `readCaps` is off or the net is rejected.
    case 'C':
        // A coupling capacitor stands in the block of only one of its two nets.
        if ((cppStartsWithNoCase(first, "CC") || (m_netAccepted && m_options.readCaps)) && hasSubckt())
            m_subckt->processCapacitor(m_line);
        break;
    case 'R':
        if (m_netAccepted && m_options.readRes && hasSubckt())
            m_subckt->processResistor(m_line);
        break;
    // Devices belong to no single net, so the net filter does not apply to them.
    case 'M':
    case 'X':
        if (m_options.readInsts && hasSubckt())
            m_subckt->processInst(m_line);
        break;
    default:
        // .ENDS only marks the header of the next subcircuit. The current one stays open until the
        // next .SUBCKT line or the end of the file.
        if (cppStartsWithNoCase(first, ".SUBCKT"))
            processSubckt();
        else if (cppStartsWithNoCase(first, ".ENDS"))
            m_isInHeader = true;
    }
}

// The four keywords of nets and nodes must match whole; the others need only begin as given here.
void io_DSPFIn::Parser::processKeyword()
{
    const std::string_view keyword = m_line[0];
    if (keyword == "*|S")
        processNodes(&io::DspfSubckt::processSubNode);
    else if (keyword == "*|I")
        processNodes(&io::DspfSubckt::processInstPin);
    else if (keyword == "*|P")
        processNodes(&io::DspfSubckt::processPin);
    else if (keyword == "*|NET")
        processNet();
    else if (keyword.starts_with("*|DESIGN"))
        processDesign();
    else if (keyword.starts_with("*|DIVIDER"))
        m_syntax.divider = m_line[1].front();
    else if (keyword.starts_with("*|DELIMITER"))
        m_syntax.delimiter = m_line[1].front();
    else if (keyword.starts_with("*|GROUND_NET"))
        processGroundNet();
    else if (!isIgnoredKeyword(keyword))
        m_line.report("Unknown keyword " + std::string(keyword));
}

// Calls `process` once for each pair of brackets: `*|S (a:1 0 0) (a:2 5 0)` declares two nodes.
// The fields hold only until the next `takeGroup`, so `process` must copy what it keeps. A fault
// in one group also skips the groups after it.
void io_DSPFIn::Parser::processNodes(void (io::DspfSubckt::*process)(io::DspfLine::Tokens))
{
    if (!m_netAccepted || !hasSubckt())
        return;
    for (auto fields = m_line.takeGroup(); !fields.empty(); fields = m_line.takeGroup())
        (*m_subckt.*process)(fields);
}

void io_DSPFIn::Parser::processDesign() const
{
    // In a header the name belongs to a subcircuit that is not open yet, so there is nothing to
    // compare it with.
    if (m_subckt && !m_isInHeader && withoutQuotes(m_line[1]) != m_view->cellName())
        db::error("DESIGN does not match .SUBCKT cell name!\n");
}

void io_DSPFIn::Parser::processGroundNet()
{
    if (m_subckt && !m_isInHeader)
        m_subckt->beginNet(m_line[1]);
    else
        m_nextGroundNets.emplace_back(m_line[1]);
}

// *|NET name capacitance
void io_DSPFIn::Parser::processNet()
{
    if (!hasSubckt())
        return;
    // Done first, so that if the name is missing and `m_line[1]` throws, the following nodes do
    // not end up in the previous net.
    m_subckt->leaveNet();
    m_netAccepted = !m_options.netFilter || m_options.netFilter->contains(m_line[1]);
    if (m_netAccepted)
        m_subckt->beginNet(m_line[1]).setTotalCapacitance(m_line.size() > 2 ? float(m_line.value(2)) : 0);
}

// .SUBCKT cell pin...
void io_DSPFIn::Parser::processSubckt()
{
    // The previous subcircuit still draws into its view, so it has to finish before a view of the
    // same name may be deleted below.
    finishSubckt();
    const std::string cellName = withoutQuotes(m_line[1]);
    if (cellName.empty())
        throw io::DspfFault("Empty cell name");
    if (m_options.replaceCell)
        m_lib.dbDeleteCellView(cellName, "layout");
    m_view = m_lib.dbOpenCellView(cellName, "layout", 'a');
    for (const std::string_view name : m_line.from(2))
        m_view->dbCreatePin(name, m_view->dbCreateNet(name), db_PinDirection::Inout);

    m_subckt.emplace(*m_view, m_syntax, m_options.layerPurpose, m_badResistors);
    m_isInHeader = false;
    m_netAccepted = true;
    // The list is emptied as it is taken, so the names go to this subcircuit only. The last of
    // them is left as the current net.
    for (const std::string& name : std::exchange(m_nextGroundNets, {}))
        m_subckt->beginNet(name);
}

// Does nothing without an open subcircuit, as at the first .SUBCKT line. Otherwise the pins are
// connected before `finish` updates the view, and `m_subckt` goes last.
void io_DSPFIn::Parser::finishSubckt()
{
    if (!m_subckt)
        return;
    if (m_options.readInsts) {
        db::info("Reading pass 2\n");
        m_subckt->connectInstances();
    }
    db::info("Optimising...\n");
    io::processEvents();
    m_subckt->finish();
    m_subckt.reset();
}

bool io_DSPFIn::Parser::hasSubckt()
{
    // The flag is touched only when no subcircuit is open, and it is never reset, so there is one
    // report per file.
    if (!m_subckt && !std::exchange(m_hasReportedStrayLine, true))
        m_line.report("Skipping what stands outside a .SUBCKT, first");
    return m_subckt.has_value();
}

io_DSPFIn::io_DSPFIn(const char* fileName, const char* libName, const char* netFilter, bool readCaps,
                     bool readRes, bool readInsts, bool replaceCell, const char* layerPurpose)
{
    cppCheckPointer(fileName, "fileName");
    cppCheckPointer(libName, "libName");
    cdb::library& lib = *db::createLib(libName);
    const Options options{namesIn(netFilter), readCaps,    readRes,
                          readInsts,          replaceCell, layerPurpose ? layerPurpose : "drawing"};
    // If the file can't be opened, `m_parser` stays empty: `read` then does nothing, `cv` gives
    // null and `getFileSize` gives 0.
    try {
        m_parser = std::make_unique<Parser>(fileName, lib, options);
    } catch (const cppException&) {
        db::errorNoPrompt("Unable to open dspf file %s for read\n", fileName);
    }
}

// Defined here because `Parser` is a complete type only after its definition above, and destroying
// it needs that.
io_DSPFIn::~io_DSPFIn() = default;

void io_DSPFIn::read()
{
    if (m_parser)
        m_parser->read();
}

// Null until a .SUBCKT line has opened a view; with several subcircuits, the view of the last.
cdb::cellView* io_DSPFIn::cv() const
{
    return m_parser ? m_parser->view() : nullptr;
}

uint64_t io_DSPFIn::getFileSize() const
{
    return m_parser ? m_parser->fileSize() : 0;
}
