#pragma once

#include "translators/common/warningLimit.h"
#include "translators/lefdef/io_DefIn.h"

/// What the readers of NETS and SPECIALNETS share: the net, and the pen that follows its wiring.
class io_DefInWiring {
protected:
    explicit io_DefInWiring(io_DefIn& reader) : m_reader(reader) {}

    /// Puts the pen on a layer, at that layer's default width and at no point.
    void beginPath(const std::string& layerName);
    /// The purpose of `layer`'s name that stands for a mask, made after `layer` when it is missing.
    int maskLayer(int layer, int mask) const;
    /// Null, and reported, for a via that the library lacks.
    cdb::viaInst* createVia(const std::string& name, cdb::Point place, LefDefParser::defiOrient orient);
    /// A wire on the pen's layer and the net: a segment when it runs along an axis and has two points.
    cdb::path& createWire(cdb::PointSpan points, const cdb::Stroke& stroke, bool maySegment = true) const;

    io_DefIn& m_reader;
    cdb::net* m_net = nullptr;
    int m_layer = -1;
    int m_width = 0;
    std::optional<cdb::Point> m_point;
    /// The extension of the last point of this path that had one.
    std::optional<int> m_extension;

private:
    io::WarningLimit m_missingVias{io::WarningLimit::NoticeReplacesLast};
};

/// Reads NETS. Each step of a path becomes a wire of its own.
class io_DefInNet : io_DefInWiring {
public:
    explicit io_DefInNet(io_DefIn& reader) : io_DefInWiring(reader) {}

    void parse(const LefDefParser::defiNet& record);

private:
    void connect(const LefDefParser::defiNet::Connection& connection);
    void parseWires(const LefDefParser::defiNet& record);
    void parseItem(const LefDefParser::defiPathItem& item);
    const cdb::nonDefRule* ruleNamed(const std::string& name) const;
    void takeWidthOf(const cdb::nonDefRule* rule);
    void passVia(const LefDefParser::defiPathItem& item);
    void createRect(const LefDefParser::defiPathItem& item) const;
    void createSegment(cdb::Point from, cdb::Point to) const;
    cdb::Stroke segmentStroke(db_RouteDir direction) const;

    const cdb::nonDefRule* m_netRule = nullptr;
    const cdb::nonDefRule* m_taperRule = nullptr;
    /// Whether a non-default rule has a say in this path.
    bool m_isRuleGoverned = false;
    io::WarningLimit m_missingInstances{io::WarningLimit::NoticeReplacesLast};
};

/// Reads SPECIALNETS. Each run of points between vias becomes one wire.
class io_DefInSNet : io_DefInWiring {
public:
    explicit io_DefInSNet(io_DefIn& reader) : io_DefInWiring(reader) {}

    /// Reads a net, or a piece of one.
    void parse(const LefDefParser::defiNet& record);

private:
    void parseConnections(const LefDefParser::defiNet& record);
    void connectInstPin(cdb::inst& instance, const std::string& pinName);
    void parseWires(const LefDefParser::defiNet& record);
    void parseItem(const LefDefParser::defiPathItem& item);
    void extendRun(cdb::Point point);
    void passVia(const LefDefParser::defiPathItem& item);
    void flush();
    void markSpecial(cdb::shape& shape) const;

    std::vector<cdb::Point> m_run;
    cdb::ShapeType m_shapeType = cdb::ShapeType::None;
    io::WarningLimit m_missingPins{io::WarningLimit::NoticeReplacesLast};
};
