/*
 * Drives the message functions of db and checks what reaches the fixture, where messages holds the
 * running text and errors and warnings hold single messages. The first test sends bytes that a
 * terminal could act on, once as a format argument and once as a finished text. The second sets a
 * limit, repeats several kinds of message past it and compares the shown lines with the notices
 * and totals. Suppression lasts from limitRepeats to reportRepeats, so the order of these two
 * calls matters.
 */
#include "tests/support/support.h"

namespace {

using namespace test;
using Messages = DbTest;

TEST_F(Messages, BytesOfFilesReachTheSinkPrintableAndLineEndsStay)
{
    const struct {
        std::string name, shown;
    } cases[] = {
        // A title set, the screen cleared, the 8-bit CSI, a carriage return and a lone continuation byte.
        {"a\x1b]0;owned\x07", "a\\x1b]0;owned\\x07"},
        {"b\x1b[2J", "b\\x1b[2J"},
        {"c\x9b"
         "2J",
         "c\\x9b2J"},
        {"d\re", "d\\x0de"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        messages.clear();
        // The tab and line ends of the format stay, while control bytes from the argument are
        // escaped: the carriage return in the fourth case comes out as \x0d.
        db::warn("Master cell %s not found\n\tin line %d\n", c.name.c_str(), 3);
        EXPECT_EQ(messages, "Master cell " + c.shown + " not found\n\tin line 3\n");
        messages.clear();
        db::report(db::Severity::Error, c.name + "\n");
        EXPECT_EQ(messages, c.shown + "\n");
    }
}

TEST_F(Messages, EachKindOfWarningOrErrorStopsAtTheLimitAndIsCountedAtTheEnd)
{
    db::m_MaxErrCount = 3;
    db::limitRepeats();
    // Ten rounds against a limit of three: a limited kind shows three lines and one notice, and
    // the other seven lines are dropped.
    for (int i = 0; i < 10; ++i) {
        db::error("Unsupported token %s at line %d\n", "x", i);
        // A message that its line is completed by: the completion goes with it.
        db::warnNoPrompt("Skip writing cell c%d as no valid view found in viewlist '", i);
        db::msgNoPrompt("%s'\n", "layout");
        db::info("Reading line %d\n", i);
        // A format that begins with a text is told apart by the words that begin it.
        db::error("%s at line %d\n", cppFormat("Unknown keyword *|X%d", i).c_str(), i);
        db::error("%s at line %d\n", "Too few fields", i);
        // Finished texts are told apart by their text.
        db::report(db::Severity::Warning, "the same\n");
        // The number makes a different text in each round, so these are ten kinds seen once, and
        // none meets the limit.
        db::report(db::Severity::Warning, cppFormat("different %d\n", i));
    }
    db::reportRepeats();
    const auto count = [&](const std::string& text) {
        size_t found = 0;
        for (size_t at = 0; (at = messages.find(text, at)) != std::string::npos; at += text.size())
            ++found;
        return found;
    };
    // The x keeps the notice and the total out of this count, because they print ... in place of
    // the argument.
    EXPECT_EQ(count("Unsupported token x at line "), 3U);
    EXPECT_EQ(count("as no valid view found in viewlist 'layout'\n"), 3U);
    EXPECT_EQ(count("Reading line "), 10U);
    EXPECT_EQ(std::ranges::count_if(
                  errors, [](const std::string& e) { return e.starts_with("Unknown keyword *|X"); }),
              3);
    EXPECT_EQ(std::ranges::count_if(errors,
                                    [](const std::string& e) {
                                        // The total begins with the same words as the real lines,
                                        // so only its ending tells it apart.
                                        return e.starts_with("Too few fields at line ") &&
                                               !e.ends_with("in all\n");
                                    }),
              3);
    // The total includes the suppressed messages: ten, not the three shown.
    EXPECT_EQ(std::ranges::count(errors, "Unknown keyword ... at line ...: 10 in all\n"), 1);
    EXPECT_EQ(std::ranges::count(errors, "Too few fields at line ...: 10 in all\n"), 1);
    EXPECT_EQ(std::ranges::count(warnings, "the same\n"), 3);
    EXPECT_EQ(count("different "), 10U);
    EXPECT_EQ(count("Further errors will be suppressed: Unsupported token ... at line ...\n"), 1U);
    EXPECT_EQ(count("Further warnings will be suppressed: the same\n"), 1U);
    // One notice belongs to the skipped cells and one to the repeated text.
    EXPECT_EQ(count("Further warnings will be suppressed"), 2U);
    EXPECT_EQ(std::ranges::count(errors, "Unsupported token ... at line ...: 10 in all\n"), 1);
    EXPECT_EQ(std::ranges::count(warnings,
                                 "Skip writing cell c... as no valid view found in viewlist ': 10 in all\n"),
              1);
    EXPECT_EQ(std::ranges::count(warnings, "the same: 10 in all\n"), 1);

    // The count starts afresh, and outside a limit nothing is suppressed.
    messages.clear();
    db::limitRepeats();
    db::error("Unsupported token %s at line %d\n", "y", 1);
    db::reportRepeats();
    for (int i = 0; i < 5; ++i)
        db::error("Unsupported token %s at line %d\n", "z", i);
    // The fifth z gets through a limit of three because reportRepeats has already ended the limit.
    EXPECT_EQ(std::ranges::count(errors, "Unsupported token z at line 4\n"), 1);
    // The z line follows the y line directly, so a kind that stayed within the limit gets no
    // total.
    EXPECT_THAT(messages,
                testing::StartsWith("Unsupported token y at line 1\nUnsupported token z at line 0\n"));
}

} // namespace
