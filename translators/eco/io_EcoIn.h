#pragma once

#include "libcdb/cellView.h"
#include "libcdb/wlist.h"
#include "translators/common/api.h"

class cppStreamReader;

/// Applies an engineering change order to a cell view. See docs/reference/eco.md.
class LAYOUTIO_API io_EcoIn {
public:
    explicit io_EcoIn(const char* fileName);

    /// Carries the statements out one by one; what was done before a failure stays done. An object that
    /// cannot be found is reported and its statement skipped. An unknown word or a missing argument throws.
    /// False when the file could not be opened, or not be read to its end. The first argument has no effect.
    bool runECO(unsigned int, cdb::cellView* cellView);

    /// Moves an instance to the centre of the placed instances with which it shares signal nets.
    static void placeInst(cdb::inst* inst);

private:
    bool getLine(cppStreamReader& file);
    void runStatement(const cdb::wlist& words);

    // Each takes the words after the object kind.
    void ecoAddCell(const cdb::wlist& arguments);
    void ecoAddNet(const cdb::wlist& arguments);
    void ecoDeleteCell(const cdb::wlist& arguments);
    void ecoDeleteNet(const cdb::wlist& arguments);
    void ecoAttachPin(const cdb::wlist& arguments);
    void ecoDetachPin(const cdb::wlist& arguments);
    void ecoChangePin(const cdb::wlist& arguments);
    void ecoChangeCell(const cdb::wlist& arguments);

    /// Null, with an error, for an unknown name.
    cdb::inst* findInst(const std::string& name, const char* handler) const;

    std::string m_fileName;
    std::string m_stmt;
    unsigned m_line = 0;
    cdb::cellView* m_cellView = nullptr;
};
