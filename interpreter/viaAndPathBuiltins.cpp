// The two sections that define geometry. Each reader lives for one call, and its members are what a short row
// takes over from the row before.

#include "interpreter/technologyBuiltins.h"

namespace skill {
namespace {

/// The text of a symbol or a string; files write the names of layers either way.
std::string nameOf(const skill_obj* obj)
{
    return is(obj, SKILL_SYMBOL) || is(obj, SKILL_STRING) ? obj->text : "";
}

/// Reads a layer's name, which is given `purpose`, or a list of its name and its purpose.
void readLayer(Row& row, io::LayerName& layer, const std::string& purpose = "drawing")
{
    if (row.nextIs(SKILL_LIST)) {
        const skill_cons* names = row.take()->cells;
        layer = {nameOf(skill_car(names)), nameOf(skill_cadr(names))};
    } else if (const skill_obj* name = row.take(row.nextIs(SKILL_STRING) ? SKILL_STRING : SKILL_SYMBOL)) {
        layer = {name->text, purpose};
    }
}

// ( name layer1 layer2 ( cutLayer width height [resistance] ) ( rows columns ( spacing ) )
//   ( enclosure1 ) ( enclosure2 ) ( offset1 ) ( offset2 ) ( origin )
//   [ implant1 ( enclosure ) [ implant2 ( enclosure ) ] ] )
class ViaReader {
public:
    explicit ViaReader(const Call& call) : m_tech(technologyOf(call)) { m_via.covers.resize(CoverCount); }

    void read(Row row)
    {
        m_isUsable = true;
        readLayer(row.symbol(m_name), m_layers[Layer1]);
        readLayer(row, m_layers[Layer2]);
        Row cut(row.take(SKILL_LIST));
        readLayer(cut, m_cutLayer);
        readPair(cut, m_via.cutSize);
        readArray(Row(row.take(SKILL_LIST)));

        auto& covers = m_via.covers;
        for (io::UserPair* pair : {&covers[Layer1].enclosure, &covers[Layer2].enclosure,
                                   &covers[Layer1].offset, &covers[Layer2].offset, &m_via.origin}) {
            if (row.nextIs(SKILL_LIST))
                readPair(Row(row.take()), *pair);
        }
        for (const size_t implant : {Implant1, Implant2}) {
            m_layers[implant] = {};
            readLayer(row, m_layers[implant]);
            readPair(Row(row.take(SKILL_LIST)), covers[implant].enclosure);
        }
        if (!m_name.empty())
            create(std::string(m_name));
    }

private:
    enum Cover { Layer1, Layer2, Implant1, Implant2, CoverCount };

    void readPair(Row row, io::UserPair& pair)
    {
        for (double* length : {&pair.x, &pair.y}) {
            m_isUsable = m_isUsable && (row.atEnd() || row.nextIs(SKILL_NUMBER));
            row.number(*length);
        }
    }

    void readArray(Row array)
    {
        for (int* count : {&m_rows, &m_columns}) {
            m_isUsable = m_isUsable && !array.nextIs(SKILL_LIST) && !array.nextIs(SKILL_SYMBOL);
            if (const skill_obj* value = array.take(array.nextIs(SKILL_STRING) ? SKILL_STRING : SKILL_NUMBER))
                *count = dbTruncate(numberOf(*value));
        }
        readPair(Row(array.take(SKILL_LIST)), m_via.cutSpacing);
    }

    void create(const std::string& name)
    {
        constexpr int64_t mostCuts = 1024;
        if (!m_isUsable || m_rows < 1 || m_columns < 1 || int64_t(m_rows) * m_columns > mostCuts)
            return db::warn("Via %s has no usable size, ignored!\n", name.c_str());
        db::info("Creating via %s\n", name.c_str());
        m_via.rows = m_rows;
        m_via.columns = m_columns;
        m_via.cutLayer = layerNamed(m_tech, m_cutLayer.name, m_cutLayer.purpose);
        for (size_t i = 0; i < CoverCount; ++i) {
            const io::LayerName& layer = m_layers[i];
            m_via.covers[i].layer = layer.name == "nil" ? -1 : layerNamed(m_tech, layer.name, layer.purpose);
        }
        io::addStandardVia(m_tech, name, m_via);
    }

    cdb::techFile& m_tech;
    std::string_view m_name;
    io::LayerName m_cutLayer;
    io::LayerName m_layers[CoverCount];
    int m_rows = 0;
    int m_columns = 0;
    io::StandardVia m_via;
    /// False once the row has something else where a number belongs.
    bool m_isUsable = true;
};

// ( name ( master ) ( offsetSubpaths... ) ( enclosureSubpaths... ) ( subRectangles... ) )
class TemplateReader {
public:
    explicit TemplateReader(const Call& call)
        : m_interp(call.interp), m_tech(technologyOf(call)), m_units(m_tech)
    {}

    void read(Row row)
    {
        m_name = skill_symbol_name(row.take());
        if (!row.nextIs(SKILL_LIST))
            return;
        readMaster(Row(row.take()));
        db::info("Creating mpp %s\n", m_name);
        for (const auto readPart : {&TemplateReader::readOffsetSubpath, &TemplateReader::readEnclosureSubpath,
                                    &TemplateReader::readSubRectangles}) {
            for (const Row& part : rowsOf(Row(row.take()).rest()))
                (this->*readPart)(part);
        }
    }

private:
    // ( layer width choppable endType beginExtension endExtension justification offset )
    void readMaster(Row row)
    {
        readLayerAndWidth(row, m_masterWidth);
        row.take();
        row.symbol(m_endType);
        for (double* extension : {&m_beginExtension, &m_endExtension}) {
            if (row.nextIs(SKILL_STRING))
                row.take();
            else
                readNumber(row, *extension);
        }
        row.take();
        skipNumber(row);
        m_tech.lib()->createMPPRule(m_name);
        add(wire(m_units.truncated(m_masterWidth), m_endType));
    }

    // ( layer width choppable separation justification beginOffset endOffset )
    void readOffsetSubpath(Row row)
    {
        readLayerAndWidth(row, m_width);
        row.take();
        skipNumber(row);
        row.take();
        addSubpath(row, wire(m_units.truncated(m_width), m_endType));
    }

    // ( layer enclosure choppable separation beginOffset endOffset )
    void readEnclosureSubpath(Row row)
    {
        readLayerAndWidth(row, m_enclosure);
        row.take();
        skipNumber(row);
        addSubpath(row, wire(dbTruncate(m_units.exact(m_enclosure) + m_units.truncated(m_masterWidth))));
    }

    // ( layer width length choppable separation justification space beginOffset endOffset )
    void readSubRectangles(Row row)
    {
        readLayerAndWidth(row, m_width);
        readNumber(row, m_length);
        row.take();
        skipNumber(row);
        row.take();
        if (skill_obj* space = row.take(); space && space != m_interp.nil)
            m_space = valueOf(space);
        skipNumber(row);
        skipNumber(row);

        cdb::mppLayer part = wire(m_units.truncated(m_width));
        part.length = m_units.truncated(m_length);
        part.space = m_units.truncated(m_space);
        add(part);
    }

    void readLayerAndWidth(Row& row, double& width)
    {
        readLayer(row, m_layer, m_layer.purpose);
        readNumber(row, width);
    }

    /// A list is evaluated. What then is no number counts as 0.
    double valueOf(skill_obj* field)
    {
        const skill_obj* value = is(field, SKILL_LIST) ? evaluate(m_interp, field) : field;
        return is(value, SKILL_NUMBER) ? numberOf(*value) : 0;
    }

    void readNumber(Row& row, double& field)
    {
        if (!row.atEnd())
            field = valueOf(row.take());
    }

    void skipNumber(Row& row) { valueOf(row.take()); }

    /// A part on the current layer with the master's extensions.
    cdb::mppLayer wire(int width, std::string_view endType = {})
    {
        return io::templateWire(layerNamed(m_tech, m_layer.name, m_layer.purpose), width, endType,
                                m_units.truncated(m_beginExtension), m_units.truncated(m_endExtension));
    }

    /// Reads the two offsets that end the row of a subpath, and adds it.
    void addSubpath(Row& row, cdb::mppLayer part)
    {
        readNumber(row, m_beginOffset);
        skipNumber(row);
        part.beginOffset = m_units.truncated(m_beginOffset);
        add(part);
    }

    void add(const cdb::mppLayer& part)
    {
        if (part.layer >= 0)
            m_tech.lib()->addMPPLayer(m_name, part);
    }

    skill_interp& m_interp;
    cdb::techFile& m_tech;
    io::Units m_units;
    const char* m_name = "";
    io::LayerName m_layer;
    std::string_view m_endType;
    double m_masterWidth = 0;
    double m_beginExtension = 0;
    double m_endExtension = 0;
    double m_width = 0;
    double m_enclosure = 0;
    double m_length = 0;
    double m_space = 0;
    double m_beginOffset = 0;
};

template <class Reader>
void readRows(const Call& call)
{
    Reader reader(call);
    for (const Row& row : rowsOf(call.arguments))
        reader.read(row);
}

} // namespace

skill_obj* skill_tf_standardViaDefs(const Call& call)
{
    readRows<ViaReader>(call);
    return nullptr;
}

skill_obj* skill_tf_multipartPathTemplates(const Call& call)
{
    readRows<TemplateReader>(call);
    return call.interp.t;
}

} // namespace skill
