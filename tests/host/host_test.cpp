/*
 * Checks the command's steps for their exit status, their messages and the progress they show.
 * Some tests pass words to runSteps, which works on this process's own database, so views made
 * just before are its input and the libraries can be inspected afterwards. Others start the built
 * command as a process, where a terminal, a signal, the environment or the window module matters;
 * layouts reach it through files that a write-gds step made first. The last tests put a
 * host::Console on a string stream and drive it through the db message and progress functions.
 */
#include "host/console.h"
#include "host/steps.h"
#include "libcpp/cpp_exception.h"
#include "tests/support/support.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace test;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using Host = DbTest;

// Splits text at newlines; a final newline adds no empty line, so "a\nb\n" and "a\nb" both give a
// and b, and empty text gives no lines.
Strings linesOf(const std::string& text)
{
    Strings lines;
    // Each try appends an empty string and reads into it, so the try that fails at the end leaves
    // one string too many.
    for (std::istringstream stream(text); std::getline(stream, lines.emplace_back());) {
    }
    lines.pop_back();
    return lines;
}

/// What a command writes to standard error where that is a terminal `columns` wide, as the terminal gets it.
/// With a `signal`, the command gets it once it shows progress, and must end by it.
std::string terminalErrorOf(const Strings& command, unsigned short columns, int signal = 0)
{
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal, 0);
    // The other side can be opened by its name only after both grantpt and unlockpt, so they come
    // before the spawn.
    EXPECT_EQ(grantpt(terminal), 0);
    EXPECT_EQ(unlockpt(terminal), 0);
    // The width is set before the command starts, so that it is already there when the command
    // asks for it.
    const winsize size{.ws_row = 24, .ws_col = columns, .ws_xpixel = 0, .ws_ypixel = 0};
    EXPECT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Only standard error is the terminal. The child opens it, and this process holds no handle on
    // that side, or the read loop below would not see the command close it.
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, ptsname(terminal), O_RDWR | O_NOCTTY, 0);
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    // posix_spawn finds the end of the arguments by this null pointer. The other pointers lead
    // into the strings of command, which outlive the call.
    argv.push_back(nullptr);
    pid_t child = 0;
    // Unlike posix_spawnp, this does not search PATH, so the first word must be the path of the
    // program.
    EXPECT_EQ(posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);

    // The terminal is read as the command writes, so that it never waits for room; it ends when the command
    // has closed its side.
    std::string shown;
    char buffer[4096];
    bool signalled = false;
    // On Linux, reading a terminal whose other side is closed fails with EIO rather than returning
    // 0, so the usual way out is the break below. An interrupted read is only tried again.
    for (ssize_t count = 0; (count = read(terminal, buffer, sizeof buffer)) != 0;) {
        if (count > 0)
            shown.append(buffer, count);
        else if (errno != EINTR)
            break;
        // A percent sign is the mark that progress has been shown. The flag makes the signal go
        // out once; if kill fails, it stays false and the next read tries again.
        if (signal && !signalled && shown.find('%') != std::string::npos)
            signalled = kill(child, signal) == 0;
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    // The command must die of the signal itself: an exit with a nonzero status after catching it
    // does not satisfy WIFSIGNALED.
    if (signal)
        EXPECT_TRUE(signalled && WIFSIGNALED(status) && WTERMSIG(status) == signal) << shown;
    else
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    close(terminal);
    return shown;
}

// Goes by the table of steps, so a step added there is checked here without a change to the test.
TEST_F(Host, HelpListsEveryStepAndEachStepHasItsOwn)
{
    const Outcome help = runLayoutio({"--help"});
    EXPECT_THAT(help, Succeeds());
    for (const auto& entry : host::allSteps().entries) {
        // The line break, the indent and the blank after the name tie the match to a whole entry,
        // so that a mention in running text or a longer name with the same start does not count.
        EXPECT_THAT(help.out, HasSubstr(std::string("\n  ") + entry.name + " "));
        const Outcome own = runSteps({entry.name, "--help"});
        EXPECT_THAT(own, Succeeds());
        EXPECT_THAT(own.out, HasSubstr(entry.summary));
    }
}

// Most cases begin with a valid library step. If words were run as they are parsed, that step
// would leave library "a" open, and the count of libraries would not be 0.
TEST_F(Host, BadUsageIsFoundBeforeAnyStepRuns)
{
    // In order: no words, an unknown option before the steps, an unknown step, a step without its
    // name, an unknown flag, a flag without its value, and two values that --dbu refuses, zero and
    // a fraction.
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

    // The word after --dbu=2000 is the name that the library step still needs, so it is not taken
    // as a step, although it spells one. The words after it are steps again.
    const Outcome outcome =
        runSteps({"list", "--layers", "library", "--dbu=2000", "list", "list", "--layers", "list"});

    EXPECT_THAT(outcome, Succeeds());
    EXPECT_EQ(outcome.out, "L68D20 drawing 68/20 type=other width=0 spacing=0\n"
                           "work top layout shapes=1 insts=1 nets=0 pins=0\n");
    // Finding a library called "list" with this value shows that both the name and the flag
    // reached the library step.
    EXPECT_EQ(db::getLibByName("list")->dbuPerUU(), 2000);
}

TEST_F(Host, ARunThatStopsEndsByNamingTheFailedStepAndThoseNotRun)
{
    const std::string missing = tempPath("missing.gds");
    // Steps are numbered from 1 and their arguments do not count: in the first case library is 1,
    // read-gds 2 and the two lists 3 and 4. The closing summary is expected only where steps were
    // left out. When the last step fails, or --keep-going runs the rest, the error itself is the
    // last line, and the status is still 1.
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
        const Strings lines = linesOf(outcome.err);
        // Stops the test here on empty output, since back() on an empty list is undefined.
        ASSERT_FALSE(lines.empty()) << outcome;
        EXPECT_EQ(lines.back(), c.lastLine) << outcome;
    }
}

TEST_F(Host, AGzipNameOnAPlainFileIsReportedAsSuch)
{
    const std::string gds = tempPath("plain.gds.gz");
    view("top");
    // The file is written under a plain name and then renamed, because write-gds would compress a
    // file whose name ends in .gz.
    ASSERT_THAT(runSteps({"write-gds", tempPath("plain.gds")}), Succeeds());
    std::filesystem::rename(tempPath("plain.gds"), gds);
    const std::string lef = writeFile("plain.lef.gz", "VERSION 5.8 ;\nEND LIBRARY\n");
    const std::string def = writeFile("plain.def.gz", "DESIGN a ;\nEND DESIGN\n");
    // An empty file has no gzip header either, so it must give the same message rather than pass
    // as an empty layout.
    const std::string empty = writeFile("empty.gds.gz", "");
    for (const Strings& steps : {Strings{"read-gds", gds}, Strings{"read-lef", lef}, Strings{"read-def", def},
                                 Strings{"read-gds", empty}}) {
        const Outcome outcome = runAfresh(steps);
        EXPECT_THAT(outcome, ExitsWith(1)) << steps[0];
        EXPECT_THAT(outcome.err, HasSubstr("error: Can't read file " + steps[1] + ": it is not gzip\n"));
        // Searches the whole of standard error, paths included, so the names of the files used
        // here must not contain this word.
        EXPECT_THAT(outcome.err, Not(HasSubstr("open"))) << outcome;
    }
}

TEST_F(Host, FloodsOfMessagesEndInACountAndShowNoRawBytes)
{
    // The limit is a global of this process, so it takes effect because runSteps works in the same
    // process.
    db::m_MaxErrCount = 5;
    // Lines of random bytes, among them those that make a terminal ring, move or change colour.
    std::string binary;
    for (int line = 0; line < 40; ++line)
        binary += "\x1b[31m" + noise(30) + "\x07\n";
    const std::string cdl = writeFile("binary.cdl", binary);
    // The 30 shapes on this layer are 30 faults of one kind: 5 are reported singly and the closing
    // count says 30. The shape on 68/20 is mapped and must not be counted.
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
        const Strings flood = linesOf(outcome.err);
        // Exactly m_MaxErrCount lines may carry the message. The blank that ends "Unknown token "
        // keeps the closing "Unknown tokens: " line out of this count.
        EXPECT_EQ(std::ranges::count_if(
                      flood, [&](const std::string& line) { return line.find(c.message) != line.npos; }),
                  5)
            << outcome;
        EXPECT_THAT(flood, testing::Contains("warning: Further warnings will be suppressed"));
        EXPECT_THAT(flood.back(), testing::StartsWith("warning: " + c.count)) << outcome;
        // Taking the bytes as unsigned matters: where char is signed, bytes from 0x80 up would be
        // negative and look like control characters. Here only real control characters fail.
        EXPECT_TRUE(std::ranges::none_of(outcome.err, [](unsigned char c) { return c < ' ' && c != '\n'; }))
            << outcome;
    }
}

// Feeds each reader a file with many faults, a hostile name or both, then checks that the output
// holds only printable ASCII and line breaks, and stays short.
TEST_F(Host, NoReaderLetsANameDriveTheTerminalOrFloodIt)
{
    db::m_MaxErrCount = 5;
    // A title set, the screen cleared, the 8-bit CSI and a byte that is not UTF-8.
    const std::string evil = "n\x1b]0;owned\x07\x1b[2J\x9b\xff";
    // DEF ends a statement at a semicolon that stands alone, as the title's may.
    const std::string defEvil = "n\x1b]0\x07\x1b[2J\x9b\xff";
    // Passes the index to the callback, so that the lines can differ where a repeated name might
    // be reported just once.
    const auto repeated = [](int count, const std::function<std::string(int)>& line) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += line(i);
        return text;
    };
    // The name stands in three places, each 50 times: in a comment line, as a pin and as a pin's
    // direction.
    const std::string cdl = writeFile(
        "flood.cdl", ".SUBCKT top a\n" + repeated(50, [&](int) { return "*." + evil + "\n"; }) +
                         repeated(50, [&](int) { return "*.PININFO " + evil + ":I\n"; }) +
                         repeated(50, [&](int) { return "*.PININFO a:" + evil + "\n"; }) + ".ENDS\n");
    const std::string def = writeFile(
        "flood.def",
        "VERSION 5.8 ;\nDESIGN top ;\nUNITS DISTANCE MICRONS 1000 ;\nCOMPONENTS 50 ;\n" +
            repeated(50, [&](int i) { return cppFormat("- u%d %s%d ;\n", i, defEvil.c_str(), i); }) +
            "END COMPONENTS\nEND DESIGN\n");
    // The modules m0 to m49 are instantiated but not defined in the file.
    const std::string verilog = writeFile("flood.v", "module top();\n" + repeated(50, [](int i) {
                                                         return cppFormat("m%d u%d();\n", i, i);
                                                     }) + "endmodule\n");
    const std::string dspf = writeFile("flood.dspf", "*|DSPF 1.0\n" + repeated(50, [&](int i) {
                                                         return cppFormat("*|%s%d\n", evil.c_str(), i);
                                                     }));
    const std::string edif = writeFile(
        "flood.edf", "(edif t (edifVersion 2 0 0) (edifLevel 0) (keywordMap (keywordLevel 0))\n" +
                         repeated(50, [](int i) { return cppFormat(" (unknown%d)\n", i); }) + ")\n");
    const std::string display =
        writeFile("flood.drf", "drDefinePacket(\n( display p1 solid solid red red )\n)\n");
    // The layers get the numbers 1 to 50, and each display line asks for the packet "nosuch",
    // while the display file defines only p1. This string also hides the fixture's tech() for the
    // rest of the test, hence DbTest::tech() below.
    const std::string tech =
        writeFile("flood.tf",
                  "layerDefinitions(\ntechLayers(\n" +
                      repeated(50, [](int i) { return cppFormat("( l%d %d l%d )\n", i, i + 1, i); }) +
                      ")\ntechDisplays(\n" +
                      repeated(50, [](int i) { return cppFormat("( l%d drawing nosuch t t t t t )\n", i); }) +
                      ")\n)\n");
    const std::string lef =
        writeFile("named.lef", "VERSION 5.8 ;\nMACRO " + defEvil + "\n  SIZE 1 BY 1 ;\nEND " + defEvil +
                                   "\nEND LIBRARY\n");
    // A cell of that name, read twice: "... already exists".
    view(evil).dbCreateRect({0, 0, 1, 1}, DbTest::tech().getLayerNum({68, 20}, true));
    const std::string gds = tempPath("named.gds");
    const std::string oasis = tempPath("named.oas");
    ASSERT_THAT(runSteps({"write-gds", gds, "write-oasis", oasis}), Succeeds());
    // With named, the escaped name must appear in the output; with floods, so must the notice that
    // further messages are suppressed.
    const struct {
        Strings steps;
        bool named, floods;
    } cases[] = {
        {{"read-cdl", cdl, "list"}, true, true},
        {{"read-def", def, "list"}, true, true},
        {{"read-verilog", verilog}, false, true},
        {{"read-dspf", dspf}, true, true},
        {{"read-edif", edif}, false, true},
        {{"read-tech", "--display", display, "--tech", tech}, false, true},
        {{"read-lef", lef, "list"}, true, false},
        // The GDSII writer keeps only the characters that GDSII allows in a name.
        {{"read-gds", gds, "read-gds", gds, "list"}, false, false},
        {{"read-oasis", oasis, "read-oasis", oasis, "list"}, true, false},
    };
    for (const auto& [steps, named, floods] : cases) {
        // Lets the list step run after a reader that failed, so that the names it prints are
        // checked as well. The exit status is left unchecked, as it differs between the cases.
        Strings command = {"--keep-going"};
        command.insert(command.end(), steps.begin(), steps.end());
        const Outcome outcome = runAfresh(command);
        const std::string shown = outcome.out + outcome.err;
        // Stricter than a check for control characters alone: bytes from 0x80 up are refused too,
        // which covers the 8-bit CSI and the stray 0xff in the name.
        EXPECT_TRUE(std::ranges::none_of(shown, [](unsigned char c) {
            return (c < ' ' && c != '\n') || c >= 0x80;
        })) << outcome;
        if (named) {
            // The raw string is a backslash, x1b and the rest as visible text. Finding it shows
            // that the name was printed in escaped form and not just dropped.
            EXPECT_THAT(shown, HasSubstr(R"(\x1b[2J)")) << outcome;
        }
        // Five of each kind and a notice: far fewer lines than faults.
        const Strings lines = linesOf(outcome.err);
        EXPECT_LT(lines.size(), 40U) << outcome;
        if (floods) {
            EXPECT_THAT(lines, testing::Contains(HasSubstr("will be suppressed"))) << outcome;
        }
    }
}

TEST_F(Host, TechnologyStepsAnnounceOnlyTheFilesTheyAreGiven)
{
    const std::string map = writeFile("layers.map", "m1 drawing 10 0\n");
    const std::string tech = writeFile("layers.tf", "layerDefinitions(techLayers(( m1 1 m1 )))\n");
    for (const char* step : {"read-tech", "read-laker"}) {
        const Outcome outcome = runAfresh({step, "--layer-map", map});
        EXPECT_THAT(outcome, Succeeds());
        // The map must be the first file announced, which leaves no room for a line about a
        // display or technology file that was not given.
        EXPECT_THAT(outcome.err, StartsWith("Reading layer map file " + map + "\n")) << step;
        EXPECT_THAT(outcome.err, Not(HasSubstr("Reading display"))) << step;
        EXPECT_THAT(outcome.err, Not(HasSubstr("/dev/null"))) << step;
    }
    // With both files given, the technology file is announced and its one layer counted before the
    // map is read.
    const Outcome outcome = runAfresh({"read-tech", "--tech", tech, "--layer-map", map});
    EXPECT_THAT(outcome.err, StartsWith("Reading technology file " + tech +
                                        "\nRead 1 layer names\n"
                                        "Reading layer map file " +
                                        map + "\n"));
}

TEST_F(Host, LongWorkShowsItsProgressInOneLineOnATerminalOnly)
{
    // Enough records for tens of steps of the reader's progress.
    for (int i = 0; i < 40'000; ++i)
        view("top").dbCreateRect({i, 0, i + 1, 1}, tech().getLayerNum({68, 20}, true));
    const std::string file = tempPath("a_layout_with_a_long_name.gds");
    ASSERT_THAT(runSteps({"write-gds", file}), Succeeds());
    const Strings steps = {"read-gds", file, "list"};
    Strings command = {layoutioCommand()};
    command.insert(command.end(), steps.begin(), steps.end());
    constexpr int columns = 40;

    // A progress line is drawn over the one before it, and cleared before a message and at the end.
    std::string shown = terminalErrorOf(command, columns);
    // A terminal turns each "\n" written to it into "\r\n". Taking the "\r" out again makes the
    // text comparable with what a file gets; the "\r" of an erase sequence stays, since an escape
    // character follows it.
    for (size_t at = 0; (at = shown.find("\r\n", at)) != std::string::npos;)
        shown.erase(at, 1);
    // Back to the first column, then clear to the end of the line.
    constexpr std::string_view erase = "\r\x1b[K";
    Strings progress;
    std::string messages;
    bool endsInProgress = false;
    // Cuts the text at each erase sequence. For an erase, "a 1%", an erase and "done\n", the
    // pieces are "", "a 1%" and "done\n". Text that ends in an erase gives a last empty piece,
    // because start may equal the size; without a further erase, start moves past the size and the
    // loop ends.
    for (size_t start = 0; start <= shown.size();) {
        const size_t end = std::min(shown.find(erase, start), shown.size());
        const std::string piece = shown.substr(start, end - start);
        // A piece is progress if it has text but no line break. After the loop, the flag tells
        // whether the last piece was progress left standing.
        endsInProgress = !piece.empty() && piece.find('\n') == std::string::npos;
        (endsInProgress ? progress.emplace_back() : messages) += piece;
        start = end + erase.size();
    }
    ASSERT_GE(progress.size(), 10U) << shown;
    EXPECT_FALSE(endsInProgress) << shown;
    int last = -1;
    for (const std::string& line : progress) {
        // At most 39 of the 40 columns may be used, so that the cursor does not reach the edge and
        // wrap.
        EXPECT_LT(line.size(), size_t(columns)) << line;
        // The path is too long for the line, so its front gives way to three dots, while the end
        // of the name and the percentage stay.
        EXPECT_THAT(line, testing::MatchesRegex(R"(\.\.\..*_name\.gds [0-9]+%)"));
        const int percent = std::stoi(line.substr(line.rfind(' ') + 1));
        // Strictly greater: a step that leaves the percentage as it was must not draw the line
        // again.
        EXPECT_GT(percent, last) << line;
        last = percent;
    }
    // Without the progress, what the terminal shows is what a file gets.
    const Outcome logged = runLayoutio(steps);
    EXPECT_THAT(logged, Succeeds());
    const std::regex elapsed("Elapsed [0-9:.]+ s");
    // The two runs take different times, so the elapsed time is cut out of both before they are
    // compared.
    EXPECT_EQ(std::regex_replace(messages, elapsed, "Elapsed"),
              std::regex_replace(logged.err, elapsed, "Elapsed"));
    for (const char byte : {'\r', '\x1b'})
        EXPECT_EQ(logged.err.find(byte), std::string::npos);

    // Goes right after the program's name, since an option for the whole run stands before the
    // first step.
    command.insert(command.begin() + 1, "--quiet");
    EXPECT_EQ(terminalErrorOf(command, columns), "");
}

TEST_F(Host, AStoppedRunClearsItsProgressAndSaysSo)
{
    // Enough records that the read is still going when the signal comes.
    for (int i = 0; i < 400'000; ++i)
        view("top").dbCreateRect({i, 0, i + 1, 1}, tech().getLayerNum({68, 20}, true));
    const std::string file = tempPath("big.gds");
    ASSERT_THAT(runSteps({"write-gds", file}), Succeeds());
    for (const auto& [signal, name] : {std::pair(SIGINT, "SIGINT"), std::pair(SIGTERM, "SIGTERM")}) {
        const std::string shown = terminalErrorOf({layoutioCommand(), "read-gds", file}, 80, signal);
        // The line ends, be it the progress, erased, or a message.
        const std::string last = cppFormat("layoutio: stopped by %s\r\n", name);
        ASSERT_THAT(shown, testing::EndsWith(last));
        // What comes before the closing message must end in an erased progress line or a finished
        // message line, so that the message starts in the first column. The percent sign shows
        // that the read was under way.
        const std::string before = shown.substr(0, shown.size() - last.size());
        EXPECT_TRUE(before.ends_with("\r\x1b[K") || before.ends_with("\r\n")) << shown;
        EXPECT_NE(before.find('%'), std::string::npos) << shown;
    }
}

TEST_F(Host, WindowShowsAReadersProgressOnADisplayOrWithoutOne)
{
    view("top").dbCreateRect({0, 0, 1, 1}, tech().getLayerNum({68, 20}, true));
    const std::string file = tempPath("top.gds");
    ASSERT_THAT(runSteps({"write-gds", file}), Succeeds());
    // On a display, Qt's platform keeps a buffer of the system's message bus to the end, which the leak
    // checker of a sanitized build would take for ours.
    const std::string systemLeaks = writeFile("system-leaks.supp", "leak:libdbus-1.so\n");
    // The same run must succeed and print the same list with no display variables set and on a
    // virtual X server.
    const Strings launchers[] = {
        {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"},
        // A display server of its own, on a free display number.
        {"env", "LSAN_OPTIONS=suppressions=" + systemLeaks, "xvfb-run", "--auto-servernum"},
    };
    // The launcher is taken by value, because the command is appended to it.
    for (Strings command : launchers) {
        command.insert(command.end(), {layoutioCommand(), "--window", "read-gds", file, "list"});
        const Outcome outcome = runProgram(command);
        EXPECT_THAT(outcome, Succeeds()) << testing::PrintToString(command);
        EXPECT_EQ(outcome.out, "work top layout shapes=1 insts=0 nets=0 pins=0\n")
            << testing::PrintToString(command);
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
    // The read step would have named its missing file, so the absence of the name shows that the
    // step did not run.
    EXPECT_THAT(outcome.err, Not(HasSubstr("missing.gds")));
}

TEST_F(Host, AWindowWithoutADisplayToOpenFailsBeforeAnyStep)
{
    const std::string missing = tempPath("missing.gds");
    // The window test's own server takes the first free number from 99 up, so these stay clear of it.
    const struct {
        // Words for env, in which any -u option must stand before the assignments.
        Strings environment;
        std::string message;
    } cases[] = {
        {{"DISPLAY=:987"}, "can't open display :987"},
        {{"DISPLAY=localhost:987"}, "can't open display localhost:987"},
        {{"-u", "DISPLAY", "QT_QPA_PLATFORM=xcb"}, "can't open a display: DISPLAY is not set"},
    };
    for (const auto& c : cases) {
        Strings command = {"env"};
        command.insert(command.end(), c.environment.begin(), c.environment.end());
        command.insert(command.end(), {layoutioCommand(), "--window", "read-gds", missing});
        const Outcome outcome = runProgram(command);
        EXPECT_THAT(outcome, ExitsWith(1));
        // The whole of standard error is compared, so a read step that ran and complained about
        // its file would fail this too.
        EXPECT_EQ(outcome.err, "layoutio: --window: " + c.message + "\n");
    }
    // Qt would abort where the platform it chooses or is given cannot start.
    const Strings platforms[] = {
        {"-u", "DISPLAY", "WAYLAND_DISPLAY=wayland-99"},
        {"-u", "DISPLAY", "QT_QPA_PLATFORM=wayland"},
        {"QT_QPA_PLATFORM=nosuch"},
    };
    for (const Strings& environment : platforms) {
        Strings command = {"env"};
        command.insert(command.end(), environment.begin(), environment.end());
        command.insert(command.end(), {layoutioCommand(), "--window", "read-gds", missing});
        const Outcome outcome = runProgram(command);
        EXPECT_THAT(outcome, ExitsWith(1)) << environment.back();
        // The pattern must match all of the output: one line with some reason, and nothing from
        // the read step after it.
        EXPECT_THAT(outcome.err, testing::MatchesRegex("layoutio: --window: can't start [^\n]+\n"))
            << environment.back();
    }
}

TEST_F(Host, ContextFindsTheTopCellAndLayers)
{
    host::Context context(std::cout);
    view("leaf");
    view("top").dbCreateInst({"work", "leaf", "layout"}, {}, R0);
    // An empty name stands for the single top cell. leaf is placed in top, so only top qualifies;
    // once "other" exists there are two candidates, and the call throws.
    EXPECT_EQ(&context.cellView("", "layout"), &view("top"));
    view("other");
    EXPECT_THROW(context.cellView("", "layout"), cppException);
    EXPECT_THROW(context.cellView("top", "abstract"), cppException);

    // An unknown layer is an error unless the second argument allows making it. The layer made
    // from 68/20 is then also found as L68D20.
    EXPECT_THROW(context.layer("68/20"), cppException);
    const int made = context.layer("68/20", true);
    EXPECT_EQ(context.layer("L68D20"), made);
    EXPECT_EQ(context.layer("wire:drawing"), cdb::Layer::Wires);
}

TEST(Console, QuietKeepsWholeWarningsAndErrors)
{
    std::ostringstream stream;
    // The second argument makes the console quiet. The db calls below reach the stream through it
    // without further wiring.
    host::Console console(stream, true);
    db::info("reading\n");
    db::warn("no view in '");
    // Continues the warning, which has no line break yet, so quiet mode must keep it. The next msg
    // starts a line of its own and is dropped.
    db::msg("%s'\n", "layout");
    db::msg("done\n");
    // This error has no line break, so the console must add one before the next error. Both count
    // as errors; the warning does not.
    db::error("unfinished");
    db::error("next\n");
    EXPECT_EQ(stream.str(), "warning: no view in 'layout'\nerror: unfinished\nerror: next\n");
    EXPECT_EQ(console.errorCount(), 2U);
}

TEST(Console, ProgressIsOneLineThatGivesWayToMessages)
{
    for (const bool quiet : {false, true}) {
        std::ostringstream stream;
        {
            host::Console console(stream, quiet, 34);
            console.setActivity("read-def chip.def");
            db::showProgress(0.0, "Nets: %p%");
            // Rounds to 0% like the call before it, so the line would read the same and is not
            // drawn again.
            db::showProgress(0.004, "Nets: %p%");
            db::warn("no via\n");
            db::showProgress(0.5, "Nets: %p%");
            db::msg("Binding...");
            // Nothing is drawn here, because "Binding..." is still waiting for the rest of its
            // line and progress would break it up.
            db::showProgress(0.75, "");
            db::msg(" done\n");
            console.setActivity("read-gds /a/very/long/folder/chip.gds");
            // Without a format, only the percentage follows the activity. At width 34 the line may
            // take 33 columns: three dots, 25 characters of the path and " 100%". At 20% the
            // number is one character shorter, so one more of the path fits.
            db::showProgress(1.0);
            db::showProgress(std::nullopt);
            // Progress is still standing when the scope ends, so the console's destructor has to
            // erase it; the last erase in the expected text is that one.
            db::showProgress(0.2);
        }
        EXPECT_EQ(stream.str(), quiet ? "warning: no via\n"
                                      : "\r\x1b[Kread-def chip.def Nets: 0%\r\x1b[Kwarning: no via\n"
                                        "\r\x1b[Kread-def chip.def Nets: 50%\r\x1b[KBinding... done\n"
                                        "\r\x1b[K...very/long/folder/chip.gds 100%\r\x1b[K"
                                        "\r\x1b[K.../very/long/folder/chip.gds 20%\r\x1b[K");
    }
}

TEST(Console, TheProgressLineShowsAFilesNameAsTextAndCutsWholeCharacters)
{
    // Each "é" takes two bytes but one column.
    const auto accents = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "\xc3\xa9";
        return text;
    };
    // At width 32 the line may take 31 columns. The second case fills them with 3 dots, 20
    // accents, ".gds" and " 50%"; counting bytes would keep fewer accents or cut one in half. The
    // first case fits whole, with its control characters written as visible escapes.
    const struct {
        std::string activity, shown;
    } cases[] = {
        {"read-gds a\nb\x1b[2J.gds", R"(read-gds a\x0ab\x1b[2J.gds 50%)"},
        {"read-gds " + accents(30) + ".gds", "..." + accents(20) + ".gds 50%"},
    };
    for (const auto& c : cases) {
        std::ostringstream stream;
        host::Console console(stream, false, 32);
        // pendingLineEnd gives what must be written to leave the current line tidy: nothing when
        // no line is open, the erase sequence over progress, and a line break after an unfinished
        // message.
        EXPECT_STREQ(host::Console::pendingLineEnd(), "");
        console.setActivity(c.activity);
        db::showProgress(0.5);
        EXPECT_STREQ(host::Console::pendingLineEnd(), "\r\x1b[K");
        db::msg("Binding...");
        EXPECT_STREQ(host::Console::pendingLineEnd(), "\n");
        console.endLine();
        EXPECT_STREQ(host::Console::pendingLineEnd(), "");
        EXPECT_EQ(stream.str(), "\r\x1b[K" + c.shown + "\r\x1b[KBinding...\n");
    }
}

} // namespace
