#pragma once

#include "libcdb/cellView.h"

#include <unordered_map>

namespace io {

/// Collects which nets of a cell view are one. They are merged at the end, so that until then each is found
/// by its name, and a terminal moves once however long the chain.
class NetJoiner {
public:
    /// The joined net is that of `kept`, unless the other is a supply. Joining a supply of power and one of
    /// ground is an error.
    void join(cdb::net* kept, cdb::net* other)
    {
        kept = survivor(kept);
        other = survivor(other);
        if (kept == other)
            return;
        if (kept->isSupply() && other->isSupply() && kept->use() != other->use()) {
            db::error("An assign shorts the supply nets %s and %s\n", kept->name(), other->name());
            return;
        }
        if (other->isSupply() && !kept->isSupply())
            std::swap(kept, other);
        m_joinedTo[other] = kept;
        m_absorbed.push_back(other);
    }

    void merge(cdb::cellView& view)
    {
        for (cdb::net* net : m_absorbed)
            view.mergeNets(survivor(net), net);
    }

private:
    cdb::net* survivor(cdb::net* net)
    {
        cdb::net* root = net;
        while (m_joinedTo.contains(root))
            root = m_joinedTo[root];
        while (net != root)
            net = std::exchange(m_joinedTo[net], root);
        return root;
    }

    std::unordered_map<cdb::net*, cdb::net*> m_joinedTo;
    std::vector<cdb::net*> m_absorbed;
};

} // namespace io
