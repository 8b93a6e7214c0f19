// Element lines: devices and subcircuit calls.
#include "translators/cdl/io_CDLIn.h"

#include "translators/cdl/cdlDevices.h"
#include "translators/cdl/cdlLines.h"

namespace {

using Fields = io_CDLIn::Fields;

// Given for kinds whose lines are not searched for a polarity; `createDevice` still needs one to
// hand to `drawMaster`.
constexpr char noPolarity = 'N';

/// Where the model stands on a line, behind the name and the nodes.
size_t modelPosition(const io::CdlDeviceKind& kind)
{
    // Word 0 is the name and the nodes follow it, so a kind with two terminals has its model at
    // word 3.
    return 1 + kind.terminals.size();
}

size_t bipolarModelPosition(Fields fields)
{
    // The test counts as 0 or 1, so a substrate node moves the model one word further along.
    return modelPosition(io::cdlBipolar) + io::hasSubstrateNode(fields);
}

/// The field at `position`; empty when the line ends, or its parameters begin, before that.
std::string_view positionalField(Fields fields, size_t position)
{
    return position < io::positionalWords(fields).size() ? fields[position] : std::string_view();
}

/// The model of a device that may have a value in its place; empty when it has none.
std::string_view optionalModel(const io::CdlDeviceKind& kind, Fields fields)
{
    const std::string_view word = positionalField(fields, modelPosition(kind));
    // In "C1 a b 10f" the word behind two nodes is a value and the result is empty; in "C1 a b
    // mycap" it is "mycap".
    return io::beginsLikeNumber(word) ? std::string_view() : word;
}

char polarityAt(Fields fields, size_t position)
{
    // A missing model also gives 'P', without effect, because `createWithModel` returns before it
    // uses the polarity.
    return positionalField(fields, position).starts_with('n') ? 'N' : 'P';
}

/// Stores a number as one, and anything else as it was written.
void addValue(cdb::inst& instance, std::string_view name, std::string_view text)
{
    // `getValue` removes the suffix from its argument, so it works on a copy and `text` stays
    // whole for the other branch. "10u" is stored as the number 1e-5, while "10x" stays text.
    std::string digits(text);
    bool isNumber = false;
    const double number = io_CDLIn::getValue(digits, isNumber);
    if (isNumber)
        instance.dbAddProp(name, number);
    else
        instance.dbAddProp(name, text);
}

void addDeviceParameters(cdb::inst& instance, const io::CdlDeviceKind& kind, Fields fields)
{
    // A word with a second '=', such as "a=b=c", is not stored as a named parameter. Of several
    // bare numbers the first becomes the value, since the property then exists: "10k 20k" keeps
    // 10k.
    for (const std::string_view field : fields) {
        const io::CdlParameter parameter(field);
        if (parameter.isNamed && parameter.value.find('=') == field.npos)
            addValue(instance, parameter.name, parameter.value);
        else if (kind.valueName && io::beginsLikeNumber(field) && !instance.dbFindProp(kind.valueName))
            addValue(instance, kind.valueName, field);
    }
}

void connect(cdb::inst& instance, Fields pins, Fields nodes)
{
    // Stopping at the shorter list leaves surplus pins open and surplus nodes unused.
    // `createDevice` relies on this, as it passes the rest of its line and the model and
    // parameters must not become nets.
    for (size_t i = 0; i < std::min(pins.size(), nodes.size()); ++i)
        instance.dbCreateInstPin(instance.owner()->dbCreateNet(nodes[i]), pins[i]);
}

/// The pins that the nodes of a call are connected to, in their order.
std::vector<std::string_view> pinsOfCall(const cdb::cellView& master)
{
    // An explicit order wins over the terminals of a device kind, and the master's own pin list is
    // the last resort.
    if (const char* pinOrder = master.dbGetStringProp("pinorder"))
        return cppSplit(pinOrder);
    if (const io::CdlDeviceKind* device = io::deviceKindOf(master))
        return device->terminals;
    std::vector<std::string_view> pins;
    for (const cdb::pin* pin : master.pins())
        pins.emplace_back(pin->name());
    return pins;
}

void connectCall(cdb::inst& instance, cdb::cellView& master, const io::CdlCall& call)
{
    const auto pins = pinsOfCall(master);
    // The writer takes its letter from this property, so the line goes out as a call again, with
    // its nodes in the order of the instance's pins, and not as a device line.
    if (io::deviceKindOf(master))
        instance.dbAddProp(io::cdlElementLetter, "X");
    // A mismatch is only reported. With four nodes and three pins, the first three are still
    // connected.
    if (pins.size() != call.nodes.size()) {
        io::warnOfNodeCount(instance.name(), instance.owner()->cellName(), call.nodes.size(),
                            master.cellName(), pins.size());
    }
    connect(instance, pins, call.nodes);
    if (!master.dbFindProp("type"))
        master.dbAddProp("type", "sub");
    // Words without a name are skipped here; unlike on a device line, a bare number has no
    // property to go to.
    for (const std::string_view field : call.parameters) {
        if (const io::CdlParameter parameter(field); parameter.isNamed)
            addValue(instance, parameter.name, parameter.value);
    }
}

} // namespace

void io_CDLIn::processElement()
{
    const Fields fields = tokens();
    // The first letter of the name decides, in either case. The line must have at least one word,
    // and that word must not be empty.
    switch (cppToUpper(fields[0][0])) {
    case 'M':
        createMOS(fields, polarityAt(fields, modelPosition(io::cdlMos)));
        break;
    case 'D':
        createDIO(fields);
        break;
    case 'R':
        createRES(fields);
        break;
    case 'C':
        createCAP(fields);
        break;
    case 'L':
        createIND(fields);
        break;
    case 'Q':
        createBIP(fields, polarityAt(fields, bipolarModelPosition(fields)));
        break;
    case 'J':
        createFET(fields, polarityAt(fields, modelPosition(io::cdlFet)));
        break;
    case 'X':
        createSUB(fields);
        break;
    default:
        db::error("Unsupported element %s at line %d\n", fields[0].data(), lineNumber());
    }
}

cdb::inst* io_CDLIn::createMOS(Fields fields, char polarity)
{
    return createWithModel(io::cdlMos, fields, modelPosition(io::cdlMos), polarity);
}

cdb::inst* io_CDLIn::createBIP(Fields fields, char polarity)
{
    // The substrate node stands behind the nodes that match the kind's terminals, so `connect`
    // never reaches it. Only the position of the model has to allow for it.
    if (io::hasSubstrateNode(fields))
        db::warn("Substrate node of bjt ignored at line %d\n", lineNumber());
    return createWithModel(io::cdlBipolar, fields, bipolarModelPosition(fields), polarity);
}

cdb::inst* io_CDLIn::createFET(Fields fields, char polarity)
{
    return createWithModel(io::cdlFet, fields, modelPosition(io::cdlFet), polarity);
}

cdb::inst* io_CDLIn::createDIO(Fields fields)
{
    return createWithModel(io::cdlDiode, fields, modelPosition(io::cdlDiode), noPolarity);
}

cdb::inst* io_CDLIn::createRES(Fields fields)
{
    // A model on the line does not choose the master here; `createDevice` keeps it as "modelName"
    // on the instance.
    return createDevice(io::cdlResistor, fields, io::cdlResistor.defaultMaster, noPolarity);
}

cdb::inst* io_CDLIn::createCAP(Fields fields)
{
    // Unlike a resistor's, a capacitor's model names its master. The default serves when a value,
    // or nothing, stands in that place.
    const std::string_view model = optionalModel(io::cdlCapacitor, fields);
    return createDevice(io::cdlCapacitor, fields, model.empty() ? io::cdlCapacitor.defaultMaster : model,
                        noPolarity);
}

cdb::inst* io_CDLIn::createIND(Fields fields)
{
    return createDevice(io::cdlInductor, fields, io::cdlInductor.defaultMaster, noPolarity);
}

cdb::inst* io_CDLIn::createWithModel(const io::CdlDeviceKind& kind, Fields fields, size_t modelAt,
                                     char polarity)
{
    const std::string_view model = positionalField(fields, modelAt);
    if (model.empty()) {
        db::error("Model name missing for %s at line %d\n", kind.noun, lineNumber());
        return nullptr;
    }
    return createDevice(kind, fields, model, polarity);
}

cdb::inst* io_CDLIn::createDevice(const io::CdlDeviceKind& kind, Fields fields, std::string_view model,
                                  char polarity)
{
    if (!m_cellView) {
        db::error("No current cellView for %s at line %d\n", kind.noun, lineNumber());
        return nullptr;
    }
    // Only the name and the nodes are required, as a value or nothing may stand in place of the
    // model. A kind with two terminals needs three words before its parameters.
    if (io::positionalWords(fields).size() < modelPosition(kind)) {
        db::error("Node missing for %s at line %d\n", kind.noun, lineNumber());
        return nullptr;
    }

    const cdb::cellView* master = m_library->dbFindCellViewByName(model, "netlist");
    // Kinds are compared by address, so callers must pass the shared kind objects and not copies.
    const bool isOtherKind = master && io::deviceKindOf(*master) != &kind;
    // The polarity matters only here: later devices of the same model reuse the symbol that the
    // first one drew.
    if (!master)
        kind.drawMaster(*m_library->dbOpenCellView(model, "netlist", 'w'), polarity);
    else if (isOtherKind)
        db::warn("Master %s at line %d exists, and is no %s\n", master->cellName(), lineNumber(), kind.noun);

    cdb::inst* instance = place(model, fields[0]);
    // Keeps the letter that was read, because the master's kind would give the writer a different
    // one.
    if (isOtherKind)
        instance->dbAddProp(io::cdlElementLetter, std::string(1, cppToUpper(fields[0][0])));
    // The pins are those of the kind that the line asks for, even when the master is of another
    // kind.
    connect(*instance, kind.terminals, fields.subspan(1));
    // All resistors share a master, and so do all inductors.
    if (const std::string_view own = optionalModel(kind, fields); kind.valueName && !own.empty())
        instance->dbAddProp("modelName", own);
    // Starts at the model's place, because a value may stand there: "R1 a b 10k w=2u" passes on
    // "10k" and "w=2u".
    addDeviceParameters(*instance, kind, fields.subspan(modelPosition(kind)));
    return instance;
}

cdb::inst* io_CDLIn::place(std::string_view master, std::string_view name)
{
    // The master is given by name and need not exist yet, which lets `createSUB` place calls to
    // subcircuits defined further down.
    return m_cellView->dbCreateInst({m_library->libName(), master, "netlist"}, m_origin, R0, 1.0, name);
}

void io_CDLIn::createSUB(Fields fields)
{
    const io::CdlCall call(fields);
    if (call.master.empty())
        return db::error("Model name missing for subckt call at line %d\n", lineNumber());
    if (!m_cellView)
        return db::error("No current cellView for subckt call at line %d\n", lineNumber());

    // A master that the library had before may yet be replaced by one with another pin order.
    cdb::inst& instance = *place(call.master, fields[0]);
    // The keys are subcircuits of this file, so a call whose master is null or comes from
    // elsewhere waits. Its words are copied into strings because they are needed again only after
    // the rest of the file has been read.
    if (m_openCalls.contains(instance.getMaster()))
        connectCall(instance, *instance.getMaster(), call);
    else
        m_openCalls[m_cellView].push_back({&instance, {fields.begin(), fields.end()}});
}

void io_CDLIn::connectOpenCalls()
{
    // Must come first: it gives the undefined subcircuits a master, without which the loop below
    // would skip their calls.
    makeLeaves();
    for (const cdb::cellView* subCkt : m_subCkts) {
        // The list is taken out of the map and an empty one left, so no call can be connected
        // twice.
        for (const OpenCall& call : std::exchange(m_openCalls[subCkt], {})) {
            const std::vector<std::string_view> fields(call.fields.begin(), call.fields.end());
            if (cdb::cellView* master = call.instance->getMaster())
                connectCall(*call.instance, *master, io::CdlCall(fields));
        }
    }

    // Views are updated on leaving them, so the masters below a subcircuit are up to date before
    // it is.
    cdb::hierarchyWalk mastersFirst;
    mastersFirst.onLeave = [](cdb::cellView& view) { view.update(); };
    for (cdb::cellView* subCkt : m_subCkts)
        mastersFirst.from(*subCkt);
}

// A subcircuit that no netlist defines, as a design kit's transistors often are not, is known by its calls
// alone. It becomes a leaf with a pin for each of their nodes, which the writers call but do not define.
void io_CDLIn::makeLeaves()
{
    // The vector keeps the leaves in the order of their first calls, and the map finds a leaf's
    // index by its name.
    std::vector<std::pair<std::string, size_t>> leaves;
    cppStringMap<size_t> leafByName;
    for (const cdb::cellView* subCkt : m_subCkts) {
        for (const OpenCall& call : m_openCalls[subCkt]) {
            if (call.instance->getMaster())
                continue;
            const std::vector<std::string_view> fields(call.fields.begin(), call.fields.end());
            // The size before the append is the index that a new leaf will get.
            const auto [entry, isNew] = leafByName.try_emplace(call.instance->cellName(), leaves.size());
            if (isNew)
                leaves.emplace_back(call.instance->cellName(), 0);
            // Taken after the append, which may move the elements. Calls with three and five nodes
            // give a leaf of five pins, and `connectCall` then warns of the shorter one.
            size_t& numPins = leaves[entry->second].second;
            numPins = std::max(numPins, io::CdlCall(fields).nodes.size());
        }
    }
    // Leaves are made only after all calls have been counted. Made earlier, a leaf would be found
    // as the master of later calls, and a longer one among them would be passed over.
    for (const auto& [name, numPins] : leaves) {
        db::warn("Subckt %s is not defined; it is called as a leaf of %zu pins\n", name.c_str(), numPins);
        cdb::cellView& leaf = *m_library->dbOpenCellView(name, "netlist", 'w');
        // Calls give no pin names, so position serves as the name: three nodes give pins "1", "2"
        // and "3".
        for (size_t position = 1; position <= numPins; ++position) {
            const std::string pin = std::to_string(position);
            leaf.dbCreatePin(pin, leaf.dbCreateNet(pin), db_PinDirection::Inout);
        }
        leaf.dbAddProp("type", "sub");
        // `io_CDLOut` knows an undefined cell by this value and drops trailing pins that a call
        // leaves unconnected, so a call with three nodes to a leaf of five pins is written with
        // three.
        leaf.dbAddProp("nlAction", "ignore");
        leaf.update();
    }
}
