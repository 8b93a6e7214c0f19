/*
 * Writes the text of a CDL netlist and chooses the names that appear in it. Names that CDL cannot
 * hold as one word are replaced by free ones, once for the whole file for cells and anew in
 * nameNets() for the nets and instances of each view. nameNets() must therefore run before
 * netName(), instName(), openNet() or writeFormatted() is used for a view. All output goes through
 * one optional stream: once it is empty, after a failure to open or write, further output is
 * dropped silently.
 */
#include "translators/cdl/cdlText.h"

#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_system.h"

namespace io {
namespace {

constexpr size_t lineWidth = 80;
const std::string separatorLine = std::string(79, '*') + '\n';

/// As "05.Mar.2024 09:07:03", whatever the locale.
std::string dateAndTime()
{
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm now = cppLocalTime();
    return cppFormat("%02d.%s.%04d %02d:%02d:%02d", now.tm_mday, months[now.tm_mon], now.tm_year + 1900,
                     now.tm_hour, now.tm_min, now.tm_sec);
}

std::string replaced(std::string_view text, std::string_view what, std::string_view with)
{
    std::string result;
    // The search goes on behind each match and never looks at what was put in, so `with` may
    // contain `what`. `what` must not be empty, since it would be found at 0 without end.
    for (size_t at = text.find(what); at != text.npos; at = text.find(what)) {
        result.append(text.substr(0, at)).append(with);
        text.remove_prefix(at + what.size());
    }
    return result += text;
}

/// A terminal on a bus that is written whole, and not bit by bit, joins all bits of the bus in each copy.
void warnOfNetsNotSplit(const cdb::inst& instance, std::string_view range)
{
    for (const cdb::instPin* terminal : instance.instPins()) {
        const std::string_view net = terminal->getNet()->name();
        // For an instance I<0:3>, a net D<0:3> ends with the same range and is split along with
        // it; D<3:0> does not, and is reported.
        if (cdb::busbits(terminal->name()).isRange || !cdb::busbits(net).isRange || net.ends_with(range))
            continue;
        db::warn(
            "Terminal %s of instance %s is on the bus %s, whose bits are not those of the instance; each "
            "copy joins them all\n",
            terminal->name(), instance.name(), terminal->getNet()->name());
    }
}

/// A line is split into words at white space, and a word with '=' or ';' is no name.
bool isCarried(std::string_view name)
{
    // The comparison is on unsigned char, so bytes above 0x7f, as in UTF-8 names, are carried and
    // not mistaken for control characters.
    return !name.empty() && std::ranges::none_of(name, [](unsigned char c) {
        return c <= ' ' || c == '=' || c == ';' || c == 0x7f;
    });
}

/// `name` as one word of CDL, and as a name.
std::string carriedStem(std::string_view name)
{
    // An empty name would vanish between the blanks of a line and shift the words after it.
    return name.empty() ? "_" : cdlWord(name);
}

} // namespace

std::string cdlWord(std::string_view text)
{
    std::string word(text);
    // Each character is judged by isCarried() as a name of its own, so the two cannot disagree:
    // "a=b c" becomes "a_b_c".
    std::ranges::replace_if(
        word, [](unsigned char c) { return !isCarried(std::string_view(reinterpret_cast<char*>(&c), 1)); },
        '_');
    return word;
}

std::string_view typeOf(const cdb::cellView& master)
{
    const char* type = master.dbGetStringProp("type");
    return type ? type : "";
}

std::vector<const cdb::pin*> pinsByDirection(const cdb::cellView& view)
{
    std::vector<const cdb::pin*> pins;
    // Two passes keep the view's own order within each group: output Y, input A, inout B gives A,
    // B, Y.
    for (const cdb::pin* pin : view.pins()) {
        if (pin->direction() == db_PinDirection::Input || pin->direction() == db_PinDirection::Inout)
            pins.push_back(pin);
    }
    for (const cdb::pin* pin : view.pins()) {
        if (pin->direction() == db_PinDirection::Output)
            pins.push_back(pin);
    }
    return pins;
}

const char* CdlFormatNames::formatOf(const cdb::cellView& master) const
{
    // The order of the list is the priority. A property that is there but empty still wins, as
    // only null moves on to the next name.
    for (const std::string& name : m_names) {
        if (const char* format = master.dbGetStringProp(name))
            return format;
    }
    return master.dbGetStringProp("NLPDeviceFormat");
}

void BusDelimiters::applyTo(char* text) const
{
    // One character replaces one in place, so the length stays and callers may pass a pointer into
    // the middle of a string.
    for (; text && *text; ++text) {
        if (*text == '<')
            *text = open;
        if (*text == '>')
            *text = close;
    }
}

// A cell that is written under another name must not take that of a cell in any library.
CdlText::CdlText(const char* fileName)
    : m_cells([](std::string_view name) {
          // The libraries are searched whenever a name is tested, not once at construction.
          for (const cdb::library* lib : *db::m_libs) {
              if (lib->dbFindCellByName(name))
                  return true;
          }
          return false;
      })
{
    cppCheckPointer(fileName, "fileName");
    try {
        m_out.emplace(fileName);
    } catch (const cppException& failure) {
        db::error("%s", failure.what());
    }
}

CdlText::~CdlText()
{
    // An exception that left the destructor would end the program. Closing here, and not in the
    // stream's own destructor, lets a late write failure be reported.
    try {
        if (m_out)
            m_out->close();
    } catch (const cppException& failure) {
        db::error("%s", failure.what());
    }
}

void CdlText::write(const std::function<void()>& writeText)
{
    if (!m_out)
        return;
    try {
        writeText();
        // Flushing inside the try brings out failures of buffered writes while they can still be
        // reported here.
        m_out->flush();
    } catch (const cppException& failure) {
        db::error("%s", failure.what());
        m_out.reset();
    } catch (...) {
        // The file that was there stays, rather than a part of this one.
        m_out.reset();
        throw;
    }
}

void CdlText::writeFileHeader(const cdb::cellView& top, bool scaleMicrons)
{
    *this << separatorLine << "* CDL netlist\n*\n";
    *this << "* Library : " << top.libName() << '\n';
    *this << "* Top Cell Name: " << top.cellName() << '\n';
    *this << "* View Name: " << top.viewName() << '\n';
    *this << "* Netlist created: " << dateAndTime() << '\n' << separatorLine << '\n';
    *this << "*.SCALE " << (scaleMicrons ? "MICRONS" : "METER") << '\n';
    // `globals` has to be filled before the header is written, or the .GLOBAL lines are missing.
    for (const std::string& name : globals)
        *this << ".GLOBAL " << name << '\n';
    *this << '\n';
}

void CdlText::writeCellHeader(const cdb::cellView& view)
{
    *this << separatorLine << "* Library Name: " << view.libName() << '\n';
    *this << "* Cell Name:    " << view.cellName() << '\n';
    *this << "* View Name:    " << view.viewName() << '\n' << separatorLine << '\n';
}

void CdlText::nameNets(const cdb::cellView& view)
{
    // What belongs to the previous view is dropped. The cell names are kept, since they hold for
    // the whole file.
    m_pinOfNet.clear();
    m_busBases.clear();
    m_netNames.clear();
    m_instNames.clear();
    m_numOpenNets = 0;
    m_openNets.clear();
    // The test holds a reference to `view`, which must live until the next call, because openNet()
    // goes on asking it.
    m_nets = FreshNames(
        [&view](std::string_view name) { return view.dbFindNetByName(name) || view.dbFindPinByName(name); });
    const auto rename = [&](const char* original, const char* kind) {
        // A pin with the same name as a net finds the entry made for the net and so shares its new
        // name.
        if (isCarried(original) || m_netNames.contains(original))
            return;
        const std::string& name = m_netNames[original] = m_nets.take(carriedStem(original));
        db::warn("%s %s of cell %s is written as %s\n", kind, original, view.cellName(), name.c_str());
    };
    for (const cdb::net* net : view.nets())
        rename(net->name(), "Net");
    for (const cdb::pin* pin : view.pins())
        rename(pin->name(), "Pin");
    std::optional<FreshNames> instNames;
    for (const cdb::inst* instance : view.insts()) {
        if (isCarried(instance->name()))
            continue;
        if (!instNames) {
            instNames.emplace();
            // All instance names are reserved before the first new one is chosen, so that it
            // cannot clash with an instance further on.
            for (const cdb::inst* other : view.insts())
                instNames->reserve(other->name());
        }
        const std::string& name = m_instNames[instance] = instNames->take(carriedStem(instance->name()));
        db::warn("Instance %s of cell %s is written as %s\n", instance->name(), view.cellName(),
                 name.c_str());
    }
    for (const cdb::net* net : view.nets()) {
        // netName() changes the delimiters of a bit only when its bus is listed here.
        if (const cdb::BusBits bus = cdb::busbits(net->name()); bus.numBits() > 1)
            m_busBases.emplace(bus.base);
    }
    for (const cdb::pin* pin : view.pins()) {
        const char* net = pin->getNetName();
        if (cppIsEqual(pin->name(), net) || pin->getNet()->numBits() > 1)
            continue;
        // The net can take the pin's name only if no pin has the net's name, no other net has the
        // pin's name, which would join the two, and the net is not global.
        const bool canRename =
            !view.dbFindPinByName(net) && !view.dbFindNetByName(pin->name()) && !globals.contains(net);
        // A net takes one name only: with pins A and B both on net n1, n1 is written as A and B is
        // reported.
        if (!canRename || !m_pinOfNet.emplace(net, pin->name()).second)
            db::warn("Pin %s of cell %s is on net %s, which a .SUBCKT cannot say\n", pin->name(),
                     view.cellName(), net);
    }
}

std::string_view CdlText::instName(const cdb::inst& instance) const
{
    const auto renamed = m_instNames.find(&instance);
    return renamed == m_instNames.end() ? std::string_view(instance.name()) : renamed->second;
}

std::string_view CdlText::cellName(const cdb::cellView& view)
{
    if (isCarried(view.cellName()))
        return view.cellName();
    // The entry is made at the first request, so later ones get the same name and the warning
    // comes once.
    const auto [entry, isNew] = m_cellNames.try_emplace(view.cellName());
    if (isNew) {
        entry->second = m_cells.take(carriedStem(view.cellName()));
        db::warn("Cell %s is written as %s\n", view.cellName(), entry->second.c_str());
    }
    return entry->second;
}

std::string CdlText::openNet()
{
    // Numbers whose name is taken are skipped: if the view has a net unconnected_0, the first open
    // net is unconnected_1.
    while (true) {
        std::string name = "unconnected_" + std::to_string(m_numOpenNets++);
        if (m_nets.isFree(name)) {
            m_nets.reserve(name);
            return name;
        }
    }
}

std::string CdlText::openNet(const cdb::inst& instance, std::string_view pin)
{
    // The name is remembered for each instance and pin, so a format that mentions an open pin
    // twice connects both places to the same net.
    const auto [entry, isNew] = m_openNets.try_emplace({&instance, std::string(pin)});
    if (isNew)
        entry->second = m_nets.take(
            carriedStem("unconnected_" + std::string(instName(instance)) + '_' + entry->first.second));
    return entry->second;
}

std::string CdlText::netName(std::string_view name) const
{
    const auto pin = m_pinOfNet.find(name);
    const std::string_view chosen = pin == m_pinOfNet.end() ? name : pin->second;
    if (const auto renamed = m_netNames.find(chosen); renamed != m_netNames.end())
        return renamed->second;
    std::string text(chosen);
    // Only a last index behind a known bus base is changed. With '[' and ']', bit D<3> of bus
    // D<0:3> becomes D[3], while X<3> stays as it is if the view has no bus X.
    const size_t open = text.ends_with('>') ? text.rfind('<') : text.npos;
    if (open != text.npos && m_busBases.contains(std::string_view(text).substr(0, open)))
        delimiters.applyTo(&text[open]);
    return text;
}

bool CdlText::fillsLine(size_t width)
{
    // The width is counted even when the word does not fit, so a caller that gets true must set
    // the column anew.
    m_column += width;
    return m_column >= lineWidth;
}

void CdlText::beginLine(std::string_view prefix, std::string_view name)
{
    *this << prefix << name;
    m_column = std::max<size_t>(prefix.size(), 1) + name.size();
}

void CdlText::writeWrapped(std::string_view word)
{
    // From column 70, a word of 8 characters reaches 79 and stays; one of 9 reaches 80 and goes
    // behind a '+', which leaves the column at 11. A word is never split.
    if (fillsLine(1 + word.size())) {
        *this << "\n+";
        m_column = 2 + word.size();
    }
    *this << ' ' << word;
}

void CdlText::beginPinInfo()
{
    *this << "\n*.PININFO";
    m_column = 0;
}

void CdlText::writePinInfo(std::string_view name, db_PinDirection direction)
{
    static constexpr std::string_view suffixes[] = {":I", ":O", ":B"};
    if (globals.contains(name))
        return;
    // The 3 are the blank and the suffix. A full line is followed by another *.PININFO line and
    // not by a '+'.
    if (fillsLine(3 + name.size())) {
        beginPinInfo();
        m_column = 4 + name.size();
    }
    // The direction is an index into `suffixes`, so the table depends on the order of the
    // enumerators. Values beyond it get no suffix.
    const auto code = static_cast<size_t>(direction);
    *this << ' ' << netName(name) << (code < std::size(suffixes) ? suffixes[code] : "");
}

void CdlText::writeFormatted(const cdb::inst& instance, std::string_view format)
{
    std::string line = cdb::parseNLPFormatString(
        instance, format, [this](std::string_view net) { return netName(net); },
        [this](const cdb::inst& open, std::string_view pin) { return openNet(open, pin); });
    // A line of nothing but white space becomes empty, since npos + 1 is 0.
    if (line.ends_with(' '))
        line.erase(line.find_last_not_of(cppWhiteSpace) + 1);
    // The formatted text holds the instance's and the master's original names, so new ones are put
    // in afterwards.
    if (const std::string_view own = instName(instance); own != instance.name())
        line = replaced(line, instance.name(), own);
    if (const cdb::cellView* master = instance.getMaster(); master && cellName(*master) != master->cellName())
        line = replaced(line, master->cellName(), cellName(*master));
    if (instance.numBits() == 1) {
        *this << line << '\n';
        return;
    }
    // The range as the name spells it, which may be "<0:3:1>" or "<0:3:0>" for "<0:3>".
    const cdb::BusBits bus = cdb::busbits(instance.name());
    const std::string_view name = instance.name();
    const std::string_view ownRange = name.substr(bus.base.size());
    std::string range(ownRange);
    delimiters.applyTo(range.data());
    warnOfNetsNotSplit(instance, ownRange);
    // Nets already have the output delimiters from netName(), but the instance's range does not.
    // Once both are spelled alike, one replacement per bit serves all: with '[' and ']', "I<0:1>
    // D[0:1]" becomes "I[0:1] D[0:1]" and then the lines "I[0] D[0]" and "I[1] D[1]".
    line = replaced(line, ownRange, range);
    for (int bit = 0; bit < bus.numBits(); ++bit)
        *this << replaced(line, range, delimiters.open + std::to_string(bus.index(bit)) + delimiters.close)
              << '\n';
}

} // namespace io
