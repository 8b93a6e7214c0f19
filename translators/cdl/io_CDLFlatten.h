#pragma once

#include "translators/cdl/cdlModel.h"

/// Turns a hierarchical CDL file into a flat one, without the cell database. Call `read`, then `write`.
class LAYOUTIO_API io_CDLFlatten {
public:
    /// Reads the whole file, whichever cell is to be the top, and binds the elements to their masters. A
    /// master that is missing is reported. Throws when the file cannot be opened, and is true otherwise.
    bool read(const char* fileName, const char* topCell);

    /// Writes `topCell` as one subcircuit that holds every device below it, with `separator` between the
    /// parts of a path. Throws when the file cannot be opened. False, after an error, when there is no such
    /// subcircuit, when it cannot be flattened (it contains itself, is nested more than 1,000 levels deep, or
    /// would hold more than 2^32 elements or 2^40 bytes of instance paths) and when the write fails.
    bool write(const char* fileName, const char* topCell, const char* separator);

    /// Prints the pins, nets and elements of `topCell`, and those of each master at each of its instances.
    void printHierachy(const char* topCell);

private:
    class Reader;
    class Writer;

    /// Null, after an error, when there is none or it cannot be flattened with this separator.
    const cdlSubckt* findTop(const char* topCell, std::string_view separator) const;

    cdlTable<cdlNet> m_globals;
    /// A subcircuit often wraps a model of its own name, so the two are kept apart.
    cdlTable<cdlSubckt> m_subckts;
    cdlTable<cdlDevice> m_models;
    /// Later definitions of a name, which nothing calls.
    std::deque<cdlSubckt> m_repeatedSubckts;
    const char* m_units = "METER";
};
