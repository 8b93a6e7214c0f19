// The inside of io_EdifOut.
#pragma once

#include "libcpp/cpp_streamwriter.h"
#include "translators/edif/outline.h"
#include "translators/edif/spelling.h"
#include "translators/edif/words.h"

namespace io::edif {

/// Writes one document, a form or a part of one to a line, indented by a blank for each open form.
class Writer {
public:
    /// Throws when the file cannot be opened.
    Writer(const std::string& fileName, const cdb::cellView& top) : m_out(fileName), m_top(top) {}

    /// Writes and closes the file; throws when that fails.
    void write(const NameList& externalLibs, const std::vector<LibraryOutline>& libraries);

private:
    /// A view as the file defines it.
    struct WrittenView {
        /// What a `viewRef` says.
        std::string word;
        std::unordered_map<std::string_view, Identifier> ports;
        struct Array {
            const Identifier* port;
            int size;
        };
        std::vector<Array> arrays;
    };

    /// How a port is referred to: a word, and the form around it if the word is not enough.
    struct PortReference {
        std::string before;
        std::string word;
        std::string after;

        std::string text() const { return before + word + after; }
    };

    /// The labels of one layer by their text.
    using Labels = std::unordered_map<std::string_view, std::vector<const cdb::label*>>;
    using InstanceNames = std::unordered_map<const cdb::inst*, Identifier>;

    template <class... Parts>
    void line(const Parts&... parts)
    {
        for (int blank = 0; blank < m_level; ++blank)
            m_out.putc(' ');
        (put(parts), ...);
        m_out.putc('\n');
    }
    template <class... Parts>
    void open(const Parts&... parts)
    {
        line('(', parts...);
        ++m_level;
    }
    void close(int forms = 1);
    template <class Part>
    void put(const Part& part)
    {
        m_out << part;
    }
    void put(cdb::Point point) { m_out << "(pt " << point.x << ' ' << point.y << ')'; }

    // The document and its libraries: io_EdifOut.cpp
    void nameCells(const NameList& externalLibs, const std::vector<LibraryOutline>& libraries);
    void defineView(WrittenView& written, std::string word, const cdb::cellView& view);
    void writeHeader();
    void writeStatus();
    void writeExternal(const std::string& libName);
    void writeLibrary(const LibraryOutline& library);
    static bool hasFigureGroup(const cdb::techFile& tech, int layer);
    void writeTechnology(const cdb::techFile& tech);
    void writeFigureGroup(const cdb::techFile& tech, int layer);
    void writeProperties(const cdb::dbObj& object);

    // Interfaces and contents: io_EdifOutCells.cpp
    static int arraySize(const cdb::pin& pin);
    static int arraySize(const cdb::net& net, const WrittenView& view);
    static PortReference referToPort(const WrittenView* view, std::string_view name);
    static Labels labelsOn(const cdb::cellView& view, int layer);
    void writePorts(const cdb::cellView& view, const WrittenView& written);
    void writeInterface(const CellOutline& cell, const WrittenView& written);
    void writeSymbol(const cdb::cellView& symbol, const WrittenView& written);
    void writeKeywordDisplays(std::span<const cdb::label* const> labels, const char* keyword,
                              const char* group);
    void writeTextPlacement(db_TextAlign align, orient_t orient, cdb::Point origin, const char* end = "");
    void writeFigure(const cdb::shape& shape);
    void writePoints(const char* keyword, cdb::PointSpan points);
    void writeCircle(const cdb::Rect& box);
    void writeArc(const cdb::arc& arc);
    void writeRectangle(const cdb::Rect& box, const char* keyword = "rectangle ");
    void writePointList(const char* keyword, cdb::PointSpan points);
    void writePinShape(const cdb::shape& shape, const PortReference& port,
                       std::span<const cdb::label* const> labels);
    void writeConnectLocation(const cdb::shape& shape);
    void openPortName(const PortReference& port);
    void closePortName(const PortReference& port);
    void writeContents(const cdb::cellView& schematic, const WrittenView& written);
    const WrittenView* writtenMaster(const cdb::inst& instance) const;
    void openInstance(const cdb::inst& instance, const Identifier& name);
    void writePinInstance(const cdb::inst& instance, const Identifier& name, const PortReference& port);
    void writePins(const cdb::cellView& schematic, const WrittenView& written, const InstanceNames& names);
    void writeNets(const cdb::cellView& schematic, const WrittenView& written,
                   const InstanceNames& instances);
    void writeJoined(const cdb::net& net, const WrittenView& written, const InstanceNames& instances);
    void writeWires(const cdb::net& net);

    cppStreamWriter m_out;
    int m_level = 0;
    const cdb::cellView& m_top;

    NameTable m_libraryNames;
    std::unordered_map<std::string_view, NameTable> m_cellNamesByLibrary;
    NameTable m_viewNames;
    NameTable m_propertyNames;
    /// A library form has one view for each cell, an external form one for each cell view.
    std::unordered_map<const cdb::cell*, WrittenView> m_libraryViews;
    std::unordered_map<const cdb::cellView*, WrittenView> m_externalViews;

    /// Of the library form that is being written.
    const cdb::techFile* m_tech = nullptr;
    NameTable m_figureGroups;
};

} // namespace io::edif
