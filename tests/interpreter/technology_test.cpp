/*
 * Evaluates technology source and checks what the library holds afterwards. The fixture writes the
 * text to a file and runs the eval step on it; the tests then read layers, rules, vias and path
 * templates back and compare the error output. Lengths in the source are in user units and are
 * stored at 1000 to the unit, so 0.1 reads back as 100. Several tables are written with short,
 * repeated or unusable rows, because much of what is checked is which earlier value survives.
 */
#include "tests/support/technology.h"

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

struct TechnologyBuiltins : TechTest {
    Outcome eval(const std::string& text) { return runSteps({"eval", writeFile("a.tf", text)}); }
};

TEST_F(TechnologyBuiltins, PacketsGiveLayersTheirLooks)
{
    // Display and printer rows share a table, yet the printer's red leaves the display's alone. A
    // short row keeps the rest from the row before: rust gives just 128 and takes 1 and 1 from the
    // printer row, hence #800101. The names dashDot and dashdot differ in case and are two styles,
    // of width 2 and 3.
    const Outcome outcome = eval(R"(
        drDefineColor( (display red 300 0 0) (printer red 1 1 1) (display rust 128) )
        drDefineStipple( (display slant ((1 0 0) (0 1 0 0 0 0 0 0 1 1) () (0 0 0 1))) (display none ()) )
        drDefineLineStyle( (display dashDot 2 (1 0)) (display dashdot 3 (1 0)) )
        drDefinePacket( (display hatched slant dashDot red red) (display filled SOLID dashdot rust red)
                        (display pale slant dashDot puce red) )
        on = t
        layerDefinitions( techLayers( (m1 1) ) techDisplays(
            (m1 drawing hatched on nil t t t) (m1 pin filled nil t t t nil) (m2 drawing)
            (m3 drawing absent t nil t t nil) (m4 drawing pale) ) ))");
    EXPECT_EQ(looks(layer("m1")), "#2c0000 fill=2 pen=4 width=2 vd");
    EXPECT_EQ(looks(layer("m1", "pin")), "#800101 fill=1 pen=4 width=3 s");
    EXPECT_EQ(looks(layer("m2")), looks(layer("m1", "pin"))) << "a short row takes over from the one before";
    // A packet that is not found is reported, and the layer falls back to plain white while still
    // taking the flags of its row.
    EXPECT_EQ(looks(layer("m3")), "#ffffff fill=0 pen=1 width=1 vd");
    // The first column of a stipple row is the lowest bit: (0 0 0 1) gives 8. Columns past the
    // eighth are dropped, so the ten-column row gives 2, and rows that are not given are 0.
    EXPECT_THAT(layer("m1").fillPattern.bits, ElementsAre(1, 2, 0, 8, 0, 0, 0, 0));
    // A stipple without rows is not stored.
    EXPECT_EQ(tech().getStipple("none"), nullptr);
    EXPECT_EQ(outcome.err, "error: Packet absent not found!\nerror: Colour puce not found!\n");
}

TEST_F(TechnologyBuiltins, OnlyTheFoundryGroupGivesRules)
{
    // Values that are not plain numbers, such as (0 0.3) or ((1 2) (3 4)), leave the earlier rule
    // in place. The two-layer minSpacing inside spacings does not touch m1's own spacing, and the
    // 5 from the "wide" group would show as a width of 5000 if it were stored.
    const Outcome outcome = eval(R"(
        controls( mfgGridResolution( (0.01) (0.005) ) )
        layerRules( functions( (m1 "metal" 1) (n "nplus") (m1 "li") ) routingDirections( (m1 "vertical") (n "none") ) )
        constraintGroups(
          ( "foundry" nil
            spacings( (minWidth "m1" 0.1) (minWidth "m1" (0 0.3)) (minSpacing "m1" 0.2) (minSpacing "m1" "m2" 0.9)
                      (minSpace "m2" 0.3) (minArea "m1" 0.1) )
            orderedSpacings( (minOppExtension "m1" "v1" (0.01 0.02)) (minOppExtension "m1" "v1" ((1 2) (3 4)))
                             (minOverlapDistance "m2" "v1" 0.03) (minExtensionDistance "m1" "m2" 0.04)
                             (minSpacing "m1" "m2" 0.05) ) )
          ( "wide" spacings( (minWidth "m1" 5) ) ) ))");
    EXPECT_EQ(outcome.err, "Found group constraint foundry\nFound group constraint wide\n");
    // When the grid is given twice, the later value counts.
    EXPECT_EQ(tech().mfgGrid(), 0.005);
    const cdb::Layer& m1 = layer("m1");
    // Lengths are scaled once and areas twice: a minArea of 0.1 becomes 0.1 * 1000 * 1000 =
    // 100000.
    EXPECT_EQ(std::tuple(m1.type, m1.direction, m1.width, m1.spacing, m1.area),
              std::tuple(lyrType::Routing, db_RouteDir::Vertical, 100, 200, 100000));
    EXPECT_EQ(std::tuple(layer("n").type, layer("n").direction),
              std::tuple(lyrType::Implant, db_RouteDir::None));
    EXPECT_EQ(layer("m2").spacing, 300);
    // The pair (0.01 0.02) reads back as 20, and the minOverlapDistance row is stored as an
    // enclosure too.
    EXPECT_EQ(tech().getLayerEnc(number("m1"), number("v1")), 20);
    EXPECT_EQ(tech().getLayerEnc(number("m2"), number("v1")), 30);
    EXPECT_EQ(tech().getLayerExt(number("m1"), number("m2")), 40);
    EXPECT_EQ(tech().get2LayerSpacing(number("m1"), number("m2")), 50);
}

TEST_F(TechnologyBuiltins, ARuleValueThatDoesNotFitIsAnErrorAndLeavesTheRuleAlone)
{
    // The check has to come after scaling: 3e6 looks harmless but becomes 3e9, beyond the
    // 2147483647 an int can hold, and the area 1e16 becomes 1e22, beyond 64 bits.
    const Outcome outcome = eval(R"(
        layerRules( spacings( (minWidth "M1" 0.1) (minWidth "M1" 1e300) (minSpace "M1" 3e6) (minArea "M1" 1e16) ) )
        orderedSpacings( (minSpacing "M1" "M2" -3e6) ))");
    // The run ends with status 1, but evaluation goes on after a bad value, so the four errors are
    // reported together.
    EXPECT_THAT(outcome, ExitsWith(1));
    EXPECT_EQ(outcome.err,
              "error: The value 1e+300 of rule minWidth on layer M1 is out of range, and is not stored\n"
              "error: The value 3e+06 of rule minSpace on layer M1 is out of range, and is not stored\n"
              "error: The value 1e+16 of rule minArea on layer M1 is out of range, and is not stored\n"
              "error: The value -3e+06 of rule minSpacing on layers M1 and M2 is out of range, and "
              "is not stored\n");
    // The width keeps the 100 stored before the bad value; the spacing and area never had a good
    // one and stay 0.
    EXPECT_EQ(std::tuple(layer("M1").width, layer("M1").spacing, layer("M1").area), std::tuple(100, 0, 0));
    EXPECT_EQ(tech().get2LayerSpacing(number("M1"), number("M2")), std::nullopt);
}

TEST_F(TechnologyBuiltins, ViasHaveArraysOfCuts)
{
    ASSERT_THAT(eval(R"(viaDefs( standardViaDefs(
        ( row m1 (m2 drawing) ("v1" 0.1 0.1 5) (1 "2" (0.2 0)) (0.01 0.02) (0 0) (0 0) (1.005 0) (1 1) n (0.1 0.1) )
        ( column m1 m2 ("v1" 0.1 0.2) (2 1 (0 0.1)) (0 0) )
        ( row m1 m2 ("v1" 9 9) )
        ( unsized m1 m2 ("v1" techParam("w") 0.1) )
        ( vast m1 m2 ("v1" 0.1 0.1) (1e9 1e9) ) ) ))"),
                Succeeds());
    // The origin (1 1) centres the first cut on 1000, 1000. Cuts are 100 wide and 200 apart, so
    // the second starts at 950 + 300 = 1250. The first metal adds 10 and 20 around the cuts and
    // the implant 100, while the offset moves the second metal by 1005. The later row definition
    // with cuts of 9 does not replace the first.
    EXPECT_THAT(viaBoxes(lib(), "row"),
                ElementsAre("v1 950 950 1050 1050", "v1 1250 950 1350 1050", "m1 940 930 1360 1070",
                            "m2 1955 950 2355 1050", "n 850 850 1450 1150"));
    // The offsets and the origin carry over, but the implant does not.
    EXPECT_THAT(viaBoxes(lib(), "column"), ElementsAre("v1 950 900 1050 1100", "v1 950 1200 1050 1400",
                                                       "m1 950 900 1050 1400", "m2 1955 900 2055 1400"));
    // A cut size that is not a number leaves the via without boxes, and so does an array far too
    // large to draw.
    EXPECT_THAT(viaBoxes(lib(), "unsized"), IsEmpty());
    EXPECT_THAT(viaBoxes(lib(), "vast"), IsEmpty());
}

// Covers what a part inherits when its row is short. A part without a purpose takes that of the
// part before, so n is on pin, and a nil space keeps the 30 from v1. The width of n is the path's
// 100 plus 20. The length 1.005 must be rounded: multiplied by 1000 it falls just below 1005 as a
// double.
TEST_F(TechnologyBuiltins, PathTemplatesEvaluateTheirNumbers)
{
    const std::string text = R"(techParams( (lambda 0.05) ) multipartPathTemplates(
        ( ring (("diff" "drawing") (lambda * 2) t extend 0.01 0.02 center 0)
          ( (("m1" "pin") 0.06 t 0 center 0.007 0) )
          ( ("n" 0.02 t 0 0 0) )
          ( (("v1" "drawing") 0.04 1.005 t 0 center 0.03 0 0) ("v2" 0.05 0.05 t 0 center nil) ) )
        ( bare ("m1" 0.2 t flush "kept" 0.03) nil nil nil )
        ( none ) ))";
    // The text is evaluated twice, so defining a template again must not add its parts a second
    // time.
    ASSERT_THAT(eval(text + text), Succeeds());
    EXPECT_THAT(templateParts(lib(), "ring"),
                ElementsAre("diff:drawing 100 0 0 50 50", "m1:pin 60 0 0 30 30", "n:pin 120 0 0 10 20",
                            "v1:drawing 40 1005 30 10 20", "v2:drawing 50 50 30 10 20"));
    EXPECT_EQ(lib().getMPPRule("ring")->layers[1].beginOffset, 7);
    // The string "kept" is not a number, so the begin extension stays at the 10 left by the ring
    // template, while the end takes the new 30.
    EXPECT_THAT(templateParts(lib(), "bare"), ElementsAre("m1:drawing 200 0 0 10 30"));
    EXPECT_EQ(lib().getMPPRule("none"), nullptr);

    const Outcome outcome = eval("multipartPathTemplates( (bad (\"m1\" (1 / 0))) )");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, HasSubstr("Division by zero"));
}

} // namespace
