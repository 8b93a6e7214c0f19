// Every writer of the command, on a full disk, in a folder that does not exist, and stopped half-way.
#include "tests/support/support.h"

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace test;
using testing::HasSubstr;

struct Writer {
    /// The steps that fill the database with something to write, then the writing step, with OUT for its
    /// file.
    Strings reading;
    Strings writing;
    /// How the file's name ends; for GDSII, .gz means gzip.
    std::string suffix;
    /// The flag that names the cell, or the cells, to write.
    std::string cellFlag = "--cell";
    /// Whether the writer puts bytes in the file, so that a full disk can stop it.
    bool writesBytes = true;
};

/// The steps of `writer`, writing to `target`.
Strings stepsOf(const Writer& writer, const std::string& target)
{
    Strings steps = writer.reading;
    for (const std::string& word : writer.writing)
        steps.push_back(word == "OUT" ? target : word);
    return steps;
}

struct Writers : DbTest {
    /// Every writer, after the steps that give it something to write.
    std::vector<Writer> all() const
    {
        const std::string lef = sourcePath("examples/tiny.lef");
        const std::string map = sourcePath("examples/tiny.map");
        const std::string def = sourcePath("examples/tiny.def");
        const Strings design = {"read-lef", lef, "read-tech", "--layer-map", map, "read-def", def};
        // A layout in GDSII, made from the design, so that every layer it keeps has a stream number.
        const std::string gds = tempPath("in.gds");
        Strings making = design;
        making.insert(making.end(), {"--view", "layout", "write-gds", gds});
        EXPECT_THAT(runSteps(making), Succeeds());
        const Strings layout = {"read-gds", gds};
        const std::string cdl = writeFile("in.cdl", ".SUBCKT inv a y vdd vss\n"
                                                    "M1 y a vss vss nch W=1u L=0.1u\n"
                                                    "M2 y a vdd vdd pch W=1u L=0.1u\n"
                                                    ".ENDS\n");
        const std::string hierarchy = writeFile("hierarchy.cdl", ".SUBCKT top a\n.ENDS\n");
        const std::string verilog = writeFile("in.v", "module top(a, y); input a; output y; endmodule\n");
        const std::string edif =
            writeFile("in.edf", "(edif t (edifVersion 2 0 0) (edifLevel 0) (keywordMap (keywordLevel 0))\n"
                                " (library chip (edifLevel 0) (technology (numberDefinition))\n"
                                "  (cell top (cellType GENERIC) (view schematic (viewType SCHEMATIC)\n"
                                "   (interface (port a (direction INPUT))) (contents)))))\n");
        const std::string dspf = sourcePath("tests/translators/dspf/extracted.dspf");

        return {
            {layout, {"write-gds", "OUT"}, "", "--cells"},
            {layout, {"write-gds", "OUT"}, ".gz", "--cells"},
            {layout, {"write-oasis", "OUT"}, "", "--cells"},
            {layout, {"write-oasis", "OUT", "--cblock"}, "", "--cells"},
            {layout, {"write-oasis", "OUT", "--strict"}, "", "--cells"},
            {layout, {"write-dxf", "OUT"}, ""},
            {design, {"write-lef", "OUT"}, ""},
            {design, {"write-def", "OUT"}, ""},
            {{"read-cdl", cdl}, {"write-cdl", "OUT", "--cell", "inv"}, ""},
            {{"read-cdl", hierarchy}, {"write-hnl", "OUT", "--cell", "top", "--view", "netlist"}, ""},
            {{}, {"flatten-cdl", cdl, "OUT", "--top", "inv"}, "", "--top"},
            {{"read-verilog", verilog}, {"write-verilog", "OUT", "--cell", "top"}, ""},
            {{"read-edif", edif, "library", "chip"}, {"write-edif", "OUT", "--cell", "top"}, ""},
            // The DSPF writer leaves its file empty, so only the missing folder can stop it.
            {{"read-dspf", dspf}, {"write-dspf", "OUT"}, "", "--cell", false},
        };
    }
};

TEST_F(Writers, ReportAFullDiskAndAMissingFolder)
{
    int count = 0;
    for (const Writer& writer : all()) {
        Strings targets = {tempPath("no/such/folder/out" + writer.suffix)};
        if (writer.writesBytes) {
            targets.push_back(tempPath("full" + std::to_string(++count) + writer.suffix));
            std::filesystem::create_symlink("/dev/full", targets.back());
        }
        const auto run = [&](const std::string& target) {
            db::closeLibs();
            const Strings steps = stepsOf(writer, target);
            return std::pair(runSteps(steps), testing::PrintToString(steps));
        };
        // The same steps succeed where the file can be written, so it is the file that stops them.
        const auto [written, steps] = run(tempPath("out" + std::to_string(count) + writer.suffix));
        EXPECT_THAT(written, Succeeds()) << steps;
        for (const std::string& target : targets) {
            const auto [outcome, failing] = run(target);
            EXPECT_THAT(outcome, ExitsWith(1)) << failing;
            EXPECT_FALSE(outcome.err.empty()) << failing;
        }
        // A file that cannot be made is named, with the reason.
        const std::string missing = run(targets[0]).first.err;
        EXPECT_THAT(missing, HasSubstr(targets[0])) << missing;
        EXPECT_THAT(missing, HasSubstr("No such file or directory")) << missing;
        EXPECT_THAT(missing, testing::Not(HasSubstr("NULL Pointer"))) << missing;
    }
}

TEST_F(Writers, AFailedWriteLeavesTheFileThatWasThere)
{
    int count = 0;
    for (const Writer& writer : all()) {
        if (!writer.writesBytes)
            continue;
        const std::string folder = tempPath("case" + std::to_string(++count));
        std::filesystem::create_directory(folder);
        const std::string target = folder + "/out" + writer.suffix;
        writeFile("case" + std::to_string(count) + "/out" + writer.suffix, "a good file");
        const Strings steps = stepsOf(writer, target);
        const std::string shown = testing::PrintToString(steps);
        // With no room for a byte, every write fails as on a full disk, but in a regular file, and the signal
        // that the size limit sends does not stop the command. Its messages go through a pipe, which has no
        // limit.
        Strings limited = {"bash", "-c", "set -o pipefail; (ulimit -f 0; exec \"$@\") 2>&1 | cat >&2", "bash",
                           layoutioCommand()};
        limited.insert(limited.end(), steps.begin(), steps.end());
        const Outcome failed = runProgram(limited);
        EXPECT_THAT(failed, ExitsWith(1)) << shown;
        EXPECT_THAT(failed.err, HasSubstr("Can't write file " + target + ": File too large")) << shown;
        EXPECT_EQ(readFile(target), "a good file") << shown;
        EXPECT_EQ(namesIn(folder), Strings{"out" + writer.suffix}) << shown;

        EXPECT_THAT(runLayoutio(steps), Succeeds()) << shown;
        EXPECT_NE(readFile(target), "a good file") << shown;
        EXPECT_EQ(namesIn(folder), Strings{"out" + writer.suffix}) << shown;
    }
}

TEST_F(Writers, ACellListThatNamesNoCellLeavesTheFileThatWasThere)
{
    int count = 0;
    for (const Writer& writer : all()) {
        const std::string folder = tempPath("case" + std::to_string(++count));
        std::filesystem::create_directory(folder);
        const std::string target =
            writeFile("case" + std::to_string(count) + "/out" + writer.suffix, "a good file");
        Strings steps = stepsOf(writer, target);
        if (const auto flag = std::ranges::find(steps, writer.cellFlag); flag != steps.end())
            steps.erase(flag, flag + 2);
        steps.insert(steps.end(), {writer.cellFlag, "nosuchcell"});
        const std::string shown = testing::PrintToString(steps);

        db::closeLibs();
        const Outcome outcome = runSteps(steps);
        EXPECT_THAT(outcome, ExitsWith(1)) << shown;
        EXPECT_THAT(outcome.err, HasSubstr("nosuchcell")) << shown;
        EXPECT_EQ(readFile(target), "a good file") << shown;
        EXPECT_EQ(namesIn(folder), Strings{"out" + writer.suffix}) << shown;
    }
}

TEST_F(Writers, AWriteThatFindsNothingSaysSoAndLeavesTheFileThatWasThere)
{
    struct Nothing {
        /// Steps between the reading and the writing, and words after the writing step's own.
        Strings before, after;
        /// Which writers it applies to: those whose step starts so, or all of them.
        std::string step;
        std::string said;
    };
    // The library read is "work": a name that differs in case makes a new, empty one.
    const Nothing ways[] = {
        {{"library", "Work"}, {}, "", ""},
        {{}, {"--views", "nosuch"}, "write-gds", "viewlist 'nosuch'"},
        {{}, {"--views", "nosuch"}, "write-oasis", "viewlist 'nosuch'"},
        {{}, {"--cells", ","}, "write-gds", "names no cell"},
        {{}, {"--cells", " "}, "write-oasis", "names no cell"},
        {{}, {"--nets", "NOSUCH"}, "write-gds", "nets 'NOSUCH'"},
    };
    int count = 0;
    for (const Nothing& way : ways) {
        for (const Writer& writer : all()) {
            // The flattener reads its own file, and the DSPF writer writes nothing in any case.
            if ((!way.step.empty() && writer.writing[0] != way.step) || writer.reading.empty() ||
                !writer.writesBytes)
                continue;
            const std::string folder = tempPath("case" + std::to_string(++count));
            std::filesystem::create_directory(folder);
            const std::string target =
                writeFile("case" + std::to_string(count) + "/out" + writer.suffix, "a good file");
            Strings steps = writer.reading;
            steps.insert(steps.end(), way.before.begin(), way.before.end());
            for (const std::string& word : writer.writing)
                steps.push_back(word == "OUT" ? target : word);
            steps.insert(steps.end(), way.after.begin(), way.after.end());
            const std::string shown = testing::PrintToString(steps);

            db::closeLibs();
            const Outcome outcome = runSteps(steps);
            EXPECT_THAT(outcome, ExitsWith(1)) << shown;
            EXPECT_THAT(outcome.err, HasSubstr(way.said)) << shown;
            EXPECT_EQ(readFile(target), "a good file") << shown;
            EXPECT_EQ(namesIn(folder), Strings{"out" + writer.suffix}) << shown;
        }
    }

    // The run that once replaced a chip with an empty library.
    view("INV").dbCreateRect({0, 0, 10, 10}, tech().getLayerNum({1, 0}, true));
    const std::string chip = tempPath("chip.gds");
    ASSERT_THAT(runSteps({"write-gds", chip}), Succeeds());
    const std::string before = readFile(chip);
    const Outcome outcome = runLayoutio({"read-gds", chip, "library", "Work", "write-gds", chip});
    EXPECT_THAT(outcome, ExitsWith(1));
    EXPECT_THAT(outcome.err,
                HasSubstr("warning: Library Work is new and empty; the open library work differs "
                          "from it only in case\n"));
    EXPECT_THAT(outcome.err, HasSubstr("error: Library Work has no cell with a view in viewlist"));
    EXPECT_EQ(readFile(chip), before);
}

TEST_F(Writers, AWriteStoppedByASignalLeavesTheFileThatWasThere)
{
    // Cells enough that naming them as they are written fills a pipe that nobody reads, so that the write
    // stops half-way until the signal comes.
    for (int i = 0; i < 10'000; ++i)
        lib()
            .dbOpenCellView(cppFormat("cell_with_a_long_name_%d", i).c_str(), "layout", 'w')
            ->dbCreateRect({0, 0, 10, 10}, 1);
    const std::string input = tempPath("in.gds");
    ASSERT_THAT(runSteps({"write-gds", input}), Succeeds());

    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string folder = tempPath("signal" + std::to_string(signal));
        std::filesystem::create_directory(folder);
        const std::string target = writeFile("signal" + std::to_string(signal) + "/out.gds", "a good file");
        int messages[2];
        ASSERT_EQ(pipe(messages), 0);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, messages[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&files, messages[1], STDERR_FILENO);
        const std::string command = layoutioCommand();
        const Strings words = {command, "read-gds", input, "write-gds", target, "--report-cells"};
        std::vector<char*> argv;
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, command.c_str(), &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        close(messages[1]);

        // The messages of the read are drained until the new file beside the target appears.
        fcntl(messages[0], F_SETFL, O_NONBLOCK);
        bool writing = false;
        for (int wait = 0; wait < 20'000 && !writing; ++wait) {
            char drained[4096];
            while (read(messages[0], drained, sizeof drained) > 0) {
            }
            writing = namesIn(folder).size() > 1;
            if (!writing)
                usleep(1000);
        }
        EXPECT_TRUE(writing) << signal;
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(messages[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
        EXPECT_EQ(readFile(target), "a good file") << signal;
        EXPECT_EQ(namesIn(folder), Strings{"out.gds"}) << signal;
    }
}

} // namespace
