#include "translators/eco/io_EcoIn.h"

#include "libcdb/library.h"
#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_streamreader.h"

namespace {

constexpr int statementLimit = 4096;

bool isVerb(std::string_view word)
{
    return word == "Add" || word == "Attach" || word == "Change" || word == "Delete" || word == "Detach";
}

bool isObjectKind(std::string_view word)
{
    return word == "Cell" || word == "Net" || word == "Pin";
}

/// Throws when `word` is missing.
std::string require(const char* word, const char* role, const char* handler)
{
    cppCheckPointer(word && *word ? word : nullptr, cppFormat("%s in %s", role, handler).c_str());
    return word;
}

struct InstancePin {
    std::string instName;
    std::string pinName;
};

/// Splits "inst.pin". The instance's name may hold dots too.
InstancePin requireInstancePin(const char* word, const char* handler)
{
    const std::string text = require(word, "instName", handler);
    const size_t dot = text.rfind('.');
    return {require(text.substr(0, dot).c_str(), "instName", handler),
            require(dot == std::string::npos ? nullptr : text.c_str() + dot + 1, "pinName", handler)};
}

/// Whether the instance can have a terminal of that name. One of a missing master may have any.
bool hasPin(const cdb::inst& instance, const std::string& pinName)
{
    const cdb::cellView* master = instance.getMaster();
    if (!master || master->dbFindPinByName(pinName))
        return true;
    db::warnNoPrompt("Pin %s not found on inst master for %s; nothing is connected\n", pinName.c_str(),
                     instance.name());
    return false;
}

void connect(cdb::inst& instance, const std::string& pinName, cdb::net& net)
{
    cdb::instPin* terminal = instance.dbCreateInstPin(&net, pinName);
    terminal->setSpecial(net.isSpecial() && terminal->isSupplyPin());
}

} // namespace

io_EcoIn::io_EcoIn(const char* fileName)
{
    cppCheckPointer(fileName, "fileName");
    m_fileName = fileName;
}

bool io_EcoIn::runECO(unsigned int, cdb::cellView* cellView)
{
    cppCheckPointer(cellView, "cellView pointer");
    m_cellView = cellView;
    std::optional<cppStreamReader> file;
    try {
        file.emplace(m_fileName);
    } catch (const cppException&) {
        db::errorNoPrompt("Unable to open ECO file %s for read\n", m_fileName.c_str());
        return false;
    }

    m_line = 1;
    while (getLine(*file)) {
        const auto words = cdb::wlist::parseString(m_stmt, "\n\t ");
        const char* first = words.car() ? words.car() : ";";
        if (!cppIsEqual(first, "-")) {
            db::errorNoPrompt("Expecting '-', got %s at line %u\n", first, m_line);
            return false;
        }
        runStatement(words.cdr());
    }
    const bool isComplete = cppTrim(m_stmt).empty();
    if (!isComplete)
        db::errorNoPrompt("Statement without ';' at line %u\n", m_line);
    return isComplete;
}

/// Reads the text up to the next ';' into `m_stmt`; false when the file ends first.
bool io_EcoIn::getLine(cppStreamReader& file)
{
    m_stmt.clear();
    std::string comment;
    int length = 0;
    for (int c = file.getc(); c != cppStreamReader::endOfData; c = file.getc()) {
        if (c == ';')
            return true;
        if (c == '#' || c == '*') {
            file.readLine(comment);
            ++m_line;
            continue;
        }
        // A line end does not separate words.
        if (c == '\n')
            ++m_line;
        else if (c != '\r')
            m_stmt += static_cast<char>(c);
        if (++length >= statementLimit)
            cppThrow(cppFormat("Line %u too long (more than %d chars)", m_line, statementLimit));
    }
    return false;
}

void io_EcoIn::runStatement(const cdb::wlist& words)
{
    static constexpr struct {
        std::string_view verb;
        std::string_view kind;
        /// Null for a statement that has no effect.
        void (io_EcoIn::*handler)(const cdb::wlist&);
    } statements[] = {
        {"Add", "Cell", &io_EcoIn::ecoAddCell},
        {"Add", "Net", &io_EcoIn::ecoAddNet},
        {"Add", "Pin", nullptr},
        {"Delete", "Cell", &io_EcoIn::ecoDeleteCell},
        {"Delete", "Net", &io_EcoIn::ecoDeleteNet},
        {"Delete", "Pin", nullptr},
        {"Attach", "Pin", &io_EcoIn::ecoAttachPin},
        {"Detach", "Pin", &io_EcoIn::ecoDetachPin},
        {"Change", "Pin", &io_EcoIn::ecoChangePin},
        {"Change", "Cell", &io_EcoIn::ecoChangeCell},
    };

    const char* verb = words.nthelem(1);
    const char* kind = words.nthelem(2);
    if (verb && isObjectKind(verb))
        cppThrow(cppFormat("Expecting one of Add, Detach, Delete, Change, Attach, got : %s\n", verb));
    if (verb && !isVerb(verb))
        cppThrow(cppFormat("Unknown keyword : %s\n", verb));
    if (!kind) {
        db::errorNoPrompt("Expecting %s at line %u\n", verb ? "an object kind" : "a verb", m_line);
        return;
    }
    for (const auto& statement : statements) {
        if (statement.verb != verb || statement.kind != kind)
            continue;
        if (statement.handler)
            (this->*statement.handler)(words.cdr().cdr());
        return;
    }
    cppThrow(cppFormat("%s token : %s\n", isVerb(kind) || isObjectKind(kind) ? "Bad" : "Unknown", kind));
}

cdb::inst* io_EcoIn::findInst(const std::string& name, const char* handler) const
{
    cdb::inst* instance = m_cellView->dbFindInstByName(name);
    if (!instance)
        db::errorNoPrompt("Can't find inst %s for %s!\n", name.c_str(), handler);
    return instance;
}

// - Add Cell INST to Model MASTER
void io_EcoIn::ecoAddCell(const cdb::wlist& arguments)
{
    const std::string instName = require(arguments.nthelem(1), "instName", __func__);
    const std::string cellName = require(arguments.nthelem(4), "cellName", __func__);
    const cdb::MasterName master{m_cellView->libName(), cellName, "abstract"};
    if (m_cellView->dbFindInstByName(instName))
        db::errorNoPrompt("Can't create inst %s, master %s!\n", instName.c_str(), cellName.c_str());
    else if (!m_cellView->dbCreateInst(master, {}, R0, 1.0, instName)->getMaster())
        db::warnNoPrompt("Macro %s not found in library!\n", cellName.c_str());
}

// - Add Net NET
void io_EcoIn::ecoAddNet(const cdb::wlist& arguments)
{
    const std::string netName = require(arguments.nthelem(1), "netName", __func__);
    if (!m_cellView->dbCreateNet(netName))
        db::errorNoPrompt("Can't create net %s!\n", netName.c_str());
}

// - Delete Cell INST
void io_EcoIn::ecoDeleteCell(const cdb::wlist& arguments)
{
    m_cellView->dbDeleteObj(findInst(require(arguments.nthelem(1), "instName", __func__), __func__));
}

// - Delete Net NET
void io_EcoIn::ecoDeleteNet(const cdb::wlist& arguments)
{
    const std::string netName = require(arguments.nthelem(1), "netName", __func__);
    if (cdb::net* net = m_cellView->dbFindNetByName(netName))
        m_cellView->dbDeleteObj(net);
    else
        db::errorNoPrompt("Can't find net %s for ecoDeleteNet!\n", netName.c_str());
}

// - Attach Pin INST.PIN to Net NET
void io_EcoIn::ecoAttachPin(const cdb::wlist& arguments)
{
    const auto [instName, pinName] = requireInstancePin(arguments.nthelem(1), __func__);
    const std::string netName = require(arguments.nthelem(4), "netName", __func__);
    cdb::net* net = m_cellView->dbFindNetByName(netName);
    if (!net)
        db::errorNoPrompt("Can't find net %s for ecoAttachPin!\n", netName.c_str());
    else if (cdb::inst* instance = findInst(instName, __func__); instance && hasPin(*instance, pinName))
        connect(*instance, pinName, *net);
}

// - Detach Pin INST.PIN from Net NET
void io_EcoIn::ecoDetachPin(const cdb::wlist& arguments)
{
    const auto [instName, pinName] = requireInstancePin(arguments.nthelem(1), __func__);
    const std::string netName = require(arguments.nthelem(4), "netName", __func__);
    cdb::net* net = m_cellView->dbFindNetByName(netName);
    if (!net)
        db::errorNoPrompt("Cannot find net %s for ecoDetachPin!\n", netName.c_str());
    else if (findInst(instName, __func__) && !net->dbDeleteInstPin(instName, pinName))
        db::warnNoPrompt("Pin %s of inst %s is not on net %s\n", pinName.c_str(), instName.c_str(),
                         net->name());
}

// - Change Pin INST.PIN from Net OLD to Net NEW
void io_EcoIn::ecoChangePin(const cdb::wlist& arguments)
{
    const auto [instName, pinName] = requireInstancePin(arguments.nthelem(1), __func__);
    const std::string fromNet = require(arguments.nthelem(4), "fromNet", __func__);
    const std::string toNet = require(arguments.nthelem(7), "toNet", __func__);
    cdb::inst* instance = findInst(instName, __func__);
    if (!instance || !hasPin(*instance, pinName))
        return;
    if (cdb::net* former = m_cellView->dbFindNetByName(fromNet))
        former->dbDeleteInstPin(instName, pinName);
    connect(*instance, pinName, *m_cellView->dbCreateNet(toNet));
}

// - Change Cell INST from Model OLD to Model NEW
void io_EcoIn::ecoChangeCell(const cdb::wlist& arguments)
{
    const std::string instName = require(arguments.nthelem(1), "instName", __func__);
    const std::string fromName = require(arguments.nthelem(4), "fromName", __func__);
    const std::string toName = require(arguments.nthelem(7), "toName", __func__);
    cdb::inst* instance = findInst(instName, __func__);
    if (!instance)
        return;
    if (instance->cellName() != fromName) {
        db::errorNoPrompt("Component for inst %s should be %s, got %s\n", instName.c_str(), fromName.c_str(),
                          instance->cellName());
    } else if (cdb::cellView* master = m_cellView->lib()->dbOpenCellView(toName, "abstract", 'r')) {
        instance->setMaster(master);
    } else {
        db::errorNoPrompt("Macro %s not found in library!\n", toName.c_str());
    }
}

void io_EcoIn::placeInst(cdb::inst* inst)
{
    cppCheckPointer(inst, "inst");
    cdb::Rect neighbours;
    for (const cdb::instPin* terminal : inst->instPins()) {
        const cdb::net& net = *terminal->getNet();
        if (net.isSpecial())
            continue;
        if (net.getNumInstPins() < 2)
            db::warnNoPrompt("Inst %s net %s has %zu pins!\n", inst->name(), net.name(),
                             net.getNumInstPins());
        for (const cdb::instPin* other : net.instPins()) {
            // An instance at the origin has not been placed yet.
            if (other != terminal && other->getInst()->origin() != cdb::Point())
                neighbours += other->getInst()->origin();
        }
    }
    const cdb::Point centre = neighbours.isNull() ? cdb::Point() : neighbours.centre();
    db::infoNoPrompt("Placing inst %s at (%d %d)\n", inst->name(), centre.x, centre.y);
    inst->origin(centre);
}
