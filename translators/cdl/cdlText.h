// What the two CDL writers have in common: the file, its comment blocks, pin lists and formatted lines.
#pragma once

#include "libcdb/cdb.h"
#include "libcpp/cpp_streamwriter.h"
#include "translators/common/freshNames.h"
#include "translators/common/nameList.h"

#include <map>

namespace io {

/// The names in `list`, which may be null. A CDL name may hold a comma, so only white space separates them.
inline NameList cdlNames(const char* list)
{
    return NameList(list, cppWhiteSpace);
}

/// `text` with '_' for each white space, '=' and ';', which a word of CDL cannot hold.
std::string cdlWord(std::string_view text);

/// The master's "type"; empty when it has none.
std::string_view typeOf(const cdb::cellView& master);

/// The pins of a view in the order of a .SUBCKT line for which no order is given: inputs and inouts, then
/// outputs. Those of other directions are left out.
std::vector<const cdb::pin*> pinsByDirection(const cdb::cellView& view);

/// The properties in which a master may hold its netlist format.
class CdlFormatNames {
public:
    /// "NLPDeviceFormat" is tried last, unless `list` gives it a place.
    explicit CdlFormatNames(const char* list) : m_names(cdlNames(list)) {}

    /// The format of `master`, or null.
    const char* formatOf(const cdb::cellView& master) const;
    /// Whether a property of this name would hold a format.
    bool isFormat(std::string_view name) const { return name == "NLPDeviceFormat" || m_names.contains(name); }

private:
    NameList m_names;
};

/// The characters around the index of a bus bit.
struct BusDelimiters {
    char open = '<';
    char close = '>';

    /// Replaces each '<' of `text`, which may be null, and then each '>'.
    void applyTo(char* text) const;
};

/// A CDL file that is being written.
class CdlText {
public:
    /// A file that cannot be opened is reported.
    explicit CdlText(const char* fileName);
    ~CdlText();

    /// Runs `writeText`, unless the file has failed, and reports a failure of its writes.
    void write(const std::function<void()>& writeText);

    /// Nets that are declared global, and are left out of pin lists.
    NameList globals;
    BusDelimiters delimiters;

    template <class Value>
    CdlText& operator<<(const Value& value)
    {
        if constexpr (std::floating_point<Value>)
            *this << cppFormat("%g", value);
        else if (m_out)
            *m_out << value;
        return *this;
    }

    void writeFileHeader(const cdb::cellView& top, bool scaleMicrons);
    void writeCellHeader(const cdb::cellView& view);

    /// Chooses the names for the nets and instances of the view that is about to be written.
    void nameNets(const cdb::cellView& view);
    /// The name under which a net of that view, or a bit of one, is written. A .SUBCKT connects by name, so a
    /// net takes the name of its pin, and every bit of a bus the same delimiters.
    std::string netName(std::string_view name) const;
    /// The name under which an instance of that view is written.
    std::string_view instName(const cdb::inst& instance) const;
    /// The name under which a cell is written. Two cells never share one.
    std::string_view cellName(const cdb::cellView& view);
    /// A net for an open terminal, that no other net of the view has: "unconnected_N", or one named after the
    /// instance and its pin.
    std::string openNet();
    std::string openNet(const cdb::inst& instance, std::string_view pin);

    /// Begins a line that `writeWrapped` continues.
    void beginLine(std::string_view prefix, std::string_view name);
    /// Writes a blank and `word`, on a continuation line when the line is full.
    void writeWrapped(std::string_view word);

    /// A *.PININFO line is begun, then given its pins. Global ones are left out.
    void beginPinInfo();
    void writePinInfo(std::string_view name, db_PinDirection direction);

    /// Writes `format` for the instance: one line, or one for each bit of an iterated instance.
    void writeFormatted(const cdb::inst& instance, std::string_view format);

private:
    /// Counts `width` more columns; true when that fills the line.
    bool fillsLine(size_t width);

    std::optional<cppStreamWriter> m_out;
    /// Roughly the length of the current line.
    size_t m_column = 0;
    cppStringMap<std::string> m_pinOfNet;
    cppStringSet m_busBases;
    /// Names that CDL cannot carry, and what is written for them.
    cppStringMap<std::string> m_netNames;
    std::unordered_map<const cdb::inst*, std::string> m_instNames;
    /// The names of the view's nets, pins and the nets that stand for open terminals.
    FreshNames m_nets;
    size_t m_numOpenNets = 0;
    std::map<std::pair<const cdb::inst*, std::string>, std::string> m_openNets;
    cppStringMap<std::string> m_cellNames;
    FreshNames m_cells;
};

} // namespace io
