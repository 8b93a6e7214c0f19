#include "tests/support/support.h"
#include "tests/support/window.h"
#include "translators/common/binding.h"
#include "translators/common/exceptions.h"
#include "translators/common/progress.h"
#include "translators/common/warningLimit.h"

#include <QProgressBar>
#include <QToolButton>

namespace {

using namespace cdb;
using namespace test;
using testing::ElementsAre;
using testing::StartsWith;

using Common = DbTest;

TEST_F(Common, WarningsEndWithOneNotice)
{
    db::m_MaxErrCount = 2;
    for (const auto rule : {io::WarningLimit::NoticeReplacesLast, io::WarningLimit::NoticeFollowsLast}) {
        io::WarningLimit limit(rule, "! ");
        for (int i = 0; i < 4; ++i)
            limit([&] { db::warn("%d", i); });
    }
    EXPECT_EQ(messages, "0! 01! ");
}

TEST_F(Common, AWarningThatWasSilencedIsCountedInOneLine)
{
    db::m_MaxErrCount = 2;
    const struct {
        int calls;
        std::string expected;
    } cases[] = {{0, ""}, {1, "0"}, {2, "01! w: 2 in all\n"}, {5, "01! w: 5 in all\n"}};
    for (const auto& c : cases) {
        messages.clear();
        io::WarningLimit limit(io::WarningLimit::NoticeFollowsLast, "! ");
        for (int i = 0; i < c.calls; ++i)
            limit([&] { db::warn("%d", i); });
        EXPECT_EQ(limit.count(), uint64_t(c.calls));
        limit.reportCount("w");
        EXPECT_EQ(messages, c.expected) << c.calls;
    }
}

TEST_F(Common, EveryKindOfExceptionIsReportedAsText)
{
    void (*const throwers[])() = {
        [] { cppThrow("100%s"); },
        [] { throw new cppException("made\n"); },
        [] { throw std::runtime_error("standard"); },
        [] { throw "text"; },
        [] { throw 7; },
    };
    for (const auto thrower : throwers) {
        try {
            thrower();
        } catch (...) {
            io::reportException();
        }
    }
    EXPECT_THAT(errors,
                ElementsAre("100%s\n", "made\n", "System exception: standard\n", "System exception: text\n",
                            StartsWith("Unknown exception (file: common_test line: ")));
}

TEST_F(Common, ProgressCountsBeyond32BitsAbortsAndLeavesNoWidget)
{
    HostWindow window;
    {
        bool aborted = false;
        io::StatusProgress progress(uint64_t(1) << 40);
        progress.addAbortButton("Abort", [&] { aborted = true; });
        progress.setValue(uint64_t(1) << 39);
        EXPECT_EQ(window.progressBar()->text(), "50%");
        window.onEvents([&] { window.abortButton()->click(); });
        io::processEvents();
        EXPECT_TRUE(aborted);
    }
    EXPECT_EQ(window.progressBar(), nullptr);
    EXPECT_EQ(window.abortButton(), nullptr);
}

TEST_F(Common, BindingPrefersTheTargetThenTheLastLibraryAndBreaksCycles)
{
    const auto place = [](const char* parent, const char* master) {
        return view(parent).dbCreateInst({"work", master, "layout"}, {10, 0}, R0, 1, master);
    };
    const inst* local = place("top", "mid");
    const inst* foreign = place("mid", "leaf");
    const inst* cyclic = place("mid", "top");
    place("mid", "missing");
    for (const char* name : {"early", "late"}) {
        for (const char* cell : {"leaf", "mid"})
            db::createLib(name)->dbOpenCellView(cell, "layout", 'w')->dbCreateRect({0, 0, 1, 1}, 0);
    }

    io::Binder binder;
    binder.reportUnbound = [](inst& instance) { db::warn("%s", instance.cellName()); };
    binder.bind(lib());

    EXPECT_EQ(local->getMaster(), &view("mid"));
    EXPECT_STREQ(foreign->libName(), "late");
    EXPECT_EQ(cyclic->getMaster(), nullptr);
    EXPECT_EQ(view("top").bBox(), Rect(20, 0, 21, 1));
    EXPECT_THAT(warnings, ElementsAre("missing"));
    EXPECT_THAT(errors, ElementsAre("Recursive placement of inst top in cell mid!\n"));
}

} // namespace
