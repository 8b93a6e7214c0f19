// Transistors, resistor devices and diodes, and the masters that are generated for them.
#include "translators/common/spiceNumber.h"
#include "translators/dspf/dspfSubckt.h"

namespace io {
namespace {

struct DeviceKind {
    char letter;
    size_t numTerminals;
    size_t modelToken;
    /// Whether a terminal's name follows the last delimiter of its node, rather than the first.
    bool usesLastDelimiter;
};

constexpr DeviceKind deviceKinds[] = {{'M', 4, 5, true}, {'R', 3, 4, false}, {'D', 2, 4, false}};

constexpr size_t firstParameterToken = 5;

/// Tells what a generated master was made for, which its name does only as a hash.
constexpr std::string_view sizeProperty = "dspfSize";

/// Whether the letter marks the kind of `name`, as 'M' does in "M1", "XM1" and "Xtop/M1".
bool isDev(std::string_view name, char letter, char divider)
{
    const auto isAt = [&](size_t position) {
        return position < name.size() && cppToUpper(name[position]) == letter;
    };
    return isAt(0) || isAt(1) || isAt(name.rfind(divider) + 1);
}

} // namespace

/// In database units.
struct DspfSubckt::Device {
    std::string_view model;
    std::vector<std::string_view> pinNames;
    int length = 0;
    int width = 0;
    cdb::Point origin;
};

// name node... model [L=metres] [W=metres] [$X=microns] [$Y=microns]
void DspfSubckt::processInst(const DspfLine& line)
{
    const auto* kind = std::ranges::find_if(
        deviceKinds, [&](const DeviceKind& each) { return isDev(line[0], each.letter, m_syntax.divider); });
    if (kind == std::end(deviceKinds))
        return;

    Device device;
    device.model = line[kind->modelToken];
    for (const std::string_view node : line.from(1).first(kind->numTerminals)) {
        const size_t delimiter =
            kind->usesLastDelimiter ? node.rfind(m_syntax.delimiter) : node.find(m_syntax.delimiter);
        device.pinNames.push_back(node.substr(delimiter + 1));
    }
    const auto size = [&](std::string_view metres) { return toUnits(spiceNumber(metres).value_or(0) * 1e6); };
    for (const std::string_view token : line.from(firstParameterToken)) {
        if (token.starts_with("L="))
            device.length = size(token.substr(2));
        else if (token.starts_with("W="))
            device.width = size(token.substr(2));
        else if (token.starts_with("$X="))
            device.origin.x = coordinate(token.substr(3));
        else if (token.starts_with("$Y="))
            device.origin.y = coordinate(token.substr(3));
    }
    m_view.dbCreateInst(masterOf(device).masterName(), device.origin, R0, 1.0, line[0]);
}

cdb::cellView& DspfSubckt::masterOf(const Device& device)
{
    cdb::library& lib = *m_view.lib();
    const std::string size =
        cppFormat("L%dW%dX%dY%d", device.length, device.width, device.origin.x, device.origin.y);
    const std::string hashedName = std::string(device.model) + '$' + std::to_string(cppXorHashString(size));

    std::string name = hashedName;
    for (int collisions = 1; cdb::cellView* existing = lib.dbFindCellViewByName(name, "layout");
         ++collisions) {
        const char* madeFor = existing->dbGetStringProp(sizeProperty);
        if (existing != &m_view && (!madeFor || madeFor == size))
            return *existing;
        name = hashedName + '_' + std::to_string(collisions);
    }

    cdb::cellView& master = *lib.dbOpenCellView(name, "layout", 'w');
    master.dbAddProp(sizeProperty, size);
    master.dbCreateRect(cdb::Rect(0, 0, 0, 0).bias(device.width / 2, device.length / 2),
                        cdb::Layer::DeviceBodies);
    for (const std::string_view pinName : device.pinNames)
        master.dbCreatePin(pinName, master.dbCreateNet(pinName), db_PinDirection::Inout);
    master.update();
    return master;
}

} // namespace io
