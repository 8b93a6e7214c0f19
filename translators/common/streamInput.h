// What the GDSII and OASIS readers do alike.
#pragma once

#include "libcdb/library.h"
#include "libcpp/cpp_hash.h"
#include "translators/common/cellMap.h"
#include "translators/common/freshNames.h"
#include "translators/common/streamOptions.h"

namespace io {

/// Decides which cell view each name of a file stands for, in definitions and in references.
class CellResolver {
public:
    /// Where a definition's contents go.
    struct Opened {
        /// Null when the view could not be opened, which has been reported.
        cdb::cellView* view = nullptr;
        bool existed = false;
        /// The view exists and must stay as it is.
        bool isIgnored = false;
    };

    /// `format` is the word for the file's format in messages.
    CellResolver(cdb::library& target, std::string_view viewName, CellMap map, Duplicates duplicates,
                 const char* format);

    /// The cell that a name of the file stands for, given as it stands in the file and as the reader has
    /// cleaned it. Names that clean into one stay apart: a name that the file holds as it stands keeps it,
    /// and a cleaned one keeps the cleaned name until the file names that cell itself. Each other gets a
    /// name of its own, with a warning; one that has cells and placements already takes them along.
    /// Definitions and references alike come here first, so that each reference finds its own definition.
    const std::string& cellNameOf(std::string_view asInFile, const std::string& cleaned);

    /// Opens the view for the definition of `name`, by the map and the duplicate policy, and dates it.
    Opened open(const std::string& name, const cdb::Date& created, const cdb::Date& modified);

    /// The master for a reference to `name`; it may point into `name`. `kind` is the word for the reference
    /// in messages.
    cdb::MasterName masterOf(const std::string& name, const char* kind) const;
    /// Whether the cell map sends `name` elsewhere.
    bool isMapped(const std::string& name) const { return m_map.find(name) != nullptr; }
    /// How often a cell has been moved aside, which changes the cell that a name of the file stands for.
    uint64_t moves() const { return m_moves; }

    /// The target library and the others that have received a cell: those to bind.
    std::span<cdb::library* const> libraries() const { return m_libraries; }

private:
    cdb::library& target() const { return *m_libraries.front(); }
    /// Null when the record's library is not open.
    cdb::library* libraryOf(const CellMapRecord& record) const;
    cdb::library& receiverOf(const CellMapRecord& record);
    /// Moves the cell that a cleaned name of the file was given aside, so that the file's own name `name`
    /// can have it. False when its contents cannot follow: a cell map names either name, or the library
    /// holds a cell of the new name or other views of the cell.
    bool moveAside(const std::string& name);

    /// A name given to a name of the file.
    struct Holder {
        std::string asInFile;
        std::string cleaned;
    };

    std::vector<cdb::library*> m_libraries;
    /// The cell names given to the names of the file, and who has each.
    cppStringMap<std::string> m_cellNames;
    cppStringMap<Holder> m_holders;
    /// Every name that a name of the file has been given, and the suffixes to try next.
    FreshNames m_names;
    std::string m_viewName;
    CellMap m_map;
    Duplicates m_duplicates;
    const char* m_format;
    uint64_t m_moves = 0;
};

/// The numbers of the element properties that carry names; -1 for none.
struct NameAttributes {
    int net = -1;
    int device = -1;
    int instance = -1;

    /// Whether a property of that attribute names something. Of several properties of one attribute on an
    /// element, the last is the one that counts.
    bool carriesName(int attribute) const
    {
        return attribute >= 0 && (attribute == net || attribute == device || attribute == instance);
    }

    /// Gives `object` of `view` the net, device name or instance name that a property holds, if it holds one.
    void apply(cdb::cellView& view, cdb::dbObj& object, int attribute, std::string_view value) const;
};

/// Creates a path, or the segment or rectangle that `conversion` makes of it. Null when the layer is refused.
cdb::shape* createPath(cdb::cellView& view, cdb::PointSpan points, int layer, const cdb::Stroke& stroke,
                       gdsPathConv conversion);

} // namespace io
