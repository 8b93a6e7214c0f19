// The steps that the fuzz target runs for each format.
#include "tests/fuzz/fuzzFormats.h"
#include "tests/support/support.h"

namespace {

using namespace test;

using FuzzFormats = DbTest;

TEST_F(FuzzFormats, EveryFormatRunsItsStepsAndNoneStopsAtTheArguments)
{
    // Bad usage is found before any step runs, so that every input would stop there unread.
    const std::string seed = writeFile("seed", ".SUBCKT top a\n.ENDS\n");
    for (const auto& [name, format] : fuzz::formats) {
        db::closeLibs();
        const Outcome outcome = runSteps(fuzz::stepsOf(format, seed, tempPath("out"), sourcePath(".")));
        EXPECT_NE(outcome.status, 2) << name << ": " << outcome;
    }
}

} // namespace
