// The inside of io_EdifOut.
#pragma once

#include "libcpp/cpp_streamwriter.h"
#include "translators/edif/outline.h"
#include "translators/edif/spelling.h"
#include "translators/edif/words.h"

#include <deque>
#include <map>
#include <unordered_set>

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
        /// What a `viewRef` says, and what the `view` form.
        std::string word;
        std::string definition;
        /// By the name of the pin, or of the array of pins, that each stands for.
        std::unordered_map<std::string_view, Identifier> ports;
        struct Array {
            const Identifier* port;
            int size;
        };
        std::vector<Array> arrays;
        /// A port form: a pin, or the first pin of an array.
        struct Port {
            std::string_view name;
            int size;
            const cdb::pin* pin;
        };
        std::vector<Port> portList;
        /// The names of the arrays that the bits of a bus make, by the name of their first bit.
        std::unordered_map<std::string_view, std::string_view> arrayOfFirstBit;
        std::deque<std::string> arrayNames;
    };

    /// How a port is referred to: a word, and the form around it if the word is not enough.
    struct PortReference {
        std::string before;
        std::string word;
        std::string after;

        std::string text() const { return before + word + after; }
    };

    /// The labels of a view that are still to be written, by layer and text.
    class PendingLabels {
    public:
        explicit PendingLabels(const cdb::cellView& view);
        /// Takes at most `count` of those on `layer` that show `text`.
        std::vector<const cdb::label*> take(int layer, std::string_view text, size_t count = SIZE_MAX);
        /// The others, layer by layer.
        std::vector<const cdb::label*> rest() const;

    private:
        std::map<std::pair<int, std::string_view>, std::deque<const cdb::label*>> m_labels;
    };
    /// The labels that a port implementation shows its name with.
    struct PortLabels {
        /// On the layer of pin texts.
        std::vector<const cdb::label*> pinText;
        /// Those that the reader would otherwise draw at the port implementation's last point.
        std::vector<const cdb::label*> names;
    };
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
    void defineView(WrittenView& written, const Identifier& name, const cdb::cellView& view);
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
    void writePorts(const WrittenView& written);
    void writeInterface(const CellOutline& cell, const WrittenView& written);
    void writeSymbol(const cdb::cellView& symbol, const WrittenView& written);
    void writeKeywordDisplays(std::span<const cdb::label* const> labels, const char* keyword,
                              const char* group);
    void writeTextPlacement(db_TextAlign align, orient_t orient, cdb::Point origin, const char* end = "");
    std::string groupOf(int layer, int otherwise);
    template <class Filter>
    void writeFigures(const cdb::cellView& view, Filter isWritten);
    void writeFigure(const cdb::shape& shape, int otherwise = cdb::Layer::Devices);
    void writePoints(const char* keyword, cdb::PointSpan points);
    void writeCircle(const cdb::Rect& box);
    void writeArc(const cdb::arc& arc);
    void writeRectangle(const cdb::Rect& box, const char* keyword = "rectangle ");
    void writePointList(const char* keyword, cdb::PointSpan points);
    void writeDisplay(const cdb::label& label, const std::string& group);
    std::string displayGroupOf(const cdb::label& label);
    void writeCommentGraphics(std::span<const cdb::shape* const> figures,
                              std::span<const cdb::label* const> labels);
    void openPortImplementation(const PortReference& port, const PortLabels& labels,
                                const cdb::pin* described = nullptr);
    void writeConnectLocation(std::span<const cdb::shape* const> shapes);
    void writeContents(const cdb::cellView& schematic, const WrittenView& written);
    const WrittenView* writtenMaster(const cdb::inst& instance) const;
    void openInstance(const cdb::inst& instance, const Identifier& name);
    void writePortImplementations(const cdb::pin& pin, const WrittenView& written, PendingLabels& labels,
                                  bool isSymbol);
    void openUndrawnPinInstance(const cdb::inst& instance, const PortReference& port,
                                const cdb::pin* described);
    void writePins(const cdb::cellView& schematic, const WrittenView& written, const InstanceNames& names,
                   PendingLabels& labels);
    void writeNets(const cdb::cellView& schematic, const WrittenView& written, const InstanceNames& instances,
                   PendingLabels& labels);
    void writeJoined(const cdb::net& net, const WrittenView& written, const InstanceNames& instances);
    void writeNetFigures(const cdb::net& net);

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
    /// The pins of the schematic that is being written that have a pin instance.
    std::unordered_set<std::string_view> m_implemented;
};

} // namespace io::edif
