// Netlist formats: the text that a master holds as a pattern for the netlist line of its instances.
#pragma once

#include "libcdb/inst.h"

#include <functional>
#include <vector>

namespace cdb {

/// Gives the text that is written for the name of a net, or of a bit of one.
using NetSpelling = std::function<std::string(std::string_view name)>;

inline std::string spellAsStored(std::string_view name)
{
    return std::string(name);
}

/// Gives the net that stands for a terminal to which nothing is connected.
using OpenNetNaming = std::function<std::string(const inst& instance, std::string_view pinName)>;

/// "unconnected_INSTANCE_PIN", which a net of the cell view may also be called.
std::string unconnectedNet(const inst& instance, std::string_view pinName);

/// `format` with these fields filled in for `instance`; all other text stays.
///
///     [|PIN] [|PIN:...]   the net on the terminal PIN, and one net per bit when PIN is a bus. An open
///                         terminal gets a net of its own, which `open` names.
///     [@instName]         the name of the instance
///     [@cellName]         the name of its master's cell
///     [@NAME]             the property NAME of the instance, or else of the master, or else nothing
std::string parseNLPFormatString(const inst& instance, std::string_view format,
                                 const NetSpelling& spell = spellAsStored,
                                 const OpenNetNaming& open = unconnectedNet);

/// The terminals that `format` names, in its order. They point into it.
std::vector<std::string_view> nlpTerminals(std::string_view format);

/// The nets on a terminal, as `[|PIN]` gives them.
std::string nlpTerminalNets(const inst& instance, std::string_view pinName, const NetSpelling& spell,
                            const OpenNetNaming& open = unconnectedNet);

} // namespace cdb
