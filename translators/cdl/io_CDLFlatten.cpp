// Reading the hierarchical netlist into the model.
#include "translators/cdl/io_CDLFlatten.h"

#include "libcdb/db.h"
#include "translators/cdl/cdlLines.h"
#include "translators/common/warningLimit.h"

#include <unordered_map>

using io::CdlParameter;
using io::CdlWords;

namespace {

/// An element whose nodes are followed by one word that is either its model or its value.
struct Primitive {
    // A string and not a character, because it is also the element's device name until a model is
    // found.
    const char* letter;
    cdlElementType type;
    // The nodes an element must have; a Q line may have one more, for the substrate.
    size_t numNodes;
    // The name given to a bare value: "1k" on an R line becomes "R=1k".
    std::string_view valueName;
};

const Primitive* findPrimitive(char letter)
{
    static constexpr Primitive primitives[] = {
        {"R", cdlElementType::Resistor, 2, "R"},    {"C", cdlElementType::Capacitor, 2, "C"},
        {"L", cdlElementType::Inductor, 2, "L"},    {"D", cdlElementType::Resistor, 2, "area"},
        {"Q", cdlElementType::Resistor, 3, "area"},
    };
    for (const Primitive& primitive : primitives) {
        // The letters of the table are upper case, so only the letter asked for is converted.
        if (primitive.letter[0] == cppToUpper(letter))
            return &primitive;
    }
    return nullptr;
}

bool isNumberOrExpression(std::string_view word)
{
    // The first character is read unchecked, so the word must not be empty. A quote or a brace
    // opens an expression.
    return io::beginsLikeNumber(word) || word[0] == '\'' || word[0] == '"' || word[0] == '{';
}

/// Makes a model or a named value of the element's first word, which has stood for either until now.
void settleValueWord(cdlElement& element, const Primitive& kind, const cppStringSet& parameters)
{
    // There is a first word, because readPrimitive() rejects a line with nothing behind the nodes.
    std::string& word = element.words().front();
    const CdlParameter parameter(word);
    const std::string prefix = std::string(kind.valueName) + '=';
    // A word that names a parameter of the subcircuit is a value too. With a parameter rval, "R1 a
    // b rval" gets "R=rval"; without it, rval becomes the model.
    if (isNumberOrExpression(word) || parameters.contains(word)) {
        word = prefix + word;
    } else if (cppIsEqualNoCase(parameter.name, kind.valueName)) {
        // Only the spelling of the name is settled here: "r=1k" becomes "R=1k". Any other named
        // word, such as "w=2u", stays as it is.
        word = prefix + std::string(parameter.value);
    } else if (!parameter.isNamed) {
        element.setDeviceName(word.c_str());
        element.words().erase(element.words().begin());
    }
}

/// Names are case-sensitive, as CDL's are. But SPICE's are not, and some generators spell a pin one way on
/// the .SUBCKT line and another way in the body. The sign of that is a pin to which nothing is connected.
void connectPinsInOtherCase(cdlSubckt& subckt)
{
    cppStringMap<cdlPin*> openPins;
    for (const char* name : subckt.pins()) {
        // Of two open pins that differ only in case, the first is kept.
        if (cdlPin* pin = subckt.findPin(name); !pin->net())
            openPins.emplace(cppToLower(name), pin);
    }
    if (openPins.empty())
        return;
    for (cdlNet& net : subckt.netList()) {
        const auto open = openPins.find(cppToLower(net.name()));
        // A net that already has a pin matched it exactly and is left alone. For ".subckt inv A Y"
        // whose body says "a", pin A is open and net a is given to it.
        if (net.pin() || open == openPins.end())
            continue;
        db::warn("Net %s of subckt %s is taken for its pin %s\n", net.name(), subckt.name(),
                 open->second->name());
        net.setPin(open->second);
        open->second->setNet(&net);
    }
}

void addParameterNames(const cdlParameterised& owner, cppStringSet& names)
{
    for (const std::string& word : owner.words()) {
        if (const CdlParameter parameter(word); parameter.isNamed)
            names.emplace(parameter.name);
    }
}

} // namespace

// Reads all lines first and binds the elements afterwards, because a call may name a subcircuit
// that is defined further down. The reading methods share one position in `m_lines`: each works on
// the current line, and readSubCkt() moves on through the body until its end. The words are handed
// on as C strings, which relies on each being terminated in the line's buffer.
class io_CDLFlatten::Reader {
public:
    Reader(io_CDLFlatten& netlist, io::CdlLines& lines) : m_netlist(netlist), m_lines(lines) {}

    void read()
    {
        while (m_lines.next())
            processLine();
        db::info("Binding instances...\n");
        // Whether a word is a model depends on the parameters that the calls pass, so those come first.
        forEachElement([&](cdlSubckt& owner, cdlElement& element) { bindCall(owner, element); });
        // Each pass sees only elements that still have no device, so this one gets what bindCall()
        // left.
        forEachElement([&](cdlSubckt& owner, cdlElement& element) { bindDevice(owner, element); });
        // This comes last, since the models it looks for are entered by the pass before.
        forEachElement([&](cdlSubckt&, cdlElement& element) { bindToModel(element); });
    }

private:
    /// A subcircuit of this file, with what binding needs to know of it.
    struct Definition {
        // The positions on the .subckt line; a repeated name counts each time.
        size_t numPins = 0;
        /// The names of its own parameters, and of those that any call passes.
        cppStringSet parameters;
    };

    CdlWords arguments() const { return m_lines.words().subspan(1); }

    void processLine()
    {
        if (m_lines.is("*.scale")) {
            processScale();
        } else if (m_lines.is("*.global") || m_lines.is(".global")) {
            // netNamed() looks up globals while it reads nodes, so a name counts as global only in
            // the subcircuits that follow this line.
            for (const std::string_view name : arguments())
                m_netlist.m_globals.add(name.data());
        } else if (m_lines.is(".subckt")) {
            processSubCkt();
        }
    }

    void processScale()
    {
        // Without a unit, or with an unknown one, the units stay as they were.
        const std::string unit = arguments().empty() ? "" : cppToLower(arguments().front());
        if (unit == "micron" || unit == "microns")
            m_netlist.m_units = "MICRON";
        else if (unit == "meter" || unit == "meters" || unit == "metre" || unit == "metres")
            m_netlist.m_units = "METER";
    }

    void processSubCkt()
    {
        if (arguments().empty())
            return db::warn("Empty .subckt ignored at line %d\n", m_lines.number());
        const char* name = arguments().front().data();
        db::info("Reading .subckt %s\n", name);
        if (m_netlist.m_subckts.find(name)) {
            // The first definition stays in force. The global nets go on pointing to the nodes of this one.
            cdlSubckt& repeated = m_netlist.m_repeatedSubckts.emplace_back();
            repeated.setName(name);
            // The body is read all the same, so that its lines are used up. It is not in
            // m_subckts, so its elements are never bound.
            return readSubCkt(repeated);
        }
        cdlSubckt& subckt = *m_netlist.m_subckts.add(name);
        readSubCkt(subckt);
        // This has to wait for the body, as only then is it known which pins have no net.
        connectPinsInOtherCase(subckt);
    }

    void readSubCkt(cdlSubckt& subckt)
    {
        readHeader(subckt, arguments().subspan(1));
        // Only .ends closes a subcircuit without a warning; .end and the end of the file both lead
        // to the one below.
        while (m_lines.next() && !m_lines.is(".end")) {
            if (m_lines.is(".ends"))
                return;
            if (m_lines.is("*.pininfo"))
                readPinInfo(subckt);
            else
                readElement(subckt);
        }
        io::warnOfMissingEnds(subckt.name(), m_lines.number());
    }

    void readHeader(cdlSubckt& subckt, CdlWords words)
    {
        const CdlWords pins = io::positionalWords(words);
        for (int index = 0; const std::string_view pin : pins) {
            if (subckt.findPin(pin.data()))
                io::warnOfRepeatedPin(pin.data(), subckt.name(), m_lines.number());
            // The index is the position on the line, and a repeated pin uses one up. In ".subckt
            // inv a y w=1u", a gets 0, y gets 1, and "w=1u" goes into the words below.
            subckt.addPin(pin.data())->setIndex(index++);
        }
        subckt.words() = {words.begin() + std::ssize(pins), words.end()};
        m_definitions[&subckt].numPins = pins.size();
        addParameterNames(subckt, m_definitions[&subckt].parameters);
    }

    void readPinInfo(cdlSubckt& subckt)
    {
        for (const std::string_view word : arguments()) {
            const io::CdlPinInfo info(word);
            if (cdlPin* pin = subckt.findPin(info.pin.c_str()))
                pin->setDirection(info.direction.c_str());
            else
                db::warn("pin %s not found for subckt %s pininfo list\n", info.pin.c_str(), subckt.name());
        }
    }

    void readElement(cdlSubckt& subckt)
    {
        const std::string_view name = m_lines.words().front();
        // The first letter alone decides the kind of element. Comments and dot commands begin with
        // no letter and are passed over, except a nested .subckt, which is reported as
        // unsupported.
        const char letter = cppToUpper(name.front());
        if (letter == 'X')
            readCall(subckt);
        else if (letter == 'M')
            readMos(subckt);
        else if (const Primitive* kind = findPrimitive(letter))
            readPrimitive(subckt, *kind);
        else if (cppIsLetter(letter) || m_lines.is(".subckt"))
            m_unsupported(
                [&] { db::warn("Unsupported %s ignored at line %d\n", name.data(), m_lines.number()); });
    }

    void readCall(cdlSubckt& subckt)
    {
        const io::CdlCall call(m_lines.words());
        if (call.master.empty())
            return reportShortLine();
        addElement(subckt, cdlElementType::Call, call.nodes, call.master.data(), call.parameters);
    }

    void readMos(cdlSubckt& subckt)
    {
        constexpr size_t numNodes = 4;
        const CdlWords words = arguments();
        // Four nodes and a model are needed. "M1 d g s b nch w=1u" has five positional words and
        // passes; without nch there are four and it is incomplete.
        if (io::positionalWords(words).size() <= numNodes)
            return reportShortLine();
        addElement(subckt, cdlElementType::Mos, words.first(numNodes), words[numNodes].data(),
                   words.subspan(numNodes + 1));
    }

    void readPrimitive(cdlSubckt& subckt, const Primitive& kind)
    {
        const CdlWords words = arguments();
        // With "Q1 c b e s npn", s is the substrate and npn the model. With "Q1 c b e npn k",
        // where k is a parameter of the subcircuit, k is the value and npn the model, so there is
        // no substrate. The word is looked up only after hasSubstrateNode() has agreed, which must
        // imply that it is there.
        const bool hasSubstrate = kind.letter[0] == 'Q' && io::hasSubstrateNode(m_lines.words()) &&
                                  !m_definitions[&subckt].parameters.contains(words[kind.numNodes + 1]);
        const size_t numNodes = kind.numNodes + hasSubstrate;
        // Something must follow the nodes, and no node may be a named parameter: "R1 a b" is
        // incomplete, while "R1 a b r=1k" is not.
        if (words.size() <= numNodes || io::positionalWords(words).size() < numNodes)
            return reportShortLine();
        // The word behind the nodes stays among the parameters for now. settleValueWord() decides
        // on it once all calls are known.
        addElement(subckt, kind.type, words.first(numNodes), kind.letter, words.subspan(numNodes));
    }

    void reportShortLine() const
    {
        db::error("Element %s at line %d is incomplete and is left out\n", m_lines.words().front().data(),
                  m_lines.number());
    }

    void addElement(cdlSubckt& subckt, cdlElementType type, CdlWords nodes, const char* deviceName,
                    CdlWords parameters)
    {
        cdlElement& element = *subckt.addElem(freeElementName(subckt).c_str());
        element.setType(type);
        element.setDeviceName(deviceName);
        element.words() = {parameters.begin(), parameters.end()};
        for (int index = 0; const std::string_view name : nodes) {
            cdlNet* net = netNamed(subckt, name.data());
            // The node is entered in both the element and the net, so that each can be reached
            // from the other.
            auto* node = new cdlInstPin(&element, net, index++);
            element.addInstPin(node);
            net->addInstPin(node);
        }
    }

    std::string freeElementName(const cdlSubckt& subckt) const
    {
        const std::string_view written = m_lines.words().front();
        std::string name(written);
        while (subckt.findElem(name.c_str()))
            name += '_' + std::to_string(m_lines.number());
        if (name != written) {
            db::warn("Element %s is repeated at line %d and becomes %s\n", written.data(), m_lines.number(),
                     name.c_str());
        }
        return name;
    }

    cdlNet* netNamed(cdlSubckt& subckt, const char* name)
    {
        // Globals come first, so that all subcircuits share one net for such a name.
        cdlNet* net = m_netlist.m_globals.find(name);
        if (!net)
            net = subckt.addNet(name);
        if (cdlPin* pin = subckt.findPin(name)) {
            // Pins are matched here in exact case; one that is left without a net is what
            // connectPinsInOtherCase() looks for.
            pin->setNet(net);
            net->setPin(pin);
        }
        return net;
    }

    template <class Bind>
    void forEachElement(Bind bind)
    {
        for (cdlSubckt& subckt : m_netlist.m_subckts) {
            for (cdlElement& element : subckt.elementList()) {
                // `bind` must not add subcircuits or elements, as both lists are being walked.
                if (!element.device())
                    bind(subckt, element);
            }
        }
    }

    void bindCall(const cdlSubckt& owner, cdlElement& element)
    {
        const bool isCall = element.type() == cdlElementType::Call;
        cdlSubckt* master = isCall ? m_netlist.m_subckts.find(element.deviceName()) : nullptr;
        if (!master)
            return;
        element.setDevice(master);
        Definition& definition = m_definitions[master];
        // A name passed by any call counts as a parameter of the master, even if its .subckt line
        // does not declare it.
        addParameterNames(element, definition.parameters);
        // A wrong number of nodes is only reported; the call stays bound.
        if (element.nodes().size() != definition.numPins) {
            io::warnOfNodeCount(element.name(), owner.name(), element.nodes().size(), master->name(),
                                definition.numPins);
        }
    }

    void bindDevice(const cdlSubckt& owner, cdlElement& element)
    {
        if (element.type() == cdlElementType::Call)
            return;
        const Primitive* kind = findPrimitive(element.name()[0]);
        // This may replace the device name by a model's, so it has to come before the model is
        // added.
        if (kind)
            settleValueWord(element, *kind, m_definitions[&owner].parameters);
        element.setDevice(m_netlist.m_models.add(element.deviceName()));
        if (!kind)
            element.device()->setModelName(element.deviceName());
    }

    /// An X line may also name a model that another line uses. One that names neither calls what only the
    /// models of a design kit define; it is kept as a leaf, with its nodes and parameters.
    void bindToModel(cdlElement& element)
    {
        element.setDevice(m_netlist.m_models.find(element.deviceName()));
        if (element.device())
            return;
        db::warn("Can't find master %s for instance %s\n", element.deviceName(), element.name());
        // Once added, the name is found by the next call that uses it, so each missing master is
        // reported once.
        element.setDevice(m_netlist.m_models.add(element.deviceName()));
    }

    io_CDLFlatten& m_netlist;
    io::CdlLines& m_lines;
    // The keys are addresses, so a subcircuit must not move once its header has been read.
    std::unordered_map<const cdlSubckt*, Definition> m_definitions;
    io::WarningLimit m_unsupported{io::WarningLimit::NoticeFollowsLast};
};

bool io_CDLFlatten::read(const char* fileName, const char*)
{
    cppCheckPointer(fileName, "fileName");
    // An optional keeps the try to the opening alone, so that errors during reading are not
    // reported as a file that cannot be opened.
    std::optional<io::CdlLines> lines;
    try {
        lines.emplace(fileName);
    } catch (const cppException&) {
        cppThrow(cppFormat("File cannot be open for read: %s\n", fileName));
    }
    db::info("Reading hierarchical netlist from %s\n", fileName);
    Reader(*this, *lines).read();
    return true;
}
