#include "libcdb/via.h"

#include "libcdb/lpp.h"
#include "libcdb/techFile.h"

#include <map>

namespace cdb {
namespace {

/// How surely a layer of this type carries current; lower is surer.
int conductorRank(lyrType type)
{
    switch (type) {
    case lyrType::Routing:
        return 0;
    case lyrType::Masterslice:
    case lyrType::Poly:
    case lyrType::Diffusion:
        return 1;
    case lyrType::Implant:
    case lyrType::Well:
        return 3;
    case lyrType::Cut:
        return 4;
    default:
        return 2;
    }
}

} // namespace

void via::addViaLayer(int layer, const Rect& box)
{
    m_layers.push_back({layer, box});
    m_box.unionWith(box);
    lpp::noteMasterChange();
    if (m_tech)
        findConductingLayers(*m_tech);
}

void via::findConductingLayers(const techFile& tech)
{
    m_tech = &tech;

    // One candidate per layer name, since the masks of a layer are purposes of it.
    std::map<std::string_view, viaLayer> extents;
    for (const viaLayer& shape : m_layers)
        extents.try_emplace(tech.getLayerName(shape.layer), shape).first->second.box.unionWith(shape.box);
    std::vector<viaLayer> candidates;
    candidates.reserve(extents.size());
    for (const auto& [name, extent] : extents)
        candidates.push_back(extent);
    if (candidates.empty())
        return;

    // Where the types do not tell, size does: the metals enclose the cut.
    std::ranges::sort(candidates, {}, [&](const viaLayer& candidate) {
        return std::tuple(conductorRank(tech.getLayerType(candidate.layer)),
                          -(candidate.box.width() + candidate.box.height()), candidate.layer);
    });
    const bool hasSecond = candidates.size() > 1 && tech.getLayerType(candidates[1].layer) != lyrType::Cut;
    const int one = candidates[0].layer;
    const int other = candidates[hasSecond ? 1 : 0].layer;

    // Technologies define their layers from the bottom up.
    const bool isInOrder =
        tech.firstLayerNamed(tech.getLayerName(one)) <= tech.firstLayerNamed(tech.getLayerName(other));
    m_firstLayer = isInOrder ? one : other;
    m_lastLayer = isInOrder ? other : one;
}

int via::getOtherViaLayer(int layer) const
{
    if (layer == m_firstLayer)
        return m_lastLayer;
    if (layer == m_lastLayer)
        return m_firstLayer;
    if (m_firstLayer < 0)
        return layer;
    const std::string_view name = m_tech->getLayerName(layer);
    if (name == m_tech->getLayerName(m_firstLayer))
        return m_lastLayer;
    return name == m_tech->getLayerName(m_lastLayer) ? m_firstLayer : layer;
}

} // namespace cdb
