#include "translators/verilog/flattener.h"

#include "libcdb/hierarchy.h"
#include "translators/verilog/netJoiner.h"

namespace io {
namespace {

bool isLeaf(const cdb::inst& instance)
{
    return cppIsEqual(instance.viewName(), "abstract") || cppIsEqual(instance.viewName(), "netlist");
}

/// What a module flattens to. Forty levels that each place the next one twice would fill any memory.
struct FlatSize {
    static constexpr double bytesPerObject = 100;
    static constexpr double byteLimit = 64e9;

    /// Adds an object of that name, with `contents` whose paths begin with the name.
    void add(std::string_view name, const FlatSize& contents)
    {
        objects += 1 + contents.objects;
        bytes += bytesPerObject + contents.bytes + (1 + contents.objects) * double(name.size() + 1);
    }

    double objects = 0;
    double bytes = 0;
};

/// Reports a hierarchy that has no flat form.
bool canFlatten(cdb::cellView& top)
{
    bool isComplete = true;
    std::unordered_map<const cdb::cellView*, FlatSize> sizes;
    cdb::hierarchyWalk walk;
    walk.descend = [&](cdb::inst& instance) {
        if (!isLeaf(instance) && !instance.getMaster()) {
            db::error("Can't find master %s\n", instance.cellName());
            isComplete = false;
        }
        return isLeaf(instance) ? nullptr : instance.getMaster();
    };
    walk.onCycle = [](cdb::inst& instance) {
        db::error("Module %s contains itself, through inst %s!\n", instance.cellName(), instance.name());
    };
    walk.onLeave = [&](cdb::cellView& module) {
        FlatSize size;
        for (const cdb::net* net : module.nets())
            size.add(net->name(), {});
        for (const cdb::inst* instance : module.insts())
            size.add(instance->name(), sizes[instance->getMaster()]);
        sizes[&module] = size;
    };
    if (!walk.from(top) || !isComplete)
        return false;
    if (sizes[&top].bytes > FlatSize::byteLimit) {
        db::error("Cell %s is too large to be flattened!\n", top.cellName());
        return false;
    }
    return true;
}

class Flattener {
public:
    Flattener(cdb::cellView& flat, const Supplies& supplies)
        : m_flat(flat), m_power(supplies.createPower(flat)), m_ground(supplies.createGround(flat))
    {}

    void flatten(const cdb::cellView& top)
    {
        enterTop(top);
        while (!m_path.empty()) {
            Level& level = m_path.back();
            if (level.next == std::default_sentinel) {
                m_path.pop_back();
                continue;
            }
            const cdb::inst& instance = **level.next;
            ++level.next;
            if (isLeaf(instance))
                copyLeaf(instance);
            else
                enter(instance);
        }
        m_joins.merge(m_flat);
    }

private:
    /// A module on the way down from the top.
    struct Level {
        cdb::layerRange<cdb::inst>::iterator next;
        /// How much of `m_name` is the path of the module's instance, with its last '/'.
        size_t prefixLength = 0;
        /// The flat net of each net of the module.
        std::unordered_map<const cdb::net*, cdb::net*> nets;
    };

    void enterTop(const cdb::cellView& top)
    {
        Level& level = m_path.emplace_back(Level{top.insts().begin(), 0, {}});
        level.nets.reserve(top.getNumNets());
        // A supply that is no port is a constant, as it is below.
        for (const cdb::net* net : top.nets()) {
            level.nets[net] = net->isSupply() && net->pins().empty() ? createInnerNet(*net)
                                                                     : m_flat.dbCreateNet(net->name());
        }
        for (const cdb::pin* pin : top.pins())
            m_flat.dbCreatePin(pin->name(), level.nets[pin->getNet()], pin->direction())
                ->setSpecial(pin->isSpecial());

        if (top.getNumPins() == 0)
            db::warn("Top cell %s has no pins!\n", top.cellName());
        if (top.getNumNets() == 0)
            db::warn("Top cell %s has no nets!\n", top.cellName());
        if (top.getNumInsts() == 0)
            db::warn("Top cell %s has no instances!\n", top.cellName());
    }

    void enter(const cdb::inst& instance)
    {
        const cdb::cellView& module = *instance.getMaster();
        db::infoNoPrompt("Descending into cell %s from inst %s\n", module.cellName(), instance.name());
        if (module.getNumInsts() == 0)
            db::warnNoPrompt("Module %s contains no instances!\n", module.cellName());

        Level level{module.insts().begin(), pathOf(instance.name()).size() + 1, {}};
        m_name += '/';
        for (const cdb::instPin* terminal : instance.instPins()) {
            if (const cdb::pin* port = module.dbFindPinByName(terminal->name()))
                connectPort(level.nets[port->getNet()], *port, m_path.back().nets[terminal->getNet()]);
        }
        auto& nets = m_path.emplace_back(std::move(level)).nets;
        for (const cdb::net* net : module.nets()) {
            if (!nets.contains(net))
                nets[net] = createInnerNet(*net);
        }
    }

    /// Ports that an assign has put on one net join their outer nets. As in the assign, the name that stays
    /// is that of the source, after which the inner net is named.
    void connectPort(cdb::net*& inner, const cdb::pin& port, cdb::net* outer)
    {
        if (!inner)
            inner = outer;
        else if (cppIsEqual(port.name(), port.getNetName()))
            m_joins.join(outer, inner);
        else
            m_joins.join(inner, outer);
    }

    cdb::net* createInnerNet(const cdb::net& net)
    {
        if (net.isSupply())
            return net.use() == cdb::SignalUse::Power ? m_power : m_ground;
        return m_flat.dbCreateNet(freePathOf(net.name(), [&] { return m_flat.dbFindNetByName(m_name); }));
    }

    void copyLeaf(const cdb::inst& leaf)
    {
        const std::string& name = freePathOf(leaf.name(), [&] { return m_flat.dbFindInstByName(m_name); });
        cdb::inst* copy =
            m_flat.dbCreateInst({leaf.libName(), leaf.cellName(), leaf.viewName()}, {}, R0, 1.0, name);
        for (const cdb::instPin* terminal : leaf.instPins()) {
            cdb::net* net = m_path.back().nets[terminal->getNet()];
            copy->dbCreateInstPin(net, terminal->name())->setSpecial(terminal->isSpecial());
        }
    }

    /// The path of an object of the innermost module.
    const std::string& pathOf(const char* name)
    {
        m_name.resize(m_path.back().prefixLength);
        return m_name += name;
    }

    /// The same with a number after it, where an escaped name such as `\u1/n ` has taken the path.
    template <class IsTaken>
    const std::string& freePathOf(const char* name, IsTaken isTaken)
    {
        pathOf(name);
        if (isTaken()) {
            const std::string path = m_name;
            while (isTaken())
                m_name = path + '_' + std::to_string(++m_renamed);
            db::warnNoPrompt("Flat name %s is taken, using %s\n", path.c_str(), m_name.c_str());
        }
        return m_name;
    }

    cdb::cellView& m_flat;
    cdb::net* m_power;
    cdb::net* m_ground;
    std::vector<Level> m_path;
    std::string m_name;
    size_t m_renamed = 0;
    NetJoiner m_joins;
};

} // namespace

cdb::cellView* flattenTopCell(cdb::library& lib, const char* topCell, const char* flatView,
                              const Supplies& supplies)
{
    db::infoNoPrompt("Flattening cell %s\n", topCell);
    cdb::cellView* top = lib.dbOpenCellView(topCell, "verilog", 'r');
    if (!top) {
        db::error("Top cell %s does not exist!", topCell);
        return nullptr;
    }
    if (!canFlatten(*top))
        return nullptr;
    // Opening the module's own view would empty it.
    cdb::cellView* flat =
        cppIsEqual(flatView, "verilog") ? nullptr : lib.dbOpenCellView(topCell, flatView, 'w');
    if (!flat) {
        db::error("Flattened cell %s view %s could not be opened for write!", topCell, flatView);
        return nullptr;
    }
    flat->getView()->kind = cdb::ViewKind::AutoLayout;
    Flattener(*flat, supplies).flatten(*top);
    db::info("Cell %s has %zu instances, %zu nets, %zu pins\n", topCell, flat->getNumInsts(),
             flat->getNumNets(), flat->getNumPins());
    return flat;
}

} // namespace io
