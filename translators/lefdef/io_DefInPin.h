#pragma once

#include "translators/common/warningLimit.h"
#include "translators/lefdef/io_DefIn.h"

#include <unordered_set>

/// Reads PINS: nets, pins, their ports and their labels. In ECO mode the file's ports replace a pin's own.
class io_DefInPin {
public:
    explicit io_DefInPin(io_DefIn& reader) : m_reader(reader) {}

    void parse(const LefDefParser::defiPin& record);

private:
    cdb::pin* findOrCreatePin(const LefDefParser::defiPin& record);
    void createPort(cdb::pin& pin, const std::string& layerName, const cdb::Rect& box) const;

    io_DefIn& m_reader;
    /// The pins whose old ports have gone. A pin may stand in several records.
    std::unordered_set<const cdb::pin*> m_cleared;
    io::WarningLimit m_missingNets{io::WarningLimit::NoticeReplacesLast};
};
