#pragma once

#include "libcdb/shapes.h"

namespace cdb {

class techFile;

struct viaLayer {
    int layer;
    /// Relative to the via's origin.
    Rect box;
};

/// The definition of a via: boxes on layers. Fill one and give it to `library::addVia`.
class via {
public:
    explicit via(std::string_view name) : m_name(name) {}

    const char* getViaName() const { return m_name.c_str(); }
    const char* name() const { return getViaName(); }

    void addViaLayer(int layer, const Rect& box);
    /// The boxes in the order in which they were added.
    std::span<const viaLayer> layers() const { return m_layers; }
    const Rect& bBox() const { return m_box; }

    /// The lower and the upper of the layers that the via connects, wherever they stand in the list. They are
    /// known once a library holds the via, and -1 when it has no box.
    int getFirstLayer() const { return m_firstLayer; }
    int getLastLayer() const { return m_lastLayer; }
    /// The layer at which a wire on `layer`, of any purpose, leaves the via; `layer` when it does not touch
    /// it.
    int getOtherViaLayer(int layer) const;

    bool getViaDefault() const { return m_default; }
    void setViaDefault(bool isDefault) { m_default = isDefault; }

    /// In ohms.
    double resistance = 0;
    /// The cut pattern of a generated via, or empty.
    std::string cutPattern;
    /// The non-default rule that the via belongs to, or empty.
    std::string ruleName;

private:
    friend class library;
    void findConductingLayers(const techFile& tech);

    std::string m_name;
    std::vector<viaLayer> m_layers;
    Rect m_box;
    const techFile* m_tech = nullptr;
    int m_firstLayer = -1;
    int m_lastLayer = -1;
    bool m_default = false;
};

/// A placed via. It lies on `Layer::ViaInstances`.
class viaInst : public shape {
public:
    const via* getVia() const { return m_via; }
    Point origin() const { return m_origin; }
    orient_t orient() const { return m_orient; }
    bool isDefault() const { return m_via->getViaDefault(); }
    transform getTransform() const { return {m_orient, m_origin}; }
    Rect bBox() const { return getTransform().transformRect(m_via->bBox()); }

private:
    friend class cellView;
    viaInst(int layer, const via& definition, Point origin, orient_t orient)
        : shape(ObjKind::ViaInst, layer), m_via(&definition), m_origin(origin), m_orient(orient)
    {}

    const via* m_via;
    Point m_origin;
    orient_t m_orient;
};

} // namespace cdb
