// The inside of io_EdifIn.
#pragma once

#include "libcdb/library.h"
#include "translators/common/warningLimit.h"
#include "translators/edif/forms.h"
#include "translators/edif/scope.h"
#include "translators/edif/words.h"

#include <map>
#include <unordered_set>

namespace io::edif {

/// Descends a document. A handler takes the arguments that it knows from its form and dispatches the others.
class Reader {
public:
    Reader(Document& document, bool useFileUnits) : m_document(document), m_useFileUnits(useFileUnits) {}

    /// Reads a form, normally the `edif` form, and completes the schematics in it.
    void read(const Item& top);

private:
    /// What stands where a name is defined or referred to.
    struct Name {
        /// By which the file refers to the object.
        std::string_view identifier;
        /// What the database calls it: the string of a `rename`, else the identifier.
        std::string text;
        bool isRenamed = false;
        /// The size of an `array`, else 0.
        int arraySize = 0;
    };

    // What the file has defined so far, also where that makes nothing in the database.
    struct Named {
        std::string name;
    };
    struct PortNames : Named {
        /// As the interface declares it.
        db_PinDirection direction = db_PinDirection::Inout;
        /// The number of members of an array, else 0.
        int arraySize = 0;
    };
    struct ViewNames : Named {
        Scope<PortNames> ports;
    };
    struct CellNames : Named {
        Scope<ViewNames> views;
    };
    struct LibraryNames : Named {
        Scope<Named> figureGroups;
        Scope<CellNames> cells;
    };
    struct Placed {
        cdb::inst* instance = nullptr;
        ViewNames* master = nullptr;
    };

    /// Where the last `pt`, `origin`, `orientation` and `justify` forms have put the next label or instance.
    struct Placement {
        cdb::Point point;
        orient_t orient = R0;
        db_TextAlign align = db_TextAlign::LeftBottom;
    };

    /// What the enclosing forms say about the one that is being read. Each pointer may be null, but a
    /// cell view comes with a library and with all the names.
    struct Context {
        cdb::library* library = nullptr;
        cdb::cellView* cellView = nullptr;
        /// Takes figures and terminals.
        cdb::net* net = nullptr;
        /// The number of members where the net is an array, else 0. A whole array that it joins is joined bit
        /// by bit to its members.
        int netWidth = 0;
        /// Takes properties.
        cdb::dbObj* object = nullptr;
        bool inPortImplementation = false;

        LibraryNames* libraryNames = nullptr;
        CellNames* cellNames = nullptr;
        ViewNames* viewNames = nullptr;
    };

    /// Takes back what a handler does to the context, when its form ends.
    class Nested {
    public:
        explicit Nested(Context& context) : m_context(context), m_outer(context) {}
        ~Nested() { m_context = m_outer; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        Context& m_context;
        Context m_outer;
    };

    // Dispatch, header and libraries: io_EdifIn.cpp
    using Handler = void (Reader::*)(const Item&);
    static Handler handlerFor(Keyword keyword);
    void parse(const Item& form);
    void parse(Items forms);
    void descend(const Item& form) { parse(form.arguments()); }
    void ignore(const Item&) {}
    void unimplemented(const Item& form);
    void malformed(const Item& form);
    void keyEdif(const Item& form);
    void keyEdifVersion(const Item& form);
    void keyEdifLevel(const Item& form);
    void keyTimeStamp(const Item& form);
    void keyExternal(const Item& form);
    void keyLibrary(const Item& form);
    void keyScale(const Item& form);
    void keyFigureGroup(const Item& form);
    void keyColor(const Item& form);
    void keyVisible(const Item& form);

    // Names and properties: io_EdifInNames.cpp
    Name readName(const Item& item);
    template <class Definition>
    Definition& define(Scope<Definition>& scope, const Item& item);
    template <class Definition>
    Definition* resolve(Scope<Definition>* scope, Name& name);
    void applyFileRename(Name& name);
    /// What `portName` finds.
    struct PortFound {
        std::string name;
        /// Null where the owner does not declare the port.
        const PortNames* declared = nullptr;
        bool isMember = false;
    };
    PortFound findPort(const Item& item, ViewNames* owner);
    std::string portName(const Item& item, ViewNames* owner) { return findPort(item, owner).name; }
    /// The names of the bits of an array, or the one name of a port that is not one.
    static std::vector<std::string> bitNames(const std::string& name, int arraySize);
    void keyProperty(const Item& form);
    using PropertyValue = decltype(cdb::dbProp::value);
    std::optional<PropertyValue> propertyValue(const Item& form);
    static bool isTrue(const Item& item) { return cppIsEqualNoCase(item.word(), "true"); }

    // Cells, interfaces and contents: io_EdifInCells.cpp
    void keyCell(const Item& form);
    void keyView(const Item& form);
    void keyViewType(const Item& form);
    void openCellView(std::string_view viewName, cdb::ViewKind kind);
    void keyInterface(const Item& form);
    PortNames& definePort(const Item& form, const Name& name);
    void keyPort(const Item& form);
    void keyPortImplementation(const Item& form);
    cdb::pin* makePin(cdb::shape* port, db_PinDirection direction = db_PinDirection::Inout);
    void keyContents(const Item& form);
    void keyPage(const Item& form) { parse(form.arguments(1)); }
    void keyInstance(const Item& form);
    Placed place(const std::string& name, const Item& viewRef);
    std::string netName(const Item& item);
    void keyNet(const Item& form);
    void keyPortRef(const Item& form);
    cdb::net& memberNet(size_t bit);
    void joinPin(cdb::pin& pin, cdb::net& net);
    void connect(const Item& portRef, const Item& instanceRef);
    void connectTerminal(cdb::inst& instance, const std::string& port, cdb::net& net);

    // Figures and displays: io_EdifInFigures.cpp
    bool readPoints(const Item& form, size_t count);
    bool readPointList(const Item& form);
    std::string figureGroupName(const Item& item);
    int layerNamed(std::string_view name) const;
    void keyBoundingBox(const Item& form);
    void keyFigure(const Item& form);
    /// Which figures of a port implementation are where its pin is reached.
    enum class IsPort { Never, OnPinLayer, Always };
    void addFigure(cdb::shape* figure, const char* kind, IsPort isPort);
    int areaLayer();
    void keyRectangle(const Item& form);
    void keyPath(const Item& form);
    void addLine(cdb::PointSpan points, const char* kind);
    void keyPolygon(const Item& form);
    void keyCircle(const Item& form);
    void keyDot(const Item& form);
    void keyArc(const Item& form);
    void keyShape(const Item& form);
    void readCurve(const Item& form, bool isClosed);
    void keyCurve(const Item& form) { readCurve(form, false); }
    void keyPt(const Item& form);
    void keyJustify(const Item& form) { m_placement.align = getJustification(form[0].word()); }
    void keyOrientation(const Item& form) { m_placement.orient = getOrientation(form[0].word()); }
    void keyAnnotate(const Item& form);
    void keyKeywordDisplay(const Item& form);
    void keyStringDisplay(const Item& form) { drawDisplays(form, form[0].text()); }
    void keyName(const Item& form);
    void keyDisplay(const Item& form);
    void drawDisplays(const Item& item, std::string_view text);
    void drawDisplay(const Item& form, std::string_view text);
    void drawLabel(std::string_view text, int layer);

    Document& m_document;
    bool m_useFileUnits;
    std::string m_designName;
    std::string_view m_viewType;

    Context m_in;
    int m_layer = cdb::Layer::Devices;
    Placement m_placement;
    /// The points of the figure that is being read.
    std::vector<cdb::Point> m_points;
    /// The last figure and instance that the present port implementation has made.
    cdb::shape* m_lastFigure = nullptr;
    cdb::inst* m_lastInstance = nullptr;

    Scope<LibraryNames> m_libraries;
    /// Those of the cell view that is being filled.
    Scope<Placed> m_instances;
    Scope<Named> m_renamedNets;
    /// The first new name of each identifier anywhere in the file, for references that no scope explains.
    std::unordered_map<std::string_view, Item> m_renames;
    /// Those that are not in that table yet. Few files need it, so it is filled only when it is asked.
    std::deque<std::pair<std::string_view, Item>> m_newRenames;
    std::unordered_set<cdb::cellView*> m_schematics;
    /// By the keyword in lower case.
    struct Unimplemented {
        std::string keyword;
        WarningLimit limit{WarningLimit::NoticeFollowsLast};
    };
    std::map<std::string, Unimplemented> m_unimplemented;
    /// Those that the file defines, and so may fill with the masters of its instances.
    std::unordered_set<const cdb::library*> m_filledLibraries;
    /// As "LIB/CELL/VIEW", those that have been reported missing.
    cppStringSet m_missingMasters;
    WarningLimit m_missingMasterLimit{WarningLimit::NoticeFollowsLast};
    /// Those that a second net has named, each reported once.
    std::unordered_set<const cdb::instPin*> m_sharedTerminals;
    WarningLimit m_sharedTerminalLimit{WarningLimit::NoticeFollowsLast};
};

/// Enters the name that `item` defines into `scope`.
template <class Definition>
Definition& Reader::define(Scope<Definition>& scope, const Item& item)
{
    Name name = readName(item);
    Definition& definition = scope.define(name.identifier);
    definition.name = std::move(name.text);
    return definition;
}

/// Gives a reference the name of its definition, and returns that; null when `scope` is or lacks it.
template <class Definition>
Definition* Reader::resolve(Scope<Definition>* scope, Name& name)
{
    Definition* definition = scope ? scope->find(name.identifier) : nullptr;
    if (!definition)
        applyFileRename(name);
    else if (!name.isRenamed)
        name.text = definition->name;
    return definition;
}

} // namespace io::edif
