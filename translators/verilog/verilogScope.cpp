#include "translators/verilog/verilogScope.h"

#include "translators/verilog/verilogNames.h"

#include <set>

namespace io {
namespace {

bool needsEscaping(std::string_view name)
{
    return !std::ranges::all_of(name, isVerilogNameCharacter) || cppIsDigit(name.front()) ||
           name.front() == '$' || isVerilogKeyword(name);
}

std::string bitKey(std::string_view base, int index)
{
    return std::string(base) + '<' + std::to_string(index) + '>';
}

/// `busbits`, but a range without a name before it is none.
cdb::BusBits busOf(std::string_view name)
{
    const cdb::BusBits bits = cdb::busbits(name);
    return bits.base.empty() ? cdb::BusBits{name} : bits;
}

/// Whether `pin` is a supply that the module has without declaring it, as every module read from Verilog
/// does.
bool isImplicitSupply(const cdb::pin& pin)
{
    return pin.isSpecial() && pin.getNet()->isSupply();
}

bool isItsOwnNet(const cdb::pin& pin)
{
    return cppIsEqual(pin.name(), pin.getNetName());
}

/// Whether the view is a module as the reader made it, whose pins stand in the order of its ports.
bool isReadFromVerilog(const cdb::cellView& view)
{
    return cppIsEqual(view.viewName(), "verilog");
}

/// The range of the indices: the highest first, or, when `keepsOrder`, in the order in which they come where
/// they run one by one. Nothing when they leave a gap or repeat, and for one bit alone, which is more often
/// an escaped name than a vector, unless it `isDeclared` one.
std::optional<businfo> rangeOf(const std::vector<int>& indices, bool keepsOrder, bool isDeclared = false)
{
    if (indices.size() < (isDeclared ? 1u : 2u))
        return std::nullopt;
    const auto [low, high] = std::ranges::minmax(indices);
    if (int64_t(high) - low + 1 != std::ssize(indices) ||
        std::set(indices.begin(), indices.end()).size() != indices.size())
        return std::nullopt;
    const bool rises = keepsOrder && std::ranges::is_sorted(indices);
    return businfo{{}, rises ? low : high, rises ? high : low, 1};
}

bool isWhole(const cdb::BusBits& slice, const businfo& bus)
{
    return slice.first == bus.first && slice.last == bus.last && slice.step == 1;
}

} // namespace

std::string verilogName(std::string_view name)
{
    std::string text(name.empty() ? "_" : name);
    // Not even an escaped name can hold white space.
    std::ranges::replace_if(
        text, [](unsigned char c) { return c <= ' '; }, '_');
    // "d\[3\]" is the name `\d[3] `, as DEF spells it and as the reader keeps it beside a vector d.
    for (const std::string_view bracket : {"\\[", "\\]"}) {
        for (size_t at = 0; (at = text.find(bracket, at)) != text.npos; ++at)
            text.erase(at, 1);
    }
    return needsEscaping(text) ? '\\' + text + ' ' : text;
}

std::string portNameOf(std::string_view pinName)
{
    if (const auto bit = pinName.ends_with('>') ? asBit(pinName) : std::nullopt)
        return std::string(bit->base) + '_' + std::to_string(bit->index) + '_';
    return withSquareBrackets(busOf(pinName).base);
}

std::string withSquareBrackets(std::string_view name)
{
    std::string text(name);
    // Other angle brackets, as those of `\i<n `, are part of the name.
    if (!asBit(name) && !cdb::busbits(name).isRange)
        return text;
    std::ranges::replace(text, '<', '[');
    std::ranges::replace(text, '>', ']');
    return text;
}

std::string rangeText(const cdb::BusBits& bits)
{
    if (!bits.isRange)
        return {};
    return bits.step == 1 ? cppFormat("[%d:%d]", bits.first, bits.last)
                          : cppFormat("[%d:0]", bits.numBits() - 1);
}

std::string concatenation(const std::vector<std::string>& elements)
{
    std::string text = "{";
    for (const std::string& element : elements)
        text += (&element == &elements.front() ? " " : ", ") + element;
    return text + " }";
}

bool VerilogScope::Vector::contains(int index) const
{
    return std::min(bus.first, bus.last) <= index && index <= std::max(bus.first, bus.last);
}

std::string VerilogScope::Vector::range() const
{
    return cppFormat("[%d:%d]", bus.first, bus.last);
}

// Ports choose their names first, because those are seen from outside.
VerilogScope::VerilogScope(const cdb::cellView& view, Declared declared)
{
    for (const cdb::pin* pin : view.pins())
        coverBus(pin->name());
    for (const cdb::net* net : view.nets())
        coverBus(net->name());

    // The bits of a vector port are written as one port, where the first of them stands.
    const std::vector<BitVector> bitVectors = findBitVectors(view, declared);
    std::unordered_map<const cdb::pin*, const BitVector*> vectorOf;
    for (const BitVector& bits : bitVectors) {
        m_vectorsByBase[bits.base] = m_vectors.size();
        m_vectors.push_back({bits.bus, std::string(bits.base), false, true, {}});
        for (const cdb::pin* pin : bits.pins)
            vectorOf[pin] = &bits;
    }
    m_ports.reserve(view.getNumPins());
    for (const cdb::pin* pin : view.pins()) {
        const auto vector = vectorOf.find(pin);
        if (vector == vectorOf.end()) {
            if (!isImplicitSupply(*pin))
                addPort(*pin);
        } else if (vector->second->pins.front() == pin) {
            addVectorPort(*vector->second, *findVector(vector->second->base));
        }
    }
    for (Vector& vector : m_vectors) {
        if (!vector.isPort)
            vector.name = claim(vector.name);
    }
    for (const cdb::net* net : view.nets()) {
        if (!m_netTexts.contains(net))
            m_netTexts[net] = spellNet(*net);
    }
}

void VerilogScope::coverBus(std::string_view name)
{
    const cdb::BusBits bits = busOf(name);
    if (!bits.isRange)
        return;
    const auto [entry, isNew] = m_vectorsByBase.try_emplace(bits.base, m_vectors.size());
    if (isNew) {
        const businfo bus{QString::fromUtf8(bits.base), bits.first, bits.last};
        m_vectors.push_back({bus, withSquareBrackets(bits.base), false, {}});
    }
    businfo& bus = m_vectors[entry->second].bus;
    const auto [low, high] = std::minmax({bus.first, bus.last, bits.first, bits.last});
    std::tie(bus.first, bus.last) = bus.first < bus.last ? std::pair(low, high) : std::pair(high, low);
}

std::vector<VerilogScope::BitVector> VerilogScope::findBitVectors(const cdb::cellView& view,
                                                                  Declared declared) const
{
    // By base name: the indices of the pins, or else of the nets, in their order.
    std::map<std::string_view, std::pair<std::vector<const cdb::pin*>, std::vector<int>>> pinBits;
    std::map<std::string_view, std::vector<int>> netBits;
    // A module read from Verilog tells which pins are the bits of its vectors, and it keeps the others, such
    // as `\r[0] `, apart. Elsewhere, a library's pins D<0>, D<1>... are a vector as much as D[0], D[1]...
    // are, where a module of the file has a port for each.
    const bool isDeclared = isReadFromVerilog(view);
    const auto isBitPin = [&](const cdb::pin& pin) {
        const std::string_view name = pin.name();
        if (isDeclared)
            return pin.isDeclaredBit();
        return name.ends_with(']') || (declared == Declared::ByLibrary && name.ends_with('>'));
    };
    for (const cdb::pin* pin : view.pins()) {
        if (const auto bit = isBitPin(*pin) ? asBit(pin->name()) : std::nullopt) {
            auto& [pins, indices] = pinBits[bit->base];
            const bool fits = pins.empty() || (pins.front() && pins.front()->direction() == pin->direction());
            pins.push_back(fits && !isImplicitSupply(*pin) ? pin : nullptr);
            indices.push_back(bit->index);
        }
    }
    for (const cdb::net* net : view.nets()) {
        if (isDeclared && !net->pins().empty())
            continue;
        if (const auto bit = std::string_view(net->name()).ends_with(']') ? asBit(net->name()) : std::nullopt)
            netBits[bit->base].push_back(bit->index);
    }

    // A name that is also used whole, or by a bus, keeps its bits apart.
    const auto isFree = [&](std::string_view base) {
        return !m_vectorsByBase.contains(base) && !view.dbFindNetByName(base) && !view.dbFindPinByName(base);
    };
    std::vector<BitVector> vectors;
    for (const auto& [base, bits] : pinBits) {
        const auto& [pins, indices] = bits;
        const std::optional<businfo> range =
            rangeOf(indices, declared == Declared::InFile || isDeclared, isDeclared);
        if (range && isFree(base) && std::ranges::find(pins, nullptr) == pins.end())
            vectors.push_back({base, *range, pins});
    }
    for (const auto& [base, indices] : netBits) {
        if (!pinBits.contains(base) && isFree(base)) {
            if (const std::optional<businfo> range = rangeOf(indices, true))
                vectors.push_back({base, *range, {}});
        }
    }
    return vectors;
}

void VerilogScope::addVectorPort(const BitVector& bits, Vector& vector)
{
    const cdb::BusBits range{bits.base, true, bits.bus.first, bits.bus.last};
    Port& port = m_ports.emplace_back(
        Port{bits.pins.front(), claim(bits.base), rangeText(range), size_t(range.numBits()), true});
    vector.name = port.name;
    vector.isPort = true;
    for (const cdb::pin* pin : bits.pins) {
        const int index = asBit(pin->name())->index;
        port.isItsNet &= isItsOwnNet(*pin);
        port.bits.emplace_back(pin, vector.bit(index));
        m_portBits[bitKey(bits.base, index)] = {&port, size_t(std::abs(index - range.first))};
    }
}

void VerilogScope::addPort(const cdb::pin& pin)
{
    const cdb::BusBits bits = busOf(pin.name());
    Vector* vector = bits.isRange ? findVector(bits.base) : nullptr;
    // A port cannot be a part of a vector. It gets a name of its own, and is assigned to that part.
    const bool isSlice = vector && !isWhole(bits, vector->bus);
    const std::string suffix = isSlice ? cppFormat("_%d_%d_", bits.first, bits.last) : "";
    const bool isItsNet = !isSlice && isItsOwnNet(pin);
    const Port& port = m_ports.emplace_back(Port{&pin, claim(portNameOf(pin.name()) + suffix),
                                                 rangeText(bits), size_t(bits.numBits()), isItsNet});

    m_portsByPin[&pin] = &port;
    indexPortBits(port);
    if (isItsNet)
        m_netTexts[pin.getNet()] = port.name;
    if (vector && !isSlice) {
        vector->name = port.name;
        vector->isPort = true;
    }
    const std::optional<NamedBit> bit = asBit(pin.name());
    if (Vector* whole = bit && isItsNet ? findVector(bit->base) : nullptr;
        whole && whole->contains(bit->index))
        whole->bitPorts[bit->index] = &port;
}

void VerilogScope::indexPortBits(const Port& port)
{
    if (const std::optional<NamedBit> bit = asBit(port.pin->name()))
        m_portBits[bitKey(bit->base, bit->index)] = {&port, 0};
    const cdb::BusBits bits = busOf(port.pin->name());
    for (int position = 0; bits.isRange && position < bits.numBits(); ++position)
        m_portBits[bits.bitName(position)] = {&port, size_t(position)};
}

std::string VerilogScope::spellNet(const cdb::net& net)
{
    if (net.isSupply()) {
        m_supplies.push_back(&net);
        return claim(withSquareBrackets(net.name()));
    }
    if (const cdb::BusBits slice = busOf(net.name()); slice.isRange)
        return spellSlice(slice);
    const std::optional<NamedBit> bit = asBit(net.name());
    const Vector* vector = bit ? findVector(bit->base) : nullptr;
    // "d<3>" and "d[3]" are bits of a vector d, if it is not made of the other kind.
    if (vector && vector->contains(bit->index) &&
        (!vector->isOfBits || std::string_view(net.name()).ends_with(']')))
        return vector->bit(bit->index);
    m_plainWires.insert(&net);
    return claim(withSquareBrackets(net.name()));
}

std::string VerilogScope::spellSlice(const cdb::BusBits& slice) const
{
    const Vector& vector = m_vectors[m_vectorsByBase.at(slice.base)];
    if (isWhole(slice, vector.bus))
        return vector.name;
    if (slice.step == 1 && (slice.first < slice.last) == (vector.bus.first < vector.bus.last))
        return vector.name + rangeText(slice);
    // A part-select can neither skip bits nor run against its vector.
    std::vector<std::string> bits;
    bits.reserve(slice.numBits());
    for (int position = 0; position < slice.numBits(); ++position)
        bits.push_back(vector.bit(slice.index(position)));
    return concatenation(bits);
}

std::string VerilogScope::netBitText(const cdb::net& net, int position) const
{
    const cdb::BusBits bits = busOf(net.name());
    if (!bits.isRange || net.isSupply())
        return netText(net);
    return m_vectors[m_vectorsByBase.at(bits.base)].bit(bits.index(position % bits.numBits()));
}

VerilogScope::Vector* VerilogScope::findVector(std::string_view base)
{
    const auto found = m_vectorsByBase.find(base);
    return found == m_vectorsByBase.end() ? nullptr : &m_vectors[found->second];
}

const VerilogScope::Port* VerilogScope::findPort(const cdb::pin* pin) const
{
    const auto found = m_portsByPin.find(pin);
    return found == m_portsByPin.end() ? nullptr : found->second;
}

const VerilogScope::PortBit* VerilogScope::findPortBit(std::string_view name) const
{
    const std::optional<NamedBit> bit = asBit(name);
    const auto found = bit ? m_portBits.find(bitKey(bit->base, bit->index)) : m_portBits.end();
    return found == m_portBits.end() ? nullptr : &found->second;
}

bool VerilogScope::hasPortBits(const cdb::BusBits& bits) const
{
    for (int position = 0; position < bits.numBits(); ++position) {
        if (!findPortBit(bits.bitName(position)))
            return false;
    }
    return true;
}

std::string VerilogScope::claim(std::string_view name)
{
    std::string spelling = verilogName(name);
    while (!m_taken.insert(spelling).second)
        spelling = verilogName(std::string(name) + '_' + std::to_string(++m_renamed));
    return spelling;
}

} // namespace io
