/*
 * Runs io_LakerIn on small display, technology and layer map texts, directly or through the
 * read-laker step, and compares the stored layers, stream pairs, connections and units with exact
 * expectations. Its sections use braces, and a hash begins a comment. Expected line numbers count
 * from the first line of each text, so the shared display text cannot gain or lose a line without
 * changing them.
 */
#include "tests/support/technology.h"
#include "translators/tech/io_LakerIn.h"

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

struct LakerIn : TechTest {
    void read(const std::string& display, const std::string& technology, const std::string& layerMap = "")
    {
        io_LakerIn().read("work", writeFile("display.dsp", display).c_str(),
                          writeFile("a.tf", technology).c_str(), 1000, true,
                          writeFile("a.map", layerMap).c_str());
    }
};

// Holds deliberate faults along with good rows. Braces after a hash must not count, the fifth word
// of blue is accepted, and the word after green's closing brace costs that row an error. The
// second hatched is dropped, so layers that use the group stay red.
const char* const display = R"(# colours {
tfDisplayColor {
    { red 255 0 0 }
    { blue 0 0 255 blink } # }
    { green 0 255 0 } more
}
tfDisplayStipple {
    { slant {
        { 1 0 0 0 0 0 0 0 }
        { 0 1 0 0 0 0 0 0 }
    } }
    { tiny { 1 0 0 1
        0 1 1 0
        0 0 0 0
        0 0 0 0
        1 1 1 1 }
    }
}
tfDisplayLineStyle {
    { dots 2 { 1 0 0 } }
}
tfdisplaygroup {
    { hatched red slant blue dots }
    { hollow blue blank blue thin }
    { hatched blue X blue dots }
}
)";

TEST_F(LakerIn, LayersTakeTheirLooksFromAGroupOrFromTheirRow)
{
    read(display, R"(tfLayoutLayerTable {
    def { m1 drawing 1 hatched yes no yes }
    def { m1 pin 1 hollow YES yes yes }
    def { m2 drawing 2 blue tiny red dots yes yes no }
    def { m3 drawing 3 absent no no no }
    def { m4 drawing 4 hatched yes yes yes yes }
    DEF { m5 drawing 5 hatched yes yes yes }
})");
    EXPECT_EQ(tech().numLayers(), 4);
    EXPECT_EQ(looks(layer("m1")), "#ff0000 fill=2 pen=3 width=2 vd");
    // The flags are YES yes yes, and only a lower-case yes counts, so v is missing. The line style
    // thin is not defined, which leaves a width of 1.
    EXPECT_EQ(looks(layer("m1", "pin")), "#0000ff fill=0 pen=1 width=1 sd");
    EXPECT_EQ(looks(layer("m2")), "#0000ff fill=0 pen=1 width=2 vsd");
    EXPECT_THAT(layer("m1").fillPattern.bits, ElementsAre(1, 2, 0, 0, 0, 0, 0, 0));
    // The first number of a row is the lowest bit: 1 0 0 1 is 0x9, repeated over eight pixels as
    // 0x99. The four rows are repeated as well, and the fifth is dropped with a warning.
    EXPECT_THAT(layer("m2").fillPattern.bits, ElementsAre(0x99, 0x66, 0, 0, 0x99, 0x66, 0, 0));
    EXPECT_THAT(errors, ElementsAre("Line 5: Expecting 4 tokens for tfDisplayColor, 5 found\n",
                                    "Line 3: Did not find linestyle thin.\n",
                                    "Line 6: Expecting 9 tokens for display name, 9 found\n",
                                    "Line 7: Expecting layer table definition\n"));
    EXPECT_THAT(warnings,
                ElementsAre("Line 16: Stipple pattern Y bits (5) is greater than X bits (4)\n",
                            "Line 25: Ignoring duplicate packet hatched\n",
                            "Line 5: Group absent not found in " + tempPath("display.dsp") + ".\n"));
    EXPECT_THAT(messages, HasSubstr("Read 3 layers\n"));
}

TEST_F(LakerIn, StreamPairsMakeLayersAndConnectionsNeedThem)
{
    // The row under spacingRules has the shape of a connection but stands in another section, so
    // it must not turn up among the connections.
    const Outcome outcome =
        runSteps({"read-laker", "--tech", writeFile("a.tf", R"(tfStreamIoTable {
    def { m1 drawing 31 0 }
    def { v1 drawing 51 0 yes }
    def { m2 drawing 32 0 }
    def { m3 drawing x 0 }
    def { m5 drawing 5 -5 }
}
spacingRules {
    def { m1 v1 m1 }
}
tfLayoutConnection {
    def { m1 v1 m2 }
    def { m2 v2 m1 }
})"),
                  "--layer-map",
                  writeFile("a.map", "m1 drawing 31 7 # fill\nm1 pin 31\nm4 drawing 65537 0\n# end\n")});
    EXPECT_EQ(outcome.status, 1);
    // Here the stream table itself makes the layers m1, v1 and m2. A row with a bad number makes
    // none, so m3, m4 and m5 are absent.
    EXPECT_EQ(tech().numLayers(), 3);
    EXPECT_EQ(pairs("m1"), "31/0 31/7");
    EXPECT_EQ(pairs("v1"), "51/0");
    // The row reads m1 v1 m2, with the cut in the middle, while the record puts the cut last.
    EXPECT_THAT(tech().connLayers(),
                ElementsAre(cdb::connectLayer{number("m1"), number("m2"), number("v1")}));
    for (const char* message :
         {"Line 5: Expecting a number", "Line 6: Stream number -5 is out of range 0 to 65535",
          "Line 13: Invalid layer v2 purpose drawing, ignored!",
          "Line 2: Expecting 4 tokens for stream layer, 3 found",
          "Line 3: Stream number 65537 is out of range 0 to 65535", "Read 1 layer mappings"})
        EXPECT_THAT(outcome.err, HasSubstr(message));
}

TEST_F(LakerIn, TheScaleSetsTheUnitsWhenItIsUsable)
{
    // The units are the inverse of the scale, as a whole number: 1 / 0.003 gives 333. With 1e-30
    // the inverse is far beyond an int, and with 2 it is only a half, so both are refused.
    const std::pair<std::string, int> cases[] = {{"0.0005", 2000}, {"0.003", 333}, {"0.00001", 100000},
                                                 {"0", 0},         {"-1", 0},      {"x", 0},
                                                 {"1e-30", 0},     {"", 0},        {"2", 0}};
    for (const auto& [scale, units] : cases) {
        errors.clear();
        read("", "tfLayoutSystemUnit {\n userUnit micron\n dbScale " + scale + "\n}\n");
        if (units != 0) {
            EXPECT_EQ(lib().dbuPerUU(), units) << scale;
            EXPECT_THAT(errors, IsEmpty()) << scale;
        } else {
            // A refused scale leaves the 1000 that the fixture passes in, even right after a case
            // that had set 100000.
            EXPECT_EQ(lib().dbuPerUU(), 1000) << scale;
            EXPECT_THAT(errors, ElementsAre("Line 3: Invalid dbScale " + scale + "\n")) << scale;
        }
    }
}

TEST_F(LakerIn, ALayerThatFindsNoNumberEndsItsRow)
{
    for (int i = tech().numLayers(); i < cdb::Layer::FirstSystem; ++i)
        tech().createLayer(cppFormat("x%d", i), "drawing");
    const cdb::Layer last = tech().layerTable(cdb::Layer::FirstSystem - 1);
    read(display,
         "tfLayoutLayerTable {\n def { new drawing 1 hatched yes yes yes }\n}\n"
         "tfStreamIoTable {\n def { new drawing 5 0 }\n}\n",
         "new drawing 6 0\n");
    EXPECT_EQ(tech().numLayers(), cdb::Layer::FirstSystem);
    EXPECT_EQ(looks(tech().layerTable(cdb::Layer::FirstSystem - 1)), looks(last));
    // Stream 5 comes from the stream table and 6 from the map; neither may be tied to some other
    // layer when new has no number.
    for (const int16_t stream : {5, 6})
        EXPECT_EQ(tech().getLayerNum(cdb::GdsPair{stream, 0}, false), -1) << stream;
    // Contains, because the shared display text adds an error of its own.
    EXPECT_THAT(errors, testing::Contains("Line 2: No room for layer new purpose drawing\n"));
}

TEST_F(LakerIn, SurvivesNoiseAndDeepNesting)
{
    const std::string noise = test::noise(200'000);
    for (const char* section :
         {"tfDisplayStipple {\n { s {", "tfLayoutLayerTable {\n", "tfStreamIoTable {"}) {
        read(section + noise, section + noise, noise);
        // The stipple text opens three braces and the others one, so the closing ones are one too
        // few or one too many, never an exact match.
        read("", section + std::string(200'000, '{') + std::string(200'002, '}'));
    }
    EXPECT_THAT(errors, testing::Not(testing::IsEmpty()));
}

TEST_F(LakerIn, AFileThatEndsInsideASectionIsReported)
{
    read("", "tfStreamIoTable {\n def { m1 drawing 31 0 }\n def { m2 drawing 32 1");
    // The complete row before the break is kept; the unfinished one brings the only error.
    EXPECT_EQ(pairs("m1"), "31/0");
    EXPECT_THAT(errors, ElementsAre(HasSubstr("the file ends inside a section")));
}

} // namespace
