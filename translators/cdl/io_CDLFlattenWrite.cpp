// Writing the flat netlist, and printing the model.
#include "translators/cdl/io_CDLFlatten.h"

#include "libcdb/db.h"
#include "libcpp/cpp_streamwriter.h"
#include "translators/cdl/cdlLines.h"
#include "translators/common/warningLimit.h"

#include <set>
#include <unordered_map>

using io::CdlParameter;

namespace {

constexpr size_t lineWidth = 75;

// A few dozen lines can describe more than any disk holds, and a deep chain of calls makes long names of its
// devices and nets. Deeper than any design, or larger than any disk, is refused.
constexpr uint64_t mostFlatElements = uint64_t(1) << 32;
constexpr size_t mostLevels = 1000;
constexpr uint64_t mostPathBytes = uint64_t(1) << 40;

const cdlSubckt* calledSubckt(const cdlElement& element)
{
    const cdlDevice* master = element.device();
    return master && master->isSubCkt() ? static_cast<const cdlSubckt*>(master) : nullptr;
}

/// A resistor, capacitor or inductor may do without one; its device name is then its own letter.
bool hasModel(const cdlElement& element)
{
    const std::string_view name = element.deviceName();
    return (name != "R" && name != "C" && name != "L") || name[0] != cppToUpper(element.name()[0]);
}

/// Shows `visit` the elements of `top` and, right after a call for which it is true, those of the called
/// subcircuit. `leave` is called when they are done. It keeps its own stack, so that any depth is safe.
template <class Visit, class Leave>
void walkElements(const cdlSubckt& top, Visit visit, Leave leave)
{
    std::vector stack{std::pair(top.elementList().begin(), top.elementList().end())};
    while (true) {
        if (stack.back().first == stack.back().second) {
            stack.pop_back();
            if (stack.empty())
                return;
            leave();
        } else if (const cdlElement& element = *stack.back().first++; visit(element)) {
            const auto& below = calledSubckt(element)->elementList();
            stack.emplace_back(below.begin(), below.end());
        }
    }
}

/// Reports a subcircuit that contains itself, and a hierarchy that is too deep or too large. Instance paths
/// are joined with `separator`.
bool canBeFlattened(const cdlSubckt& top, std::string_view separator)
{
    /// What lies in and below a subcircuit.
    struct Size {
        uint64_t elements = 0;
        /// The text of the instance paths that the names of those elements get below it.
        uint64_t pathBytes = 0;
        /// Of subcircuits, this one included.
        size_t levels = 1;

        void add(const Size& called, const cdlElement& call, std::string_view separator)
        {
            const uint64_t suffix = separator.size() + std::strlen(call.name());
            elements = std::min(elements + called.elements, mostFlatElements + 1);
            pathBytes =
                std::min(pathBytes + called.pathBytes + std::min(called.elements, mostFlatElements) * suffix,
                         mostPathBytes + 1);
            levels = std::max(levels, called.levels + 1);
        }
    };
    // Nothing until it has been left.
    std::unordered_map<const cdlSubckt*, std::optional<Size>> sizes{{&top, std::nullopt}};
    struct Entered {
        const cdlSubckt* subckt;
        const cdlElement* call;
        Size size;
    };
    std::vector<Entered> path{{&top, nullptr, {}}};

    bool isAcyclic = true;
    const auto visit = [&](const cdlElement& element) {
        Size& size = path.back().size;
        size.elements = std::min(size.elements + 1, mostFlatElements + 1);
        const cdlSubckt* master = calledSubckt(element);
        if (!master)
            return false;
        const auto [known, isNew] = sizes.try_emplace(master);
        if (isNew) {
            path.push_back({master, &element, {}});
        } else if (known->second) {
            size.add(*known->second, element, separator);
        } else {
            db::error("Subckt %s contains itself, through instance %s in %s\n", master->name(),
                      element.name(), path.back().subckt->name());
            isAcyclic = false;
        }
        return isNew;
    };
    walkElements(top, visit, [&] {
        const Entered left = path.back();
        path.pop_back();
        sizes[left.subckt] = left.size;
        path.back().size.add(left.size, *left.call, separator);
    });

    const Size& size = path.back().size;
    if (size.elements > mostFlatElements)
        db::error("Subckt %s has too many elements to be flattened\n", top.name());
    else if (size.levels > mostLevels)
        db::error("Subckt %s is nested %zu levels deep; more than %zu cannot be flattened\n", top.name(),
                  size.levels, mostLevels);
    else if (size.pathBytes > mostPathBytes)
        db::error("Subckt %s would give its elements more than %llu bytes of instance paths\n", top.name(),
                  static_cast<unsigned long long>(mostPathBytes));
    return isAcyclic && size.elements <= mostFlatElements && size.levels <= mostLevels &&
           size.pathBytes <= mostPathBytes;
}

/// The words, each after a blank, with `lineBreak` after each one that has passed the width of a line.
template <class Words>
std::string wrapped(const Words& words, size_t column, std::string_view lineBreak)
{
    std::string text;
    for (const std::string_view word : words) {
        text.append(" ").append(word);
        column += 1 + word.size();
        if (column > lineWidth) {
            text += lineBreak;
            column = 0;
        }
    }
    return text;
}

/// The value that `owner`, which may be null, gives to the parameter `name`.
std::optional<std::string_view> valueOf(const cdlParameterised* owner, std::string_view name,
                                        bool (*isSame)(std::string_view, std::string_view) = cppIsEqual)
{
    if (!owner)
        return std::nullopt;
    for (const std::string& word : owner->words()) {
        if (const CdlParameter parameter(word); parameter.isNamed && isSame(parameter.name, name))
            return parameter.value;
    }
    return std::nullopt;
}

void printHeading(const cdlSubckt& subckt)
{
    const QList<const char*> pins = subckt.pins();
    db::msgNoPrompt("Pins (in order):%s%s", wrapped(pins, 16, "\n").c_str(), pins.empty() ? "" : "\n\n");
    std::vector<const char*> nets;
    for (const cdlNet& net : subckt.netList())
        nets.push_back(net.name());
    db::msgNoPrompt("Nets:\n%s\n\n", wrapped(nets, 5, "\n").c_str());
    db::msgNoPrompt("Elements:\n");
}

void printElement(const cdlElement& element)
{
    db::msgNoPrompt("Element %s\n", element.name());
    db::msgNoPrompt("Type %d\n", static_cast<int>(element.type()));
    db::msgNoPrompt("Device name %s\n", element.deviceName());
    if (!element.nodes().empty())
        db::msgNoPrompt("Inst Pins: \n");
    for (const auto& node : element.nodes()) {
        db::msgNoPrompt("\tElement name: %s Net Name: %s Index: %d\n", node->element()->name(),
                        node->net()->name(), node->index());
    }
    db::msgNoPrompt("Properties:");
    for (const std::string& word : element.words())
        db::msgNoPrompt(" %s", word.c_str());
    db::msgNoPrompt("\n\n");
}

/// Prints the element and the heading of its master; true when that has elements to follow.
bool printWithMaster(const cdlElement& element)
{
    printElement(element);
    const cdlSubckt* subckt = calledSubckt(element);
    if (subckt) {
        db::msgNoPrompt("*** Cell %s\n", subckt->name());
        printHeading(*subckt);
    } else if (element.device()) {
        db::msgNoPrompt("*** Device %s\n", element.device()->name());
    }
    return subckt != nullptr;
}

} // namespace

class io_CDLFlatten::Writer {
public:
    Writer(const io_CDLFlatten& netlist, cppStreamWriter& out, std::string_view separator)
        : m_netlist(netlist), m_out(out), m_separator(separator)
    {}

    void write(const cdlSubckt& top)
    {
        writeSubCircuitHeader(top);
        m_levels.push_back({&top, nullptr, 0, 0});
        const auto visit = [&](const cdlElement& element) {
            const cdlSubckt* subckt = calledSubckt(element);
            if (subckt)
                enter(element, *subckt);
            else if (element.device())
                writeDevice(element);
            return subckt != nullptr;
        };
        walkElements(top, visit, [&] { leave(); });
        m_out << ".ENDS\n";
    }

private:
    /// A net of the flat netlist. It belongs to a level of the current path, so its prefix is the start of
    /// `m_path` and no name is ever put together in memory.
    struct FlatNet {
        size_t prefixLength;
        std::string_view name;
    };

    /// A subcircuit on the current path.
    struct Level {
        const cdlSubckt* subckt;
        /// Null for the top.
        const cdlElement* call;
        size_t pathLength;
        /// Where the nets on the nodes of the call begin in `m_callNets`.
        size_t firstCallNet;
    };

    void writeSubCircuitHeader(const cdlSubckt& top)
    {
        std::vector<std::string> directions;
        for (const char* pin : top.pins())
            directions.push_back(std::string(pin) + ':' + top.findPin(pin)->dirAsString());
        m_out << ".SUBCKT " << top.name() << wrapped(top.pins(), 8, "\n+") << '\n';
        m_out << "*.PININFO " << wrapped(directions, 10, "\n*.PININFO ") << "\n*\n";
        m_out << "*.SCALE " << m_netlist.m_units << '\n';
        for (const cdlNet& net : m_netlist.m_globals)
            m_out << ".GLOBAL " << net.name() << '\n';
        m_out << "\n*\n";
    }

    void enter(const cdlElement& call, const cdlSubckt& subckt)
    {
        const size_t firstCallNet = m_callNets.size();
        for (const auto& node : call.nodes())
            m_callNets.push_back(flatNet(node->net()->name(), node->net()->pin()));
        m_path.append(m_separator).append(call.name());
        m_levels.push_back({&subckt, &call, m_path.size(), firstCallNet});
        checkMultiplier(call, subckt);
    }

    void leave()
    {
        m_callNets.resize(m_levels.back().firstCallNet);
        m_levels.pop_back();
        m_path.resize(m_levels.back().pathLength);
    }

    /// What a net of the innermost subcircuit, which is on `pin` if that is not null, is part of.
    FlatNet flatNet(const char* name, const cdlPin* pin) const
    {
        const Level& level = m_levels.back();
        if (cppIsEqual(name, "0") || m_netlist.m_globals.find(name))
            return {0, name};
        if (pin && level.call && level.call->instPin(pin->index()))
            return m_callNets[level.firstCallNet + pin->index()];
        return {level.pathLength, pin ? pin->name() : name};
    }

    void writeNet(const FlatNet& net)
    {
        if (net.prefixLength > 0)
            m_out << std::string_view(m_path).substr(0, net.prefixLength) << m_separator;
        m_out << net.name;
    }

    void writeDevice(const cdlElement& element)
    {
        m_out << element.name() << m_path << ' ';
        for (const auto& node : element.nodes()) {
            m_out << ' ';
            writeNet(flatNet(node->net()->name(), node->net()->pin()));
        }
        if (hasModel(element))
            m_out << ' ' << element.deviceName();
        m_out << ' ';
        for (const std::string& word : element.words())
            writeParameter(element, CdlParameter(word));
        m_out << '\n';
    }

    void writeParameter(const cdlElement& element, const CdlParameter& parameter)
    {
        const Level& level = m_levels.back();
        m_out << ' ' << parameter.name << (parameter.isNamed ? "=" : "");
        if (cppIsEqualNoCase(parameter.name, "$SUB")) {
            // The substrate node of a device is written like a parameter. It ends its word, so it is a C
            // string.
            const char* net = parameter.value.data();
            return writeNet(flatNet(net, level.subckt->findPin(net)));
        }
        const auto passed = parameter.isNamed ? passedValue(parameter.value) : std::nullopt;
        const std::string_view value = passed ? passed->value : parameter.value;
        m_out << value;
        // A value from the call was written a level further up.
        checkResolved(element, value, m_levels[m_levels.size() - (passed && passed->isFromCall ? 2 : 1)]);
    }

    struct Passed {
        std::string_view value;
        bool isFromCall;
    };

    /// What the innermost call gives to `name`. A parameter that the subcircuit declares may be given in any
    /// case, and has its default where the call gives none.
    std::optional<Passed> passedValue(std::string_view name) const
    {
        const Level& level = m_levels.back();
        const auto declared = valueOf(level.subckt, name);
        auto value = valueOf(level.call, name);
        if (!value && declared)
            value = valueOf(level.call, name, cppIsEqualNoCase);
        if (value)
            return Passed{*value, true};
        return declared ? std::optional(Passed{*declared, false}) : std::nullopt;
    }

    /// Warns when a value that was written at `level` needs a parameter, of which the flat netlist has none.
    void checkResolved(const cdlElement& element, std::string_view value, const Level& level)
    {
        if (level.subckt->words().empty() && (!level.call || level.call->words().empty()))
            return;
        for (const std::string_view name : cppSplit(value, "'\"{}()+-*/^,?:<>=")) {
            if ((valueOf(level.subckt, name) || valueOf(level.call, name)) &&
                m_reported.insert(&element).second) {
                m_limit([&] {
                    db::warn("Parameter %s of %s%s is left unresolved\n", std::string(name).c_str(),
                             element.name(), m_path.c_str());
                });
            }
        }
    }

    /// Warns when m= asks for several copies of a subcircuit, and is not one of its parameters.
    void checkMultiplier(const cdlElement& call, const cdlSubckt& subckt)
    {
        const auto copies = valueOf(&call, "m", cppIsEqualNoCase);
        if (!copies || cppToNumber<double>(*copies) == 1.0 || valueOf(&subckt, "m", cppIsEqualNoCase))
            return;
        if (m_reported.insert(&call).second)
            m_limit([&] { db::warn("Instance %s is written once, whatever its m=\n", m_path.c_str()); });
    }

    const io_CDLFlatten& m_netlist;
    cppStreamWriter& m_out;
    std::string_view m_separator;

    std::vector<Level> m_levels;
    /// The names of the calls from the top down, each after the separator.
    std::string m_path;
    std::vector<FlatNet> m_callNets;

    /// The elements that have had their warning, however often they are written.
    std::set<const cdlElement*> m_reported;
    io::WarningLimit m_limit{io::WarningLimit::NoticeFollowsLast};
};

const cdlSubckt* io_CDLFlatten::findTop(const char* topCell, std::string_view separator) const
{
    cppCheckPointer(topCell, "topCell");
    const cdlSubckt* top = m_subckts.find(topCell);
    if (!top)
        db::error("Can't find top cell %s in netlist!\n", topCell);
    return top && canBeFlattened(*top, separator) ? top : nullptr;
}

bool io_CDLFlatten::write(const char* fileName, const char* topCell, const char* separator)
{
    cppCheckPointer(fileName, "fileName");
    cppCheckPointer(separator, "separator");
    std::optional<cppStreamWriter> out;
    try {
        out.emplace(fileName);
    } catch (const cppFileError& failure) {
        cppThrow(cppFormat("File cannot be open for write: %s: %s\n", fileName, failure.reason().c_str()));
    }
    const cdlSubckt* top = findTop(topCell, separator);
    if (!top)
        return false;

    db::info("Writing flat netlist to %s\n", fileName);
    try {
        Writer(*this, *out, separator).write(*top);
        out->close();
    } catch (const cppException& failure) {
        db::error("%s", failure.what());
        return false;
    }
    db::info("Finished writing netlist.\n");
    return true;
}

void io_CDLFlatten::printHierachy(const char* topCell)
{
    if (const cdlSubckt* top = findTop(topCell, "|")) {
        printHeading(*top);
        walkElements(*top, printWithMaster, [] {});
    }
}
