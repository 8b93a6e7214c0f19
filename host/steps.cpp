#include "host/steps.h"

namespace host {

StepTable allSteps()
{
    StepTable table;
    addLibrarySteps(table);
    return table;
}

} // namespace host
