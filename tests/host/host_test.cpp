#include "host/console.h"
#include "host/steps.h"
#include "libcpp/cpp_exception.h"
#include "tests/support/support.h"

#include <filesystem>
#include <sstream>

namespace {

using namespace test;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using Host = DbTest;

TEST_F(Host, HelpListsEveryStepAndEachStepHasItsOwn)
{
    const Outcome help = runLayoutio({"--help"});
    EXPECT_THAT(help, Succeeds());
    for (const auto& entry : host::allSteps().entries) {
        EXPECT_THAT(help.out, HasSubstr(std::string("\n  ") + entry.name + " "));
        const Outcome own = runSteps({entry.name, "--help"});
        EXPECT_THAT(own, Succeeds());
        EXPECT_THAT(own.out, HasSubstr(entry.summary));
    }
}

TEST_F(Host, BadUsageIsFoundBeforeAnyStepRuns)
{
    const Strings cases[] = {
        {},
        {"--loud", "list"},
        {"library", "a", "frobnicate"},
        {"library", "a", "library"},
        {"library", "a", "list", "--colour"},
        {"library", "a", "--dbu"},
        {"library", "a", "--dbu", "0"},
        {"library", "a", "--dbu", "1.5"},
    };
    for (const Strings& words : cases) {
        EXPECT_THAT(runSteps(words), ExitsWith(2)) << testing::PrintToString(words);
        EXPECT_EQ(db::m_libs->count(), 0);
    }
}

TEST_F(Host, StepsRunInOrderAndAValueMayBeCalledLikeAStep)
{
    view("top").dbCreateRect({0, 0, 1, 1}, tech().getLayerNum({68, 20}, true));
    view("top").dbCreateInst({"work", "leaf", "layout"}, {}, R0);

    const Outcome outcome =
        runSteps({"list", "--layers", "library", "--dbu=2000", "list", "list", "--layers", "list"});

    EXPECT_THAT(outcome, Succeeds());
    EXPECT_EQ(outcome.out, "L68D20 drawing 68/20 type=other width=0 spacing=0\n"
                           "work top layout shapes=1 insts=1 nets=0 pins=0\n");
    EXPECT_EQ(db::getLibByName("list")->dbuPerUU(), 2000);
}

TEST_F(Host, ARunThatStopsEndsByNamingTheFailedStepAndThoseNotRun)
{
    const std::string missing = tempPath("missing.gds");
    const struct {
        Strings steps;
        std::string lastLine;
    } cases[] = {
        {{"library", "a", "read-gds", missing, "list", "list", "--layers"},
         "layoutio: read-gds (step 2) failed, so the run stopped; not run: list (step 3), list (step 4). "
         "--keep-going runs them."},
        {{"list", "read-gds", missing}, "error: Unable to open input file " + missing + " for read"},
        {{"--keep-going", "read-gds", missing, "list"},
         "error: Unable to open input file " + missing + " for read"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = runSteps(c.steps);
        EXPECT_THAT(outcome, ExitsWith(1));
        Strings lines;
        for (std::istringstream text(outcome.err); std::getline(text, lines.emplace_back());) {
        }
        lines.pop_back();
        ASSERT_FALSE(lines.empty()) << outcome;
        EXPECT_EQ(lines.back(), c.lastLine) << outcome;
    }
}

TEST_F(Host, AGzipNameOnAPlainFileIsReportedAsSuch)
{
    const std::string gds = tempPath("plain.gds.gz");
    ASSERT_THAT(runSteps({"write-gds", tempPath("plain.gds")}), Succeeds());
    std::filesystem::rename(tempPath("plain.gds"), gds);
    const std::string lef = writeFile("plain.lef.gz", "VERSION 5.8 ;\nEND LIBRARY\n");
    const std::string def = writeFile("plain.def.gz", "DESIGN a ;\nEND DESIGN\n");
    const std::string empty = writeFile("empty.gds.gz", "");
    for (const Strings& steps : {Strings{"read-gds", gds}, Strings{"read-lef", lef}, Strings{"read-def", def},
                                 Strings{"read-gds", empty}}) {
        const Outcome outcome = runAfresh(steps);
        EXPECT_THAT(outcome, ExitsWith(1)) << steps[0];
        EXPECT_THAT(outcome.err, HasSubstr("error: Can't read file " + steps[1] + ": it is not gzip\n"));
        EXPECT_THAT(outcome.err, Not(HasSubstr("open"))) << outcome;
    }
}

TEST_F(Host, FloodsOfMessagesEndInACountAndShowNoRawBytes)
{
    db::m_MaxErrCount = 5;
    // Lines of random bytes, among them those that make a terminal ring, move or change colour.
    std::string binary;
    for (int line = 0; line < 40; ++line)
        binary += "\x1b[31m" + noise(30) + "\x07\n";
    const std::string cdl = writeFile("binary.cdl", binary);
    const int unmapped = tech().createLayer("unmapped", "drawing");
    for (int i = 0; i < 30; ++i)
        view("top").dbCreateRect({i, 0, i + 1, 1}, unmapped);
    view("top").dbCreateRect({0, 0, 1, 1}, tech().getLayerNum({68, 20}, true));

    const struct {
        Strings steps;
        std::string message, count;
    } cases[] = {
        {{"read-cdl", cdl}, "Unknown token ", "Unknown tokens: "},
        {{"write-oasis", tempPath("top.oas")},
         "No OASIS mapping for layer unmapped drawing",
         "Shapes without an OASIS mapping: 30 in all"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = runSteps(c.steps);
        EXPECT_THAT(outcome, ExitsWith(1));
        Strings flood;
        for (std::istringstream text(outcome.err); std::getline(text, flood.emplace_back());) {
        }
        flood.pop_back();
        EXPECT_EQ(std::ranges::count_if(
                      flood, [&](const std::string& line) { return line.find(c.message) != line.npos; }),
                  5)
            << outcome;
        EXPECT_THAT(flood, testing::Contains("warning: Further warnings will be suppressed"));
        EXPECT_THAT(flood.back(), testing::StartsWith("warning: " + c.count)) << outcome;
        EXPECT_TRUE(std::ranges::none_of(outcome.err, [](unsigned char c) { return c < ' ' && c != '\n'; }))
            << outcome;
    }
}

TEST_F(Host, TechnologyStepsAnnounceOnlyTheFilesTheyAreGiven)
{
    const std::string map = writeFile("layers.map", "m1 drawing 10 0\n");
    const std::string tech = writeFile("layers.tf", "layerDefinitions(techLayers(( m1 1 m1 )))\n");
    for (const char* step : {"read-tech", "read-laker"}) {
        const Outcome outcome = runAfresh({step, "--layer-map", map});
        EXPECT_THAT(outcome, Succeeds());
        EXPECT_THAT(outcome.err, StartsWith("Reading layer map file " + map + "\n")) << step;
        EXPECT_THAT(outcome.err, Not(HasSubstr("Reading display"))) << step;
        EXPECT_THAT(outcome.err, Not(HasSubstr("/dev/null"))) << step;
    }
    const Outcome outcome = runAfresh({"read-tech", "--tech", tech, "--layer-map", map});
    EXPECT_THAT(outcome.err, StartsWith("Reading technology file " + tech +
                                        "\nRead 1 layer names\n"
                                        "Reading layer map file " +
                                        map + "\n"));
}

TEST_F(Host, WindowShowsAReadersProgressOnADisplayOrWithoutOne)
{
    view("top").dbCreateRect({0, 0, 1, 1}, tech().getLayerNum({68, 20}, true));
    const std::string file = tempPath("top.gds");
    ASSERT_THAT(runSteps({"write-gds", file}), Succeeds());
    const Strings launchers[] = {
        {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"},
        // A display server of its own, on a free display number.
        {"xvfb-run", "--auto-servernum"},
    };
    for (Strings command : launchers) {
        command.insert(command.end(), {layoutioCommand(), "--window", "read-gds", file, "list"});
        const Outcome outcome = runProgram(command);
        EXPECT_THAT(outcome, Succeeds()) << command.front();
        EXPECT_EQ(outcome.out, "work top layout shapes=1 insts=0 nets=0 pins=0\n") << command.front();
    }
}

TEST_F(Host, AWindowWhoseModuleIsMissingFailsBeforeAnyStep)
{
    // The copy finds its libraries by their paths, but no window module beside itself or beside liblayoutio.
    const std::string command = tempPath("layoutio");
    std::filesystem::copy_file(layoutioCommand(), command);
    const Outcome outcome = runProgram({command, "--window", "read-gds", tempPath("missing.gds")});
    EXPECT_THAT(outcome, ExitsWith(1));
    EXPECT_THAT(outcome.err, StartsWith("layoutio: --window: Can't load liblayoutio-window.so: "));
    EXPECT_THAT(outcome.err, Not(HasSubstr("missing.gds")));
}

TEST_F(Host, AWindowWithoutADisplayToOpenFailsBeforeAnyStep)
{
    const std::string missing = tempPath("missing.gds");
    const struct {
        Strings environment;
        std::string message;
    } cases[] = {
        {{"DISPLAY=:99"}, "can't open display :99"},
        {{"DISPLAY=localhost:99"}, "can't open display localhost:99"},
        {{"-u", "DISPLAY", "QT_QPA_PLATFORM=xcb"}, "can't open a display: DISPLAY is not set"},
    };
    for (const auto& c : cases) {
        Strings command = {"env"};
        command.insert(command.end(), c.environment.begin(), c.environment.end());
        command.insert(command.end(), {layoutioCommand(), "--window", "read-gds", missing});
        const Outcome outcome = runProgram(command);
        EXPECT_THAT(outcome, ExitsWith(1));
        EXPECT_EQ(outcome.err, "layoutio: --window: " + c.message + "\n");
    }
}

TEST_F(Host, ContextFindsTheTopCellAndLayers)
{
    host::Context context(std::cout);
    view("leaf");
    view("top").dbCreateInst({"work", "leaf", "layout"}, {}, R0);
    EXPECT_EQ(&context.cellView("", "layout"), &view("top"));
    view("other");
    EXPECT_THROW(context.cellView("", "layout"), cppException);
    EXPECT_THROW(context.cellView("top", "abstract"), cppException);

    EXPECT_THROW(context.layer("68/20"), cppException);
    const int made = context.layer("68/20", true);
    EXPECT_EQ(context.layer("L68D20"), made);
    EXPECT_EQ(context.layer("wire:drawing"), cdb::Layer::Wires);
}

TEST(Console, QuietKeepsWholeWarningsAndErrors)
{
    std::ostringstream stream;
    host::Console console(stream, true);
    db::info("reading\n");
    db::warn("no view in '");
    db::msg("%s'\n", "layout");
    db::msg("done\n");
    db::error("unfinished");
    db::error("next\n");
    EXPECT_EQ(stream.str(), "warning: no view in 'layout'\nerror: unfinished\nerror: next\n");
    EXPECT_EQ(console.errorCount(), 2U);
}

} // namespace
