/*
 * Builds the step table by letting each family's function append its entries in turn, so these
 * calls set the order of the help text.
 */
#include "host/steps.h"

namespace host {

StepTable allSteps()
{
    StepTable table;
    addLibrarySteps(table);
    addGdsSteps(table);
    addTechSteps(table);
    addOasisSteps(table);
    addLefDefSteps(table);
    addVerifySteps(table);
    addEdifSteps(table);
    addDrawingSteps(table);
    addCdlSteps(table);
    addVerilogSteps(table);
    addEcoSteps(table);
    addDspfSteps(table);
    return table;
}

} // namespace host
