// The arguments that the GDSII and OASIS steps have alike.
#pragma once

#include "host/arguments.h"
#include "host/context.h"
#include "translators/common/cellMap.h"
#include "translators/common/streamOptions.h"

namespace host {

/// The numbers of the properties that carry names.
inline constexpr short defaultNetAttr = 23;
inline constexpr short defaultDeviceAttr = 7;
inline constexpr short defaultInstAttr = 102;

/// The option "--cell-map LIB/CELL/VIEW=NAME", any number of times.
struct CellMapArgument {
    std::vector<std::string> entries;

    void declare(Arguments& arguments);

    /// Throws a `UsageError` for an entry of another form.
    template <class Record = io::CellMapRecord>
    std::list<Record> records() const
    {
        std::list<Record> list;
        for (const std::string& entry : entries) {
            const auto [lib, cell, view, nameInFile] = split(entry);
            list.emplace_back(lib, cell, view, nameInFile);
        }
        return list;
    }

private:
    static std::array<std::string_view, 4> split(std::string_view entry);
};

/// What both readers take.
struct StreamReadArguments {
    std::string file;
    std::string view = "layout";
    io::NameCase nameCase = io::NameCase::Keep;
    double scale = 1;
    gdsPathConv paths = gdsPathConv::KeepPaths;
    io::Duplicates duplicates = io::Duplicates::Overwrite;
    short netAttr = defaultNetAttr;
    short deviceAttr = defaultDeviceAttr;
    short instAttr = defaultInstAttr;
    bool reportCells = false;
    CellMapArgument cellMap;

    void declare(Arguments& arguments);
    void check() const;
};

/// What both writers take.
struct StreamWriteArguments {
    std::string file;
    /// Empty for all cells.
    std::string cells;
    std::string views = "layout,autoLayout,abstract";
    bool children = true;
    std::string layer = "all";
    bool viasAsCells = true;
    bool segmentsAsPaths = true;
    bool reportCells = false;
    CellMapArgument cellMap;

    void declare(Arguments& arguments);
    void check() const;

    /// `layer` as the writers take it.
    short outputLayer(Context& context) const;
};

} // namespace host
