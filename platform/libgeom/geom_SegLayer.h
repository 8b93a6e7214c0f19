#pragma once

#include "libcdb/geometry.h"

/// A set of loose edges, in any order and direction.
class geom_SegLayer {
public:
    struct Edge {
        cdb::Point from;
        cdb::Point to;
    };

    void AddEdge(cdb::Point from, cdb::Point to) { m_edges.push_back({from, to}); }
    std::span<const Edge> edges() const { return m_edges; }

private:
    std::vector<Edge> m_edges;
};
