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
    for (size_t at = text.find(what); at != text.npos; at = text.find(what)) {
        result.append(text.substr(0, at)).append(with);
        text.remove_prefix(at + what.size());
    }
    return result += text;
}

std::string rangeText(const cdb::BusBits& bus, BusDelimiters delimiters)
{
    const std::string step = bus.step == 1 ? "" : ':' + std::to_string(bus.step);
    return delimiters.open + cppFormat("%d:%d", bus.first, bus.last) + step + delimiters.close;
}

} // namespace

std::string_view typeOf(const cdb::cellView& master)
{
    const char* type = master.dbGetStringProp("type");
    return type ? type : "";
}

std::vector<const cdb::pin*> pinsByDirection(const cdb::cellView& view)
{
    std::vector<const cdb::pin*> pins;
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
    for (const std::string& name : m_names) {
        if (const char* format = master.dbGetStringProp(name))
            return format;
    }
    return master.dbGetStringProp("NLPDeviceFormat");
}

void BusDelimiters::applyTo(char* text) const
{
    for (; text && *text; ++text) {
        if (*text == '<')
            *text = open;
        if (*text == '>')
            *text = close;
    }
}

CdlText::CdlText(const char* fileName)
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
    m_pinOfNet.clear();
    m_busBases.clear();
    for (const cdb::net* net : view.nets()) {
        if (const cdb::BusBits bus = cdb::busbits(net->name()); bus.numBits() > 1)
            m_busBases.emplace(bus.base);
    }
    for (const cdb::pin* pin : view.pins()) {
        const char* net = pin->getNetName();
        if (cppIsEqual(pin->name(), net) || pin->getNet()->numBits() > 1)
            continue;
        const bool canRename =
            !view.dbFindPinByName(net) && !view.dbFindNetByName(pin->name()) && !globals.contains(net);
        if (!canRename || !m_pinOfNet.emplace(net, pin->name()).second)
            db::warn("Pin %s of cell %s is on net %s, which a .SUBCKT cannot say\n", pin->name(),
                     view.cellName(), net);
    }
}

std::string CdlText::netName(std::string_view name) const
{
    const auto pin = m_pinOfNet.find(name);
    std::string text(pin == m_pinOfNet.end() ? name : pin->second);
    const size_t open = text.ends_with('>') ? text.rfind('<') : text.npos;
    if (open != text.npos && m_busBases.contains(std::string_view(text).substr(0, open)))
        delimiters.applyTo(&text[open]);
    return text;
}

bool CdlText::fillsLine(size_t width)
{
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
    if (fillsLine(3 + name.size())) {
        beginPinInfo();
        m_column = 4 + name.size();
    }
    const auto code = static_cast<size_t>(direction);
    *this << ' ' << netName(name) << (code < std::size(suffixes) ? suffixes[code] : "");
}

void CdlText::writeFormatted(const cdb::inst& instance, std::string_view format)
{
    std::string line =
        cdb::parseNLPFormatString(instance, format, [this](std::string_view net) { return netName(net); });
    if (line.ends_with(' '))
        line.erase(line.find_last_not_of(cppWhiteSpace) + 1);
    if (instance.numBits() == 1) {
        *this << line << '\n';
        return;
    }
    const cdb::BusBits bus = cdb::busbits(instance.name());
    const std::string range = rangeText(bus, delimiters);
    line = replaced(line, rangeText(bus, {}), range);
    for (int bit = 0; bit < bus.numBits(); ++bit)
        *this << replaced(line, range, delimiters.open + std::to_string(bus.index(bit)) + delimiters.close)
              << '\n';
}

} // namespace io
