// What the tests share.
#pragma once

#include "libcdb/cdb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cdb {
std::ostream& operator<<(std::ostream& out, Point point);
std::ostream& operator<<(std::ostream& out, const Rect& box);
std::ostream& operator<<(std::ostream& out, const Grid& grid);
} // namespace cdb

namespace test {

using Strings = std::vector<std::string>;

/// How a program or a command line ended.
struct Outcome {
    /// The exit status, or 128 and the number of the signal.
    int status = 0;
    std::string out;
    std::string err;
};
std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

/// Matches an `Outcome`, and shows its output when it fails.
MATCHER_P(ExitsWith, status, "")
{
    return arg.status == status;
}
inline auto Succeeds()
{
    return ExitsWith(0);
}

/// Runs a program that is on the PATH or given by its path.
Outcome runProgram(const Strings& command);

/// Runs the `layoutio` command as a process of its own.
Outcome runLayoutio(const Strings& arguments);

/// The path of the built `layoutio` command.
std::string layoutioCommand();

/// Runs a `layoutio` command line in this process, so that the test can fill or inspect the database.
Outcome runSteps(const Strings& arguments);

/// Runs a script of the source tree in KLayout. Each variable is given as "name=value".
Outcome runKLayout(const std::string& script, const Strings& variables);

/// Runs one of KLayout's stream tools, such as `strmxor`, which live in its library folder.
Outcome runKLayoutTool(const std::string& tool, const Strings& arguments);

/// Asks KLayout whether two layout files are the same; tests/support/same_layout.py tells the `variables`.
testing::AssertionResult sameLayout(const std::string& first, const std::string& second,
                                    Strings variables = {});

/// A file of the source tree.
std::string sourcePath(const std::string& relative);

/// A file of the sample collection beside the source tree, and the files of one of its folders, sorted.
std::string sample(const std::string& relative);
Strings samplesIn(const std::string& folder);
bool haveSamples();

std::string readFile(const std::string& path);

/// The names of the files in `folder`, sorted.
Strings namesIn(const std::string& folder);

/// `size` bytes of random data, the same on every run.
std::string noise(size_t size);

/// The names of the objects in a range of the database.
template <class Range>
Strings namesOf(const Range& objects)
{
    Strings names;
    for (const auto* object : objects)
        names.emplace_back(object->name());
    return names;
}

/// Gives each test an empty database, a folder of its own, and the messages that were reported.
class DbTest : public testing::Test {
protected:
    DbTest();
    ~DbTest() override;

    /// The library "work", which the host's steps use too.
    static cdb::library& lib() { return *db::createLib("work"); }
    static cdb::techFile& tech() { return *lib().tech(); }
    /// A cell view of `lib`, made when it is missing.
    static cdb::cellView& view(std::string_view cell, std::string_view viewName = "layout")
    {
        return *lib().dbOpenCellView(cell, viewName, 'a');
    }

    /// A path in the test's folder; `writeFile` also fills the file.
    std::string tempPath(const std::string& name) const;
    std::string writeFile(const std::string& name, std::string_view contents) const;
    /// A new path in the test's folder that tells what the file is made from: SOURCE'S STEM-N.EXTENSION.
    std::string outputFor(const std::string& source, const char* extension);

    /// Runs a command line, like `runSteps`, on an empty database.
    static Outcome runAfresh(const Strings& steps);

    /// Every message so far, run together; and the warnings and errors one by one.
    std::string messages;
    Strings warnings;
    Strings errors;

private:
    std::string m_folder;
    db::MessageSink m_previousSink;
    int m_errorLimit = db::m_MaxErrCount;
    int m_outputs = 0;
};

} // namespace test

/// Skips the test where the sample collection is absent; under CI that is a failure.
#define REQUIRE_SAMPLES()                                                                                    \
    if (!test::haveSamples()) {                                                                              \
        if (std::getenv("CI"))                                                                               \
            GTEST_FAIL() << "the sample collection is missing";                                              \
        GTEST_SKIP() << "the sample collection is missing";                                                  \
    }
