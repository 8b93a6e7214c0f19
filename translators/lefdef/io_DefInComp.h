#pragma once

#include "translators/common/warningLimit.h"
#include "translators/lefdef/io_DefIn.h"

/// Reads COMPONENTS: it creates the instances or, in ECO mode, moves them.
class io_DefInComp {
public:
    explicit io_DefInComp(io_DefIn& reader) : m_reader(reader) {}

    void parse(const LefDefParser::defiComponent& record);

private:
    /// A master, and the box in its coordinates whose lower left corner DEF places.
    struct Master {
        cdb::cellView* view = nullptr;
        cdb::Rect outline;
        /// Added to the origin whatever the orientation.
        cdb::Point foreign;
    };

    cdb::inst* createInst(const LefDefParser::defiComponent& record);
    cdb::inst* placeInst(const LefDefParser::defiComponent& record);
    const Master& masterNamed(const std::string& cellName);
    Master describe(cdb::cellView& view) const;
    static cdb::Point originOf(const Master& master, const LefDefParser::defiPlacement& placement);

    io_DefIn& m_reader;
    cppStringMap<Master> m_masters;
    io::WarningLimit m_unplaced{io::WarningLimit::NoticeReplacesLast};
    io::WarningLimit m_missingMasters{io::WarningLimit::NoticeReplacesLast,
                                      "Further errors will be suppressed\n", db::Severity::Error};
    io::WarningLimit m_missingInstances{io::WarningLimit::NoticeReplacesLast};
    io::WarningLimit m_missingAbstracts{io::WarningLimit::NoticeReplacesLast};
};
