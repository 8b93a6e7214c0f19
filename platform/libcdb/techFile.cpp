/*
 * Keeps a library's layers and finds them by number, by name and purpose, or by stream pair.
 * Process layers sit in a deque that grows from number 0, and system layers in a vector sized once
 * for the range from `Layer::FirstSystem`; `findEntry` maps a number to either. `define` names an
 * entry and indexes it by name, while `addLayerGDSPair` indexes it by pair, so an entry becomes
 * findable only through these two. Numbers without an entry read from `m_unused` and write to
 * `m_scratch`, which lets callers pass on a -1 unchecked.
 */
#include "libcdb/techFile.h"

#include "libcdb/db.h"
#include "libcdb/library.h"
#include "libcpp/cpp_string.h"

namespace cdb {
namespace {

struct SystemLayerName {
    int layer;
    const char* name;
    const char* purpose = "system";
};

// Schematics draw on the three layers of purpose "drawing" by name. The others have a purpose of their own,
// so that a process layer called "text" or "boundary" is never mistaken for one of them.
constexpr SystemLayerName systemLayerNames[] = {
    {Layer::DeviceBodies, "body"},
    {Layer::DeviceText, "deviceText"},
    {Layer::InstanceText, "instanceText"},
    {Layer::PinText, "pinText"},
    {Layer::MultiPartPaths, "mpp"},
    {Layer::Boundaries, "boundary"},
    {Layer::Regions, "region"},
    {Layer::Rows, "row"},
    {Layer::Markers, "marker"},
    {Layer::Devices, "device", "drawing"},
    {Layer::Wires, "wire", "drawing"},
    {Layer::Pins, "pin", "drawing"},
    {Layer::Text, "text"},
    {Layer::ViaInstances, "viaInst"},
    {Layer::Instances, "instance"},
};

uint32_t keyOf(GdsPair pair)
{
    // Both halves are cut to 16 bits before they are joined, so a sign extension cannot spill from
    // the datatype into the layer. Layer 68, datatype 20 gives 68 * 65536 + 20 = 4456468.
    return uint32_t(uint16_t(pair.layer)) << 16 | uint16_t(pair.datatype);
}

template <class Table, class Key>
std::optional<typename Table::mapped_type> lookUp(const Table& table, const Key& key)
{
    const auto found = table.find(key);
    return found == table.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

techFile::techFile(library& owner) : m_lib(&owner), m_systemLayers(Layer::Count - Layer::FirstSystem)
{
    // Each system number gets a name, "reserved" plus the number where the table has none, so that
    // `getLayerNum` can find it.
    for (int layer = Layer::FirstSystem; layer < Layer::Count; ++layer) {
        Entry& system = m_systemLayers[layer - Layer::FirstSystem];
        const auto* known = std::ranges::find(systemLayerNames, layer, &SystemLayerName::layer);
        if (known != std::end(systemLayerNames))
            define(system, layer, known->name, known->purpose);
        else
            define(system, layer, "reserved" + std::to_string(layer), "system");
    }
}

// Expects an entry that has no name yet: a second call would list the number again and leave it
// under its old name too.
void techFile::define(Entry& entry, int layer, std::string_view name, std::string_view purpose)
{
    entry.name = name;
    entry.purpose = purpose;
    entry.record.defined = entry.record.visible = entry.record.selectable = true;
    m_layersByName[entry.name].push_back(layer);
}

techFile::Entry* techFile::findEntry(int layer)
{
    if (layer >= 0 && layer < numLayers())
        return &m_layers[layer];
    if (layer >= Layer::FirstSystem && layer < Layer::Count)
        return &m_systemLayers[layer - Layer::FirstSystem];
    return nullptr;
}

const techFile::Entry& techFile::entry(int layer) const
{
    // The cast only shares the lookup; `findEntry` changes nothing.
    const Entry* found = const_cast<techFile*>(this)->findEntry(layer);
    return found ? *found : m_unused;
}

Layer& techFile::editLayer(int layer)
{
    Entry* found = findEntry(layer);
    // The assignment belongs to the last branch alone. It clears the scratch record at each miss,
    // so that what was written for one unused number is not read back for another.
    return found ? found->record : m_scratch = Layer();
}

int techFile::getLayerNum(std::string_view name, std::string_view purpose) const
{
    if (const auto found = m_layersByName.find(name); found != m_layersByName.end()) {
        for (const int layer : found->second) {
            if (entry(layer).purpose == purpose)
                return layer;
        }
    }
    return -1;
}

int techFile::firstLayerNamed(std::string_view name) const
{
    const auto found = m_layersByName.find(name);
    // The list is in order of definition, which need not be numeric once a skipped number is
    // filled in later. It is never empty, since `define` creates it by adding a number.
    return found == m_layersByName.end() ? -1 : std::ranges::min(found->second);
}

int techFile::createLayer(std::string_view name, std::string_view purpose)
{
    int layer = getLayerNum(name, purpose);
    // The limit keeps process layers from running into the system range.
    if (layer < 0 && numLayers() < Layer::FirstSystem) {
        layer = numLayers();
        define(m_layers.emplace_back(), layer, name, purpose);
    }
    return layer;
}

int techFile::getLayerNum(GdsPair pair, bool create)
{
    if (const auto found = m_layersByPair.find(keyOf(pair)); found != m_layersByPair.end())
        return found->second;
    if (!create)
        return -1;

    // A layer of this name that stands for other pairs is not this pair's layer: its shapes would go out on
    // both.
    std::string name = cppFormat("L%uD%u", uint16_t(pair.layer), uint16_t(pair.datatype));
    // Ends at a name that is free or whose layer has no pairs yet; the latter is reused. If
    // "L68D20" already stands for 70/0, the pair 68/20 goes to "L68D20_".
    while (!getLayerGDSPair(getLayerNum(name, "drawing")).empty())
        name += '_';
    int layer = getLayerNum(name, "drawing");
    if (layer < 0) {
        // The number that another library gives the pair, so that layouts read from two files agree on it
        // whatever order their layers come in.
        layer = numberElsewhere(pair);
        if (layer >= 0) {
            // With 3 layers and the number 7, entries 3 to 7 are added and only 7 is defined; 3 to
            // 6 stay nameless until a pair claims them.
            while (numLayers() <= layer)
                m_layers.emplace_back();
            define(m_layers[layer], layer, name, "drawing");
        } else {
            // The number elsewhere is taken here, or there is none to share, so the next one is
            // used. If that fails too, `addLayerGDSPair` ignores the -1 and it is returned.
            layer = createLayer(name, "drawing");
        }
    }
    addLayerGDSPair(layer, pair);
    return layer;
}

int techFile::numberElsewhere(GdsPair pair) const
{
    // A pair that no other library has takes a number that none of them uses, so that it does not take the
    // number of a pair that this library may read later.
    int unused = numLayers();
    for (const library* other : *db::m_libs) {
        if (other == m_lib)
            continue;
        const techFile& tech = *other->tech();
        // The first other library that knows the pair decides; when its number cannot be used
        // here, later ones are not asked.
        if (const std::optional<int> layer = lookUp(tech.m_layersByPair, keyOf(pair)))
            return *layer < Layer::FirstSystem && !isInUse(*layer) ? *layer : -1;
        // With 5 layers here and 9 and 12 in the others, the answer is 12.
        unused = std::max(unused, tech.numLayers());
    }
    return unused < Layer::FirstSystem ? unused : -1;
}

// Expects a number that is not negative. A skipped number has an entry, so only the empty name
// tells it apart.
bool techFile::isInUse(int layer) const
{
    return layer < numLayers() && !m_layers[layer].name.empty();
}

void techFile::addLayerGDSPair(int layer, GdsPair pair)
{
    Entry* found = findEntry(layer);
    if (!found)
        return;
    found->record.gds = pair;
    // `emplace` leaves a pair with the layer that had it first, so lookups by pair keep their
    // answer when a second layer takes it. It must run before the test below, whose search is
    // needed only for a pair already known.
    const bool isNewToAllLayers = m_layersByPair.emplace(keyOf(pair), layer).second;
    if (isNewToAllLayers || std::ranges::find(found->pairs, pair) == found->pairs.end())
        found->pairs.push_back(pair);
}

void techFile::copyLayerTable(int layer, int source)
{
    if (layer == source)
        return;
    for (const GdsPair pair : getLayerGDSPair(source))
        addLayerGDSPair(layer, pair);
    // Comes after the pairs, because each of them overwrites `gds`; this restores the one that the
    // source shows. The layer keeps its name, its purpose and any pairs of its own.
    editLayer(layer) = layerTable(source);
}

std::optional<Color> techFile::lookupColorTable(std::string_view name) const
{
    return lookUp(m_colors, name);
}

Color techFile::getColour(std::string_view layerName) const
{
    if (const int layer = firstLayerNamed(layerName); layer >= 0)
        return layerTable(layer).color;
    // Bright enough to show on black.
    const uint32_t bits = cppXorHashString(layerName) | 0x404040;
    // Each channel is at least 64, as the mask sets that bit in all three; the casts drop the
    // hash's top byte.
    return {uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)};
}

const Stipple* techFile::getStipple(std::string_view name) const
{
    const auto found = m_stipples.find(name);
    return found == m_stipples.end() ? nullptr : &found->second;
}

void techFile::setStipple(int layer, std::string_view name)
{
    Layer& record = editLayer(layer);
    // The name is kept even if no stipple has it; the pattern and fill type then stay as they
    // were.
    record.stippleName = name;
    if (const Stipple* stipple = getStipple(name)) {
        record.fillPattern = *stipple;
        record.fillType = lyrFillType::Stipple;
    }
}

void techFile::setFillPattern(int layer, std::span<const uint8_t, 128> tiled, std::string_view name,
                              int width, int height)
{
    Stipple tile{std::clamp(width, 8, 32), std::clamp(height, 8, 32), {}};
    for (size_t row = 0; row < size_t(tile.height); ++row) {
        // Takes one copy of the repeated pattern: at 16 by 8, the first 2 bytes of each of the
        // first 8 rows, 16 bytes in all.
        const auto bytes = tiled.subspan(4 * row, tile.width / 8);
        tile.bits.insert(tile.bits.end(), bytes.begin(), bytes.end());
    }
    // If the name is taken, the older stipple stays under it, but the layer still gets this tile.
    addStipple(name, tile);
    editLayer(layer).fillPattern = std::move(tile);
}

void techFile::setLine(int layer, std::string_view name)
{
    if (const auto style = lookUp(m_lineStyles, name)) {
        editLayer(layer).lineWidth = style->width;
        editLayer(layer).lineStyle = style->pen;
    }
}

const Packet* techFile::lookupPacketTable(std::string_view name) const
{
    const auto found = m_packets.find(name);
    return found == m_packets.end() ? nullptr : &found->second;
}

std::optional<int> techFile::get2LayerSpacing(int one, int other) const
{
    // Sorted as in `set2LayerSpacing`, so (7, 3) and (3, 7) both look up {3, 7}. Enclosures and
    // extensions keep their order, since outer and inner are not interchangeable.
    return lookUp(m_spacings, std::minmax(one, other));
}

std::optional<int> techFile::getLayerEnc(int outer, int inner) const
{
    return lookUp(m_enclosures, std::pair(outer, inner));
}

std::optional<int> techFile::getLayerExt(int outer, int inner) const
{
    return lookUp(m_extensions, std::pair(outer, inner));
}

int techFile::mfgGridDbu() const
{
    // Worked out at each call, because the grid is stored in user units and `changeUnits` leaves
    // it alone: a grid of 0.5 at 1000 units gives 500.
    return dbTruncate(m_mfgGrid * m_lib->dbuPerUU());
}

} // namespace cdb
