#pragma once

#include "libcdb/library.h"

#include <functional>

namespace io {

/// The cell view of these names in `target` or, failing that, in the last other open library that has it.
cdb::cellView* findMaster(const cdb::library& target, std::string_view cellName, std::string_view viewName);

/// What a reader of hierarchical layouts does when its file has ended.
struct Binder {
    /// Whether a master that is not where its instance says is looked for with `findMaster`.
    bool searchesOtherLibraries = true;

    /// Called for an instance without a master; may be empty.
    std::function<void(cdb::inst&)> reportUnbound;
    /// Whether those calls stop at the warning limit in each cell view.
    bool limitsReports = true;

    /// Called for an instance that has a master; may be empty.
    std::function<void(cdb::inst&, cdb::cellView& master)> onBound;

    /// Binds the instances of the modified views of `libs`, then works out the box of every view of theirs,
    /// masters first, and clears the modified flags. An instance that makes a cell contain itself is reported
    /// as an error and unbound.
    void bind(std::span<cdb::library* const> libs) const;
    void bind(cdb::library& lib) const { bind(std::array{&lib}); }
};

} // namespace io
