// The DXF writer's entry, header, tables and blocks.
#include "translators/dxf/io_DxfOut.h"

#include "libcpp/cpp_exception.h"
#include "translators/dxf/dxfDrawing.h"

using namespace cdb;

void io_DxfOut::write(const char* libName, const char* cellName, const char* fileName, bool writeLabels,
                      bool allLayers, bool netNames, double netTextHeight)
{
    cppCheckPointer(libName, "libName");
    cppCheckPointer(cellName, "cellName");
    cppCheckPointer(fileName, "fileName");

    library* lib = db::getLibByName(libName);
    if (!lib)
        return db::error("Failed to open library %s\n", libName);
    cellView* top = lib->dbOpenCellView(cellName, "layout", 'r');
    if (!top)
        return db::error("Failed to open cell %s view layout\n", cellName);
    std::optional<cppStreamWriter> out;
    try {
        out.emplace(fileName);
    } catch (const cppFileError& failure) {
        return db::error("Failed to open %s for write: %s\n", fileName, failure.reason().c_str());
    }

    io::DxfDrawing(*top, {writeLabels, allLayers, netNames, netTextHeight}, *out).write();
    out->close();
}

namespace io {

void DxfGroupWriter::dxfReal(int code, double value) const
{
    // The shortest digits that read back exactly; without an exponent, which not every reader takes.
    char digits[400];
    const std::string_view text(digits,
                                std::to_chars(digits, std::end(digits), value, std::chars_format::fixed).ptr);
    begin(code) << text << (text.find('.') == std::string_view::npos ? ".0\n" : "\n");
}

void DxfGroupWriter::dxfString(int code, const std::string& value) const
{
    // A value is one line.
    cppStreamWriter& out = begin(code);
    for (const char c : value)
        out.putc(c == '\n' || c == '\r' ? ' ' : c);
    out.putc('\n');
}

void DxfDrawing::write()
{
    addBlocks();
    writeHeader();
    writeTables();
    writeBlocks();
    m_writer.sectionEntities();
    writeEntities(m_top);
    m_writer.sectionEnd();
    m_dxf.writeObjects(m_writer);
    m_dxf.writeObjectsEnd(m_writer);
    m_writer.dxfEOF();
}

void DxfDrawing::addBlocks()
{
    hierarchyWalk walk;
    walk.descend = [this](inst& instance) {
        cellView* master = instance.getMaster();
        if (!master)
            db::error("Master cellView for inst %s is unbound!\n", instance.name());
        std::string& name = master ? m_namesByMaster[master] : m_namesOfUnbound[instance.cellName()];
        if (name.empty())
            name = addBlock(instance.cellName(), master);
        return master;
    };
    walk.onCycle = [](inst& instance) {
        db::error("Recursive placement of inst %s in cell %s!\n", instance.name(),
                  instance.owner()->cellName());
    };
    walk.from(m_top);
}

std::string DxfDrawing::addBlock(const std::string& cellName, const cellView* view)
{
    std::string name = cellName;
    while (name.empty() || !m_namesTaken.insert(cppToUpper(name)).second)
        name += "$" + std::to_string(m_blocks.size());
    if (name != cellName)
        db::warn("The block name %s is taken; the cell is written as %s\n", cellName.c_str(), name.c_str());
    m_blocks.push_back({name, view});
    return name;
}

void DxfDrawing::writeHeader()
{
    constexpr int millimetres = 4;
    m_dxf.writeHeader(m_writer);
    m_writer.dxfString(9, "$INSUNITS");
    m_writer.dxfInt(70, millimetres);
    m_writer.dxfString(9, "$DIMEXE");
    m_writer.dxfReal(40, 1.25);
    m_writer.dxfString(9, "$TEXTSTYLE");
    m_writer.dxfString(7, "Standard");
    m_writer.dxfString(9, "$LIMMIN");
    m_writer.dxfReal(10, 0.0);
    m_writer.dxfReal(20, 0.0);
    m_writer.sectionEnd();
}

void DxfDrawing::writeTables()
{
    static constexpr const char* lineTypes[] = {
        "BYBLOCK",        "BYLAYER",        "CONTINUOUS", "ACAD_ISO02W100", "ACAD_ISO03W100",
        "ACAD_ISO04W100", "ACAD_ISO05W100", "BORDER",     "BORDER2",        "BORDERX2",
        "CENTER",         "CENTER2",        "CENTERX2",   "DASHDOT",        "DASHDOT2",
        "DASHDOTX2",      "DASHED",         "DASHED2",    "DASHEDX2",       "DIVIDE",
        "DIVIDE2",        "DIVIDEX2",       "DOT",        "DOT2",           "DOTX2"};

    m_writer.sectionTables();
    m_dxf.writeVPort(m_writer);

    m_writer.tableLinetypes(std::size(lineTypes));
    for (const char* name : lineTypes)
        m_dxf.writeLinetype(m_writer, DL_LinetypeData(name, "", 0, 0, 0.0));
    m_writer.tableEnd();

    writeLayerTable();

    m_writer.tableStyle(2);
    m_dxf.writeStyle(m_writer, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    m_dxf.writeStyle(m_writer, DL_StyleData(textStyle, 0, 0.0, 1.0, 0.0, 0, 2.5, "cour.ttf", ""));
    m_writer.tableEnd();
    m_dxf.writeView(m_writer);
    m_dxf.writeUcs(m_writer);

    m_writer.tableAppid(1);
    m_dxf.writeAppid(m_writer, "ACAD");
    m_writer.tableEnd();
    m_dxf.writeDimStyle(m_writer, 1.0, 1.0, 1.0, 1.0, 1.0);

    m_dxf.writeBlockRecord(m_writer);
    for (const Block& block : m_blocks)
        m_dxf.writeBlockRecord(m_writer, block.name);
    m_writer.tableEnd();
    m_writer.sectionEnd();
}

void DxfDrawing::writeLayerTable()
{
    const techFile& tech = *m_top.lib()->tech();
    std::vector<std::pair<std::string, int>> colors = {{"0", 250}};
    cppStringSet names = {"0", ""};
    const auto add = [&](const techFile& owner, int layer) {
        constexpr int white = 7;
        if (names.insert(cppToUpper(owner.getLayerName(layer))).second)
            colors.emplace_back(owner.getLayerName(layer), &owner == &tech ? layer2Index(layer) : white);
    };
    for (int layer = 0; layer < tech.numLayers(); ++layer) {
        if (tech.layerTable(layer).defined)
            add(tech, layer);
    }
    // So are the layers of the entities that no defined layer names, such as that of the texts.
    std::vector<const cellView*> views = {&m_top};
    for (const Block& block : m_blocks) {
        if (block.view)
            views.push_back(block.view);
    }
    for (const cellView* view : views) {
        for (const lpp* objects : view->getLppList()) {
            if (objects->layer() != Layer::Instances)
                add(*view->lib()->tech(), objects->layer());
        }
    }

    m_writer.tableLayers(static_cast<int>(colors.size()));
    for (const auto& [name, color] : colors)
        m_dxf.writeLayer(m_writer, DL_LayerData(name, 0),
                         DL_Attributes("", color, noTrueColor, 100, "CONTINUOUS"));
    m_writer.tableEnd();
}

int DxfDrawing::layer2Index(int layer) const
{
    constexpr int white = 7;
    const Color color = m_top.lib()->tech()->layerTable(layer).color;
    for (int index = 0; index <= white; ++index) {
        const double* pure = dxfColors[index];
        if (color.red == 255 * pure[0] && color.green == 255 * pure[1] && color.blue == 255 * pure[2])
            return index;
    }
    return layer < byLayer ? layer : white;
}

void DxfDrawing::writeBlocks()
{
    const auto writeBlock = [this](const Block& block) {
        m_dxf.writeBlock(m_writer, DL_BlockData(block.name, 0, 0.0, 0.0, 0.0));
        if (block.view)
            writeEntities(*block.view);
        m_dxf.writeEndBlock(m_writer, block.name);
    };
    m_writer.sectionBlocks();
    for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"})
        writeBlock({name, nullptr});
    std::ranges::for_each(m_blocks, writeBlock);
    m_writer.sectionEnd();
}

} // namespace io
