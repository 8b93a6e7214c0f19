/*
 * Runs programs and in-process command lines for the tests, finds their files, and gives each
 * database test a clean start. The runners for `layoutio`, KLayout and its tools only build an
 * argument list; `runProgram` spawns it, waits, and returns the status and the captured output as
 * an `Outcome`. `runSteps` fills an `Outcome` without a new process, so it sees the same database
 * and message sink as the test. `DbTest` borrows that process-wide state: its constructor closes
 * the libraries and replaces the sink, and its destructor restores the sink and the error limit.
 */
#include "tests/support/support.h"

#include "host/host.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cdb {

std::ostream& operator<<(std::ostream& out, Point point)
{
    return out << '(' << point.x << ", " << point.y << ')';
}

std::ostream& operator<<(std::ostream& out, const Rect& box)
{
    return box.isNull() ? out << "null" : out << box.lowerLeft() << '-' << box.upperRight();
}

std::ostream& operator<<(std::ostream& out, const Grid& grid)
{
    return out << grid.rows << " rows at " << grid.rowPitch << ", " << grid.columns << " columns at "
               << grid.columnPitch;
}

} // namespace cdb

namespace test {
namespace {

std::string makeTempFolder()
{
    std::string folder = fs::temp_directory_path() / "layoutio-XXXXXX";
    // `mkdtemp` overwrites the six X's in place, so `folder` holds the real name afterwards.
    if (!mkdtemp(folder.data()))
        throw std::runtime_error("cannot make " + folder);
    return folder;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    // Keeps the last 4000 bytes. The `min` stops the start from wrapping below zero: 5000 bytes
    // start at 1000, 10 bytes at 0.
    const auto tail = [](const std::string& text) {
        return text.substr(text.size() - std::min<size_t>(text.size(), 4000));
    };
    return out << "exit status " << outcome.status << "\n" << tail(outcome.out) << tail(outcome.err);
}

Outcome runProgram(const Strings& command)
{
    // The output goes to files, not pipes, so a child that writes a lot cannot block while this
    // process sits in `waitpid`.
    const std::string folder = makeTempFolder();
    const std::string outFile = folder + "/out";
    const std::string errFile = folder + "/err";

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT, 0600);

    // The pointers borrow the words of `command`, which must outlive the spawn and hold at least
    // the program's name. The null ends the list.
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    // Stands unless both the spawn and the wait succeed; 127 is also the shell's status for a
    // command that is not found.
    Outcome outcome{127, "", "cannot run " + command.front()};
    pid_t child = 0;
    int status = 0;
    // A child killed by signal 11 gives 128 + 11 = 139. The files are read here because the folder
    // is removed below.
    if (posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environ) == 0 &&
        waitpid(child, &status, 0) == child)
        outcome = {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readFile(outFile),
                   readFile(errFile)};
    posix_spawn_file_actions_destroy(&files);
    fs::remove_all(folder);
    return outcome;
}

Outcome runLayoutio(const Strings& arguments)
{
    // A sanitizer's report must not pass for a step's failure, whose status is 1.
    Strings command = {"env", "ASAN_OPTIONS=exitcode=99", "UBSAN_OPTIONS=exitcode=99", LAYOUTIO_COMMAND};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command);
}

std::string layoutioCommand()
{
    return LAYOUTIO_COMMAND;
}

Outcome runSteps(const Strings& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = host::run(arguments, out, err);
    return {status, out.str(), err.str()};
}

Outcome runKLayout(const std::string& script, const Strings& variables)
{
    Strings command = {"klayout", "-b", "-r", sourcePath(script)};
    // "first=a.gds" becomes the two words `-rd first=a.gds`.
    for (const std::string& variable : variables)
        command.insert(command.end(), {"-rd", variable});
    return runProgram(command);
}

Outcome runKLayoutTool(const std::string& tool, const Strings& arguments)
{
    const std::string folder = "/usr/lib/klayout";
    // `env` sets the library path for the tool alone, not for the test's own process.
    Strings command = {"env", "LD_LIBRARY_PATH=" + folder, folder + "/" + tool};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command);
}

testing::AssertionResult sameLayout(const std::string& first, const std::string& second, Strings variables)
{
    variables.insert(variables.end(), {"first=" + first, "second=" + second});
    const Outcome outcome = runKLayout("tests/support/same_layout.py", variables);
    // The script may print other things first, but its output must end in "same" and its status
    // must be 0.
    const bool same = outcome.status == 0 && outcome.out.ends_with("same\n");
    return testing::AssertionResult(same) << first << " and " << second << ": " << outcome;
}

std::string sourcePath(const std::string& relative)
{
    // The macro must be a string literal, since it is joined to "/" at compile time.
    return LAYOUTIO_SOURCE_DIR "/" + relative;
}

std::string sample(const std::string& relative)
{
    return sourcePath("../shared/samples/" + relative);
}

Strings samplesIn(const std::string& folder)
{
    Strings files;
    for (const fs::directory_entry& entry : fs::directory_iterator(sample(folder))) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // A directory is iterated in no specified order. A folder that does not exist throws before
    // this.
    std::ranges::sort(files);
    return files;
}

bool haveSamples()
{
    return fs::is_directory(sample(""));
}

Strings namesIn(const std::string& folder)
{
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

std::string readFile(const std::string& path)
{
    std::ostringstream contents;
    // A file that cannot be opened reads as an empty string, just like an empty file.
    contents << std::ifstream(path, std::ios::binary).rdbuf();
    return contents.str();
}

std::string noise(size_t size)
{
    // The fixed seed makes the bytes repeat; each draw keeps only its low eight bits.
    std::mt19937 random(1);
    std::string data(size, '\0');
    std::ranges::generate(data, [&] { return static_cast<char>(random()); });
    return data;
}

DbTest::DbTest() : m_folder(makeTempFolder())
{
    db::closeLibs();
    // The sink captures `this`, so it must not outlive the fixture. Messages of other severities
    // land in `messages` alone.
    m_previousSink = db::setMessageSink([this](db::Severity severity, std::string_view text) {
        messages += text;
        if (severity == db::Severity::Warning)
            warnings.emplace_back(text);
        if (severity == db::Severity::Error)
            errors.emplace_back(text);
    });
}

DbTest::~DbTest()
{
    // Must come before the members die, since the sink writes to them.
    db::setMessageSink(std::move(m_previousSink));
    db::closeLibs();
    db::m_MaxErrCount = m_errorLimit;
    fs::remove_all(m_folder);
}

std::string DbTest::tempPath(const std::string& name) const
{
    return m_folder + "/" + name;
}

std::string DbTest::outputFor(const std::string& source, const char* extension)
{
    const std::string stem = fs::path(source).stem();
    // The counter keeps two outputs of one source apart: "a/chip.gds" gives "chip-1.cdl", then
    // "chip-2.cdl".
    return tempPath(stem + "-" + std::to_string(++m_outputs) + "." + extension);
}

Outcome DbTest::runAfresh(const Strings& steps)
{
    db::closeLibs();
    return runSteps(steps);
}

std::string DbTest::writeFile(const std::string& name, std::string_view contents) const
{
    // The temporary stream closes at the end of this statement, so the contents are written out
    // before the path is returned.
    std::ofstream(tempPath(name), std::ios::binary) << contents;
    return tempPath(name);
}

} // namespace test
