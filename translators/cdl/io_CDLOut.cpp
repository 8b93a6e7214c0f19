#include "translators/cdl/io_CDLOut.h"

#include "libcpp/cpp_exception.h"
#include "translators/cdl/cdlDevices.h"
#include "translators/cdl/cdlParasitics.h"

#include <set>

namespace {

using Names = std::vector<std::string_view>;

constexpr double micronsPerMetre = 1e6;

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::ranges::find(words, word) != words.end();
}

/// The element letter of each type of master.
struct TypeLetter {
    std::string_view type;
    std::string_view letter;
};
constexpr TypeLetter letters[] = {{"", "X"},     {"mos", "M"},  {"dio", "D"},  {"res", "R"},  {"cap", "C"},
                                  {"pcap", "C"}, {"ind", "L"},  {"bjt", "Q"},  {"fet", "J"},  {"vsrc", "V"},
                                  {"isrc", "I"}, {"nsrc", "B"}, {"vcvs", "E"}, {"cccs", "F"}, {"vccs", "G"},
                                  {"ccvs", "H"}, {"mut", "K"},  {"ltra", "O"}, {"vcsw", "W"}, {"tra", "T"},
                                  {"ccsw", "S"}, {"mes", "Z"}};

/// What is put before the name of an instance whose master has this type.
std::string_view elementLetter(std::string_view type, std::string_view instName)
{
    const auto own = std::ranges::find(letters, type, &TypeLetter::type);
    const std::string_view letter = own != std::end(letters) ? own->letter : type == "sub" ? "X" : "";
    // An element that came from a netlist has its letter already, and keeps its name.
    return cppStartsWithNoCase(instName, letter) ? "" : letter;
}

/// The type of master that a line of this letter places; a call's is empty.
std::string_view typeOfLetter(std::string_view letter)
{
    const auto own = std::ranges::find_if(
        letters, [&](const TypeLetter& entry) { return cppIsEqualNoCase(entry.letter, letter); });
    return own != std::end(letters) ? own->type : std::string_view();
}

/// The instance's terminals in their own order, with the master's other pins in their places among them.
Names ownTerminals(const cdb::inst& instance, const cdb::cellView& master)
{
    Names names;
    for (const cdb::instPin* terminal : instance.instPins())
        names.emplace_back(terminal->name());
    for (ptrdiff_t position = 0; const cdb::pin* pin : master.pins()) {
        if (!instance.dbFindInstPinByName(pin->name()))
            names.emplace(names.begin() + position, pin->name());
        ++position;
    }
    return names;
}

/// A master without a type may give the order of its terminals as that of its properties.
Names terminalsByProperties(const cdb::inst& instance, const cdb::cellView& master)
{
    Names names;
    bool namesPin = false;
    for (const cdb::dbProp& property : master.dbGetPropList()) {
        names.emplace_back(property.name);
        namesPin |= master.dbFindPinByName(property.name) || instance.dbFindInstPinByName(property.name);
    }
    return namesPin ? names : Names();
}

/// The pins of the .SUBCKT line that `write-cdl` writes for a view.
Names pinsInOwnOrder(const cdb::cellView& view)
{
    if (const char* order = view.dbGetStringProp("pinorder"))
        return cppSplit(order);
    Names names;
    for (const cdb::pin* pin : io::pinsByDirection(view))
        names.emplace_back(pin->name());
    return names;
}

/// Whether the writers call the cell but define it nowhere.
bool isUndefined(const cdb::cellView& master)
{
    const char* action = master.dbGetStringProp("nlAction");
    return action && cppIsEqual(action, "ignore");
}

/// The pin order of the netlist that defines an abstract: a library's own, read with the cell's LEF, or null.
const char* libraryPinOrder(const cdb::cellView& abstract)
{
    const cdb::cellView* netlist = abstract.getCell()->dbFindCellViewByView("netlist");
    return netlist ? netlist->dbGetStringProp("pinorder") : nullptr;
}

} // namespace

struct io_CDLOut::Options {
    io::NameList pinOrder;
    bool writeXY;
    bool scaleMicrons;
    bool resistorModels;
    std::string resPropName;
    bool capacitorModels;
    io::CdlParasitics::Options capacitors;
    bool bareValues;
    io::CdlFormatNames formats;
};

class io_CDLOut::SubCktWriter {
public:
    SubCktWriter(io::CdlText& out, const Options& options, const cdb::cellView& view)
        : m_out(out), m_options(options), m_view(view), m_parasitics(options.capacitors)
    {}

    void write()
    {
        m_out.nameNets(m_view);
        m_out.beginLine(".SUBCKT ", m_out.cellName(m_view));
        if (!m_view.pins().empty())
            writePins();
        m_out << "\n\n";
        for (const cdb::inst* instance : m_view.insts())
            writeInstance(*instance);
        m_parasitics.writeLumped(m_out, m_options.bareValues ? " " : "C=");
        m_out << ".ENDS\n";
    }

private:
    void writePins()
    {
        for (const cdb::pin* pin : listedPins()) {
            if (!m_out.globals.contains(pin->name()))
                m_out.writeWrapped(m_out.netName(pin->name()));
        }
        m_out.beginPinInfo();
        for (const cdb::pin* pin : m_view.pins())
            m_out.writePinInfo(pin->name(), pin->direction());
    }

    std::vector<const cdb::pin*> listedPins() const
    {
        if (m_options.pinOrder.empty())
            return io::pinsByDirection(m_view);
        std::vector<const cdb::pin*> pins;
        for (const std::string& name : m_options.pinOrder) {
            if (const cdb::pin* pin = m_view.dbFindPinByName(name))
                pins.push_back(pin);
            else
                db::error("Pin %s not a cellView pin name!\n", name.c_str());
        }
        return pins;
    }

    void writeInstance(const cdb::inst& instance)
    {
        const cdb::cellView* master = instance.getMaster();
        if (!master)
            return db::error("Instance %s is unbound!\n", instance.cellName());
        const std::string_view type = io::typeOf(*master);
        if (type == "pin" || (type == "pcap" && m_parasitics.absorb(instance)))
            return;
        if (const char* format = m_options.formats.formatOf(*master))
            m_out.writeFormatted(instance, format);
        else if (!instance.instPins().empty())
            writeElement(instance, *master);
    }

    void writeElement(const cdb::inst& instance, const cdb::cellView& master)
    {
        // A line that the kind of its master would not give is written as it was read.
        const char* letter = instance.dbGetStringProp(io::cdlElementLetter);
        const std::string_view type = letter ? typeOfLetter(letter) : io::typeOf(master);
        m_out.beginLine(elementLetter(type, m_out.instName(instance)), m_out.instName(instance));
        if (letter) {
            for (const cdb::instPin* terminal : instance.instPins())
                m_out.writeWrapped(m_out.netName(terminal->getNet()->name()));
        } else if (type.empty() || type == "sub") {
            for (const std::string_view pin : callTerminals(instance, master))
                m_out.writeWrapped(nodeOn(instance, pin));
        } else {
            const io::CdlDeviceKind* kind = io::deviceKindOf(master);
            const bool hasNamedTerminals = isOneOf(type, {"mos", "fet", "bjt", "dio"});
            for (const std::string_view pin :
                 hasNamedTerminals ? kind->terminals : ownTerminals(instance, master))
                m_out << ' ' << nodeOn(instance, pin);
        }

        // Each set of values of a parameterised cell has a master of its own, which holds them.
        const cdb::dbObj& values =
            master.pcell.isSubMaster ? static_cast<const cdb::dbObj&>(master) : instance;
        // The value is written in its own place, or else left out for the model; never among the parameters.
        const bool isCapacitor = type == "pcap" || type == "cap";
        const cdb::dbProp* value = type == "res" ? io::findParameter(values, m_options.resPropName)
                                   : isCapacitor ? io::findParameter(values, m_options.capacitors.capPropName)
                                                 : nullptr;
        if (type == "res" && !m_options.resistorModels)
            writeValue(instance, "R=", value);
        else if (type == "pcap" || (type == "cap" && !m_options.capacitorModels))
            writeValue(instance, "C=", value);
        else
            writeModel(instance, master);
        writeParameters(values, type, value);
        if (writesPositions())
            writePosition(instance);
        m_out << '\n';
    }

    Names callTerminals(const cdb::inst& instance, const cdb::cellView& master)
    {
        Names names = io::typeOf(master).empty() ? terminalsByProperties(instance, master) : Names();
        if (!names.empty())
            return names;
        names =
            master.viewKind() == cdb::ViewKind::Abstract ? pinsOfAbstract(master) : pinsInOwnOrder(master);
        if (names.empty() && master.pins().empty())
            return ownTerminals(instance, master);
        std::erase_if(names, [&](std::string_view name) { return m_out.globals.contains(name); });
        // A cell that no netlist defines has as many pins as its longest call; each call keeps its own nodes.
        if (isUndefined(master)) {
            while (!names.empty() && !instance.dbFindInstPinByName(names.back()))
                names.pop_back();
        }
        return names;
    }

    /// The library's netlist defines an abstract, such as a LEF macro. Without it, the abstract's own order
    /// is the likeliest, as many a library lists the pins of both in the same order.
    Names pinsOfAbstract(const cdb::cellView& abstract)
    {
        if (const char* order = libraryPinOrder(abstract))
            return cppSplit(order);
        if (m_guessedOrders.insert(&abstract).second) {
            db::warn("Cell %s has no netlist; its calls list its pins in the order of its %s view\n",
                     abstract.cellName(), abstract.viewName());
        }
        Names names;
        for (const cdb::pin* pin : abstract.pins())
            names.emplace_back(pin->name());
        return names;
    }

    /// An open terminal gets a node of its own, so that the others neither shift nor short.
    std::string nodeOn(const cdb::inst& instance, std::string_view pin)
    {
        const cdb::instPin* terminal = instance.dbFindInstPinByName(pin);
        return terminal ? m_out.netName(terminal->getNet()->name()) : m_out.openNet();
    }

    void writeModel(const cdb::inst& instance, const cdb::cellView& master)
    {
        const char* model = instance.dbGetStringProp("modelName");
        if (!model)
            model = master.dbGetStringProp("modelName");
        if (!model)
            return m_out.writeWrapped(master.pcell.isSubMaster ? master.pcell.name : m_out.cellName(master));
        m_out.writeWrapped(model);
    }

    /// An instance that has no value may have a model of its own in its place.
    void writeValue(const cdb::inst& instance, std::string_view prefix, const cdb::dbProp* property)
    {
        if (property && property->type() != cdb::PropType::Bool) {
            m_out << ' ' << (m_options.bareValues ? "" : prefix);
            writeScaled(*property, 1);
        } else if (const char* model = instance.dbGetStringProp("modelName")) {
            m_out.writeWrapped(model);
        }
    }

    /// Those that have a unit come first, scaled; then all others as they are.
    void writeParameters(const cdb::dbObj& values, std::string_view type, const cdb::dbProp* value)
    {
        std::vector<const cdb::dbProp*> others;
        for (const cdb::dbProp& property : values.dbGetPropList()) {
            if (const std::optional<double> scale = micronScale(cppToLower(property.name), type))
                writeParameter(property, m_options.scaleMicrons ? *scale : 1);
            else if (&property != value && isParameter(property.name, values))
                others.push_back(&property);
        }
        for (const cdb::dbProp* property : others)
            writeParameter(*property, 1);
    }

    /// Whether a property is none of those that say how the element is written, nor one that the options
    /// leave out.
    bool isParameter(std::string_view name, const cdb::dbObj& values) const
    {
        if (name == "modelName" || name == io::cdlElementLetter ||
            (m_options.bareValues && isOneOf(cppToLower(name), {"perim", "pj", "area"})) ||
            (writesPositions() && isOneOf(cppToLower(name), {"$x", "$y"})))
            return false;
        // A master that holds the values of its instances also holds what describes itself.
        return values.isInst() || !(isOneOf(name, {"type", "pinorder", "nlAction", "defaultParams"}) ||
                                    m_options.formats.isFormat(name));
    }

    // A reader splits a line at white space, and a parameter at its first '='. Such characters are
    // replaced, and each parameter that had them is reported once.
    void writeParameter(const cdb::dbProp& property, double scale)
    {
        const std::string name = io::cdlWord(property.name);
        const auto* text = std::get_if<std::string>(&property.value);
        const std::string value = text ? io::cdlWord(*text) : std::string();
        m_out << ' ' << name;
        if (text)
            m_out << '=' << value;
        else if (property.type() != cdb::PropType::Bool) {
            m_out << '=';
            writeScaled(property, scale);
        }
        if ((name != property.name || (text && value != *text)) &&
            m_unsplitParameters.insert(property.name).second) {
            const std::string original = property.name + (text ? '=' + *text : "");
            db::warn("Parameter %s in cell %s is written as %s\n", original.c_str(), m_view.cellName(),
                     (name + (text ? '=' + value : "")).c_str());
        }
    }

    /// The factor from metres to microns for a parameter that is written; nothing for the others.
    std::optional<double> micronScale(std::string_view name, std::string_view type) const
    {
        const bool isSize = isOneOf(name, {"w", "l"}) && isOneOf(type, {"mos", "fet", "res", "cap"});
        if (name == "m")
            return 1;
        if (isSize || isOneOf(name, {"ps", "pd"}) ||
            (isOneOf(name, {"perim", "pj"}) && !m_options.bareValues))
            return micronsPerMetre;
        if (isOneOf(name, {"as", "ad"}) || (name == "area" && !m_options.bareValues))
            return micronsPerMetre * micronsPerMetre;
        return std::nullopt;
    }

    void writeScaled(const cdb::dbProp& property, double scale)
    {
        const int* integer = std::get_if<int>(&property.value);
        if (const auto* text = std::get_if<std::string>(&property.value))
            m_out << *text;
        else if (integer && scale == 1)
            m_out << *integer;
        else
            m_out << (integer ? *integer : std::get<double>(property.value)) * scale;
    }

    bool writesPositions() const { return m_options.writeXY && !m_options.bareValues; }

    /// The position that the netlist gave the element, or else that of its column.
    void writePosition(const cdb::inst& instance)
    {
        const double metresPerDbu = m_view.lib()->metresPerDbu;
        const double unit = m_options.scaleMicrons ? metresPerDbu * micronsPerMetre : metresPerDbu;
        const std::string_view suffix = m_options.scaleMicrons ? "u" : "";
        for (const auto& [name, coordinate] :
             {std::pair{"$X", instance.origin().x}, {"$Y", instance.origin().y}}) {
            m_out << ' ' << name << '=';
            if (const cdb::dbProp* given = io::findParameter(instance, name))
                writeScaled(*given, 1);
            else
                m_out << coordinate * unit << suffix;
        }
    }

    io::CdlText& m_out;
    const Options& m_options;
    const cdb::cellView& m_view;
    io::CdlParasitics m_parasitics;
    std::set<std::string> m_unsplitParameters;
    /// The abstracts whose calls have been warned of.
    std::unordered_set<const cdb::cellView*> m_guessedOrders;
};

io_CDLOut::io_CDLOut(const char* fileName, const char* globals, const char* pinOrder, bool writeXY,
                     bool scaleMicrons, bool resFlag, const char* resPropName, bool capFlag,
                     const char* capPropName, double capThreshold, bool useCapThreshold, bool lumpPcaps,
                     bool bareValues, const char* nlpPropNames, char busOpen, char busClose)
    : m_out(std::make_unique<io::CdlText>(fileName))
{
    m_out->globals = io::cdlNames(globals);
    m_out->delimiters = {busOpen, busClose};
    m_options = std::make_unique<Options>(Options{
        .pinOrder = io::cdlNames(pinOrder),
        .writeXY = writeXY,
        .scaleMicrons = scaleMicrons,
        .resistorModels = resFlag,
        .resPropName = resPropName ? resPropName : "",
        .capacitorModels = capFlag,
        .capacitors = {capPropName, capThreshold, useCapThreshold, lumpPcaps},
        .bareValues = bareValues,
        .formats = io::CdlFormatNames(nlpPropNames),
    });
}

io_CDLOut::~io_CDLOut() = default;

void io_CDLOut::write(cdb::cellView* cellView)
{
    cppCheckPointer(cellView, "cellView");
    if (cppIsEqual(cellView->viewName(), "layout")) {
        db::warn("Cellview %s %s is a layout view - did you forget to run extraction?\n",
                 cellView->cellName(), cellView->viewName());
    }
    m_out->write([&] {
        m_out->writeFileHeader(*cellView, m_options->scaleMicrons);
        m_out->writeCellHeader(*cellView);
        SubCktWriter(*m_out, *m_options, *cellView).write();
    });
}
