/*
 * Feeds small display, technology and layer map texts to io_CdsIn and compares what reaches the
 * database, and what is logged, with exact expectations. The fixture writes the three texts to
 * files and runs a new reader on them, and helpers such as looks, pairs and viaBoxes turn the
 * stored records into short strings. The lists of errors, warnings and messages grow from read to
 * read, so a loop clears those it compares in full. Line numbers in the expected messages count
 * from the first line of each text, so adding or removing a row shifts them. Lengths are read at
 * 1000 units per micron: 0.12 is stored as 120.
 */
#include "libcpp/cpp_exception.h"
#include "tests/support/technology.h"
#include "translators/tech/io_CdsIn.h"

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

namespace {

struct CdsIn : TechTest {
    void read(const std::string& display, const std::string& technology, const std::string& layerMap = "")
    {
        // The strings that writeFile returns live until the end of the whole call, so their
        // c_str() pointers hold while the reader runs. A new reader starts with empty tables: the
        // same colours can be read by one call after another, while two equal rows within one read
        // throw.
        io_CdsIn().read("work", writeFile("display.drf", display).c_str(),
                        writeFile("a.tf", technology).c_str(), 1000, true,
                        writeFile("a.map", layerMap).c_str());
    }

    /// Reads a technology file that finds a few layers made already.
    void readOnLayers(const std::string& technology, const std::string& layerMap = "")
    {
        // A streamLayers row for a layer that the database lacks is ignored, as m9 shows below, so
        // these have to exist before the technology file is read.
        for (const char* name : {"m1", "m2", "v1", "nimp", "diff"})
            tech().createLayer(name, "drawing");
        tech().createLayer("m1", "pin");
        read("", technology, layerMap);
    }
};

TEST_F(CdsIn, PacketsGiveLayersTheirLooks)
{
    // The bracket after the semicolon would upset the nesting if comments counted. The printer row
    // repeats red, which would be a duplicate if rows of other devices entered the table.
    read(R"(drDefineColor(
 ( display red 255 0 0 ) ; a comment with (
 (display teal 256 128 129 t)
 ( printer red 1 2 3 )
)
drDefineStipple(
 ( display slant ( ( 1 0 0 )
                   ( 0 1 0 0 1 1 1 1 1 )
                   ( 0 0 )
                   ( 0 0 0 1 )
                   ( 1 1 1 1 ) ) )
 ( display slant ( ( 1 1 1 1 ) ) )
)
DRDEFINELINESTYLE(
 ( display dashed 2 (1 1 0) )
 ( display thick 3 (1))
)
drDefinePacket(
 ( display hatched slant dashed red teal )
 ( Display stray X thick red red )
 ( display crossed X thick teal red stipple )
 ( display filled slant solid red red solid)
 ( display hollow blank thick red red outlineStipple )
 ( display broken nothing odd puce red stipple )
 ( display weird slant thick red red zigzag )
))",
         R"(layerDefinitions(
 techLayers(
  ( a 1 A )
  ( a 2 A )
  ( y5 3 Y )
 )
 techDisplays(
  ( a drawing hatched t t t t t )
  (a pin crossed t nil t t nil)
  ( b drawing filled T t nil nil t )
  ( c drawing hollow t t t t t )
  ( d drawing broken t t t t t )
  ( e drawing weird t t t t t )
  ( f drawing absent nil nil t t t )
  ( Row drawing filled t t t t t )
  ( g-h drawing filled t t t t t )
 )
))");
    EXPECT_EQ(tech().numLayers(), 7);
    EXPECT_EQ(looks(layer("a")), "#ff0000 fill=2 pen=2 width=2 vsd");
    // Teal is given as 256 128 129, and 256 wraps to 0 in eight bits, hence 008081.
    EXPECT_EQ(looks(layer("a", "pin")), "#008081 fill=3 pen=1 width=3 v");
    // The letters v, s and d follow the first, second and fifth flags of the row. Layer b has T t
    // nil nil t and shows only sd, so a capital T does not count as true.
    EXPECT_EQ(looks(layer("b")), "#ff0000 fill=1 pen=1 width=1 sd");
    EXPECT_EQ(looks(layer("c")), "#ff0000 fill=0 pen=1 width=3 vsd");
    // Packet broken names a stipple, a line style and a colour that nothing defines. The layer is
    // made all the same, in white, and keeps the stipple's name.
    EXPECT_EQ(looks(layer("d")), "#ffffff fill=2 pen=0 width=1 vsd");
    // Four pixels a side are repeated over eight, and rows of the wrong length shift nothing.
    EXPECT_THAT(layer("a").fillPattern.bits, ElementsAre(0x11, 0x22, 0, 0x88, 0x11, 0x22, 0, 0x88));
    EXPECT_EQ(layer("d").stippleName, "nothing");
    EXPECT_THAT(errors,
                ElementsAre("Line 11: Stipple pattern Y bits (5) greater than  X bits (4)\n",
                            "Line 12: Did not find stipple nothing.\n",
                            "Line 12: Did not find colour puce.\n", "Line 13: Unknown fill style zigzag.\n",
                            "Line 14: Packet absent not found in " + tempPath("display.drf") + ".\n"));
    EXPECT_THAT(warnings, ElementsAre("Line 12: Ignoring duplicate stipple slant\n",
                                      "Layer a already exists, ignored\n",
                                      "Line 10: Setting linestyle solid to none.\n",
                                      "Line 12: Setting linestyle odd to none.\n"));
    EXPECT_THAT(messages, HasSubstr("Read 1 layer names\n"));
    EXPECT_THAT(messages, HasSubstr("Read 6 displays\nReading layer map file"));
}

TEST_F(CdsIn, ALineThatBeginsWithAHashIsAComment)
{
    const std::string colours = "drDefineColor(\n ( display red 255 0 0 )\n ( display blue 0 0 255 )\n)\n";
    // In the first and last headers the semicolon begins a comment inside the brackets, so the
    // closing one is lost and the opening one stays unmatched. After a hash the whole line is
    // dropped and nothing is wrong; without it there is one error, and the colours below are still
    // read.
    const struct {
        std::string header;
        bool isError;
    } cases[] = {
        {"# Copyright (c) the authors (see the licence; it applies)\n", false},
        {"   #\t(indented; too\n", false},
        {"; (a comment of the usual kind\n", false},
        {"Copyright (see the licence; it applies)\n", true},
    };
    for (const auto& c : cases) {
        errors.clear();
        messages.clear();
        read(c.header + colours, "");
        EXPECT_THAT(messages, HasSubstr("Read 2 colors\n")) << c.header;
        EXPECT_EQ(errors.size(), c.isError ? 1U : 0U) << c.header;
    }
}

TEST_F(CdsIn, SomeFaultsEndTheRead)
{
    std::string wideRow;
    for (int i = 0; i < 33; ++i)
        wideRow += " 1";
    // These faults throw instead of adding to the errors, so nothing after them is read.
    const struct {
        std::string display, technology, message;
    } cases[] = {
        {"drDefineColor(\n(display a 1 2 3)\n)\ndrDefineColor(\n(display a 1 2 3)\n)", "",
         "Duplicate hash table entry!"},
        {"", "controls(\ntechParams(\n(a 1)\n(a 2)\n)\n)", "Duplicate hash table entry!"},
        {"drDefineStipple(\n(display wide (\n(" + wideRow + ")))\n)", "",
         "Line 3: Stipple pattern wide unsupported"},
    };
    for (const auto& c : cases)
        EXPECT_THAT([&] { read(c.display, c.technology); },
                    ThrowsMessage<cppException>(HasSubstr(c.message)));

    // The second path is the temporary directory itself, which exists but has to give the same
    // message as an absent file, not pass for an empty one.
    for (const std::string& path : {tempPath("absent"), tempPath("")}) {
        EXPECT_THAT([&] { io_CdsIn().read("work", "/dev/null", path.c_str(), 1000, false, "unused"); },
                    ThrowsMessage<cppException>("Can't open file " + path + "\n"));
    }
}

TEST_F(CdsIn, StreamPairsAndFunctions)
{
    readOnLayers(
        R"(streamLayers(
 ( ("m1" "drawing") 31 0 t )
 (("m1" "pin") 40000 2 t)
 ( ("m2" "drawing") 32 0 nil )
 ( ("m2" "drawing") x 0 t )
 ( ("m9" "drawing") 65535 0 t )
 ( ("m2" "drawing") 65536 0 t )
 ( ("m2" "drawing") 32 -5 t )
)
layerRules(
 functions(
  ( m1 "metal" 1 )
  ( m2 "Metal" 2 )
  (v1 "cut")
  ( nimp "ndiff" 4 )
  ( diff diff 5 )
 )
))",
        "# name purpose\n\t\nm1 drawing 31 5\r\nm3 net 33 1 ; new\nm2 drawing 32\nm2 drawing 32 zero\n"
        "m2 drawing 70000 0\n; end");
    // Pairs add up: 31/0 comes from the technology file and 31/5 from the map, where the carriage
    // return after the 5 does no harm.
    EXPECT_EQ(pairs("m1"), "31/0 31/5");
    // Stream numbers run to 65535, so 40000 is kept although it is too large for a signed 16-bit
    // number.
    EXPECT_EQ(pairs("m1", "pin"), "40000/2");
    // The one well-formed row for m2 ends in nil, which keeps its pair from being stored.
    EXPECT_EQ(pairs("m2"), "");
    EXPECT_EQ(pairs("m3", "net"), "33/1");
    EXPECT_EQ(layer("m1").type, lyrType::Routing);
    // Function names are matched with their case, so "Metal" is not "metal" and gives Other.
    EXPECT_EQ(layer("m2").type, lyrType::Other);
    EXPECT_EQ(layer("v1").type, lyrType::Cut);
    EXPECT_EQ(layer("nimp").type, lyrType::Implant);
    EXPECT_EQ(layer("diff").type, lyrType::Diffusion);
    EXPECT_THAT(errors, ElementsAre("Line 5: Expecting a number for stream layer, x found\n",
                                    "Line 7: Stream number 65536 is out of range 0 to 65535\n",
                                    "Line 8: Stream number -5 is out of range 0 to 65535\n",
                                    "Line 5: Expecting 4 tokens for stream layer, 3 found\n",
                                    "Line 6: Expecting a number for stream layer, zero found\n",
                                    "Line 7: Stream number 70000 is out of range 0 to 65535\n"));
    // An unknown layer is treated in two ways: the technology row for m9 is ignored, whereas the
    // map row for m3 makes the layer and warns of it.
    EXPECT_THAT(
        warnings,
        ElementsAre("Line 6: Invalid layer m9 purpose drawing for stream layer 65535 datatype 0, ignored!\n",
                    "Line 4: Unknown layer m3 purpose net for stream layer 33 datatype 1\n"));
}

TEST_F(CdsIn, RulesAreReadWhereverTheirSectionsStand)
{
    // Brackets inside a string and a block comment must not count as nesting. Expressions are not
    // worked out, so twice, given as 0.1 * 2, ends up without a value.
    readOnLayers(R"tf(controls(
 techParams( ( gap 0.14 ) ( twice 0.1 * 2 ) )
 mfgGridResolution( (0.005) )
)
constraintGroups(
 ( "foundry" nil
  orderedSpacings(
   ( minOppExtension "m1" "v1" (0.05 techParam("gap")) 'ref "a ) b" )
   ( minOppExtension "m1" "v1" ((0.3 0.3) (0.2 0.4)) )
   (minExtensionDistance "m2" "v1" 0.03)
   ( minEnclosure "m2" "v1" -0.01 )
  )
  /* ) */
  spacingTables(
   ( minSpacing "m1" (("width" nil nil) 0.5) (0 0.5) )
  )
  spacings(
   (minWidth "m1" 0.12)
   ( minWidth "m1" techParam("twice") )
   ( minWidth "m1" techParam("gap") * 2 )
   ( minWidth "m1" 1e99 )
   ( minWidth ("m1" "pin") 0.2 )
   ( minSpacing "m1"
       techParam("gap") )
   ( minSpacing "m2" "m1" 0.2 )
   ( minSpacing "m2" "m1" ( 1 2 ) )
   ( minWidth "m2" )
   ( minWidth "m9" 1 )
  )
 )
)
spacingRules(
 ( minArea "m1" 0.0615 )
 ( minArea "m2" 10000 )
))tf");
    EXPECT_EQ(tech().mfgGrid(), 0.005);
    // Four rows set this width and only the first takes effect: the second has no value, the third
    // is an expression that would give 280, and 1e99 is out of range.
    EXPECT_EQ(layer("m1").width, 120);
    EXPECT_EQ(layer("m1", "pin").width, 200);
    // This is the 0.14 of gap, found on the line after its row begins. The 0.5 in spacingTables
    // would have given 500, but that section is skipped.
    EXPECT_EQ(layer("m1").spacing, 140);
    // Areas scale by the square of the units: 0.0615 * 1000 * 1000 = 61500. The 10000 of m2 needs
    // more than 32 bits.
    EXPECT_EQ(layer("m1").area, 61500);
    EXPECT_EQ(layer("m2").area, 10'000'000'000);
    EXPECT_EQ(tech().get2LayerSpacing(number("m1"), number("m2")), 200);
    // The pair 0.05 and 0.14 is stored as one figure, 140, and the later row with a list of pairs
    // leaves it alone. The order of the layers matters: asked the other way round there is no
    // rule, which nullopt tells apart from the 0 that a negative enclosure becomes.
    EXPECT_EQ(tech().getLayerEnc(number("m1"), number("v1")), 140);
    EXPECT_EQ(tech().getLayerEnc(number("v1"), number("m1")), std::nullopt);
    EXPECT_EQ(tech().getLayerEnc(number("m2"), number("v1")), 0);
    EXPECT_EQ(tech().getLayerExt(number("m2"), number("v1")), 30);
    EXPECT_THAT(
        errors,
        ElementsAre("spacingTables not yet supported, ignored!\n", "No value for techParam twice\n",
                    "The value 1e+99 of rule minWidth on layer m1 is out of range, and is not stored\n",
                    "Line 27: Expecting 5 tokens for spacing rules, 4 found\n"));
}

TEST_F(CdsIn, ViasHaveOneCutHoweverTheirRowsAreLaidOut)
{
    readOnLayers(R"tf(controls( techParams( (cut 0.1) ) )
viaDefs(
 standardViaDefs(
  ( tall m1 m2 ("v1" 0.1 0.0995 2.5)
    (2 2 (0.1 0.1))
    (0.005 1.005) (0.01 0) (0.02 0) (0 0) (7 7)
    nimp (0.1 0.1) diff (0 0) well )
  (flat (m1 pin) m2 (v1 techParam("cut") 0.1)(1 1 (0 0))(0 0)(0 0)(0 0)(0 0)(0 0))
  ( short m1 )
  ( unsized m1 m2 ("v1" techParam("none") 0.1) (1 1 (0 0)) )
  ( flat m1 m2 ("v1" 9 9) (1 1 (0 0)) )
  ( partial m1 m9 ("v1" 0.2 0.2) (1 1 (0 0)) )
 )
))tf");
    // Half of the 0.1 by 0.0995 cut is 50 by 49. m1 adds 0.005 and 1.005, which makes 55 by 1054,
    // and (0.02 0) then moves it 20 to the right, from -35 to 75. nimp and diff grow the cut by
    // their own pairs, while (7 7) and the trailing well leave no trace.
    EXPECT_THAT(viaBoxes(lib(), "tall"),
                ElementsAre("v1 -50 -49 50 49", "m1 -35 -1054 75 1054", "m2 -60 -49 60 49",
                            "nimp -150 -149 150 149", "diff -50 -49 50 49"));
    // The first definition of a name wins, so the later 9 by 9 cut is not seen here.
    EXPECT_THAT(viaBoxes(lib(), "flat"),
                ElementsAre("v1 -50 -50 50 50", "m1 -50 -50 50 50", "m2 -50 -50 50 50"));
    // The cut is layer 0, which makes 1 the first metal; its purpose comes from (m1 pin).
    EXPECT_EQ(lib().getViaByName("flat")->layers()[1].layer, number("m1", "pin"));
    EXPECT_TRUE(lib().getViaByName("flat")->getViaDefault());
    EXPECT_THAT(viaBoxes(lib(), "unsized"), IsEmpty());
    EXPECT_EQ(viaBoxes(lib(), "partial").size(), 2U);
    EXPECT_EQ(warnings[0], "Via tall definition with 2 rows and 2 cols, will use 1\n");
    EXPECT_THAT(errors, ElementsAre("Line 9: Expecting 6 tokens for std via defs, 4 found\n",
                                    "No value for techParam none\n"));
    // Six rows less the short one: the unsized via and the repeated flat are counted too.
    EXPECT_THAT(messages, HasSubstr("Read 5 std via defs\n"));
}

TEST_F(CdsIn, PathTemplatesInEitherLayout)
{
    const std::string technology = R"tf(devices(
lxMPPTemplates(
 (guard
  diff 0.6 t flush 0.1 0.2 center 0
  nil
  nimp 0.2 t 0.05 0.1
  v1 0.2 0.3 t 0 center 0.4 0 0
 )
 ("ring"
  (("diff" "drawing") 0.6 t extend 0.1 0.2 center 0)
  ((("m1" "pin") 0.4 t 0 center 1.005 -0.1 ("net" 1))
   ("m2" 0.5 nil 0 center 0 0))
  nil
  (
   (("v1" "drawing") 0.2 0.2 t 0 center 0.25 0.1 0.1 minimum)
  )
 )
 (unknown
  diff techParam("w") t flush 0 0 center 0
 )
)
))tf";
    // The text is read twice over, yet the parts below appear once and no warning is given.
    readOnLayers(technology + '\n' + technology);
    // nimp is 600 - 200 = 400 wide, and its ends are its own 50 and 100 plus half that width: 250
    // and 300. The cuts of v1 are 300 long, and half of that is taken off each end: 0 - 150.
    EXPECT_THAT(templateParts(lib(), "guard"),
                ElementsAre("diff:drawing 600 0 0 100 200", "nimp:drawing 400 0 0 250 300",
                            "v1:drawing 200 300 400 -150 -150"));
    // The name keeps its quotes. With extend the ends of diff are half its width, 300. m1 is 600 -
    // 400 = 200 wide, with ends of 1005 + 100 and -100 + 100.
    EXPECT_THAT(templateParts(lib(), "\"ring\""),
                ElementsAre("diff:drawing 600 0 0 300 300", "m1:pin 200 0 0 1105 0",
                            "m2:drawing 100 0 0 50 50", "v1:drawing 200 200 250 0 0"));
    EXPECT_EQ(lib().getMPPRule("unknown"), nullptr);
    EXPECT_THAT(errors, testing::Each("MPP techParams not supported yet!\n"));
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(CdsIn, APathTemplateThatRefersToAParameterEndsItsSection)
{
    const struct {
        std::string master;
        std::string part;
        Strings parts;
    } cases[] = {
        {"diff techParam(\"w\") t flush 0 0 center 0", "nimp 0.2 t 0 0", {}},
        {"diff (techParam \"w\") t flush 0 0 center 0", "nimp 0.2 t 0 0", {}},
        {"(diff (TECHPARAM \"w\") t flush 0 0 center 0)", "nimp 0.2 t 0 0", {}},
        {"diff 0.6 t flush (minus (techParam \"e\") 0.1) 0 center 0", "nimp 0.2 t 0 0", {}},
        {"diff 0.6 t flush 0 0 center 0",
         "m1 0.4 t 0 center 0 0\n  nimp (techParam \"e\") t 0 0",
         {"diff:drawing 600 0 0 0 0", "m1:drawing 200 0 0 100 100"}},
    };
    for (const auto& c : cases) {
        // The cases share their template names, so each needs a library without those of the one
        // before.
        db::closeLibs();
        messages.clear();
        errors.clear();
        readOnLayers("lxMPPTemplates(\n (before\n  diff 0.6 t flush 0 0 center 0\n )\n (refused\n  " +
                     c.master + "\n  " + c.part + "\n )\n (after\n  diff 0.6 t flush 0 0 center 0\n )\n)\n");
        // The parameter ends the whole section, not just its template: before is stored and after
        // is not. In the last case diff and m1 were added before the parameter was met, and they
        // stay.
        EXPECT_THAT(templateParts(lib(), "before"), ElementsAre("diff:drawing 600 0 0 0 0")) << c.master;
        EXPECT_EQ(templateParts(lib(), "refused"), c.parts) << c.master;
        EXPECT_EQ(lib().getMPPRule("after"), nullptr) << c.master;
        EXPECT_THAT(errors, ElementsAre("MPP techParams not supported yet!\n")) << c.master;
        EXPECT_THAT(messages, testing::Not(HasSubstr("multipart paths"))) << c.master;
    }
}

TEST_F(CdsIn, AMissingParenthesisIsReportedAndCostsOnlyItsRow)
{
    readOnLayers(
        "spacings(\n ( minWidth \"m1\" 0.1\n ( minWidth \"m2\" 0.2 )\n)\nfunctions(\n ( v1 \"cut\" )\n)\n");
    EXPECT_EQ(layer("m1").width, 0);
    EXPECT_EQ(layer("m2").width, 200);
    EXPECT_EQ(layer("v1").type, lyrType::Cut);
    EXPECT_THAT(errors, ElementsAre(HasSubstr("Line 2: ")));
}

TEST_F(CdsIn, AClosingParenthesisTooManyIsReportedWhereItStands)
{
    const std::string display = "drDefineColor(\n ( display red 255 0 0 )\n)\ndrDefinePacket(\n ( display p "
                                "blank solid red red )\n)\n";
    const struct {
        std::string rows;
        std::string error;
    } cases[] = {
        {"  ( m1 drawing p t t t t t ) )\n  ( m2 drawing p t t t t t )\n",
         "Line 3: Unexpected ')' within a section, passed over\n"},
        // Where nothing follows within the section, the one too many is the last.
        {"  ( m1 drawing p t t t t t )\n  ( m2 drawing p t t t t t ) ) ; the last\n",
         "Line 6: Unexpected ')' outside any section\n"},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        errors.clear();
        tech().createLayer("m1", "drawing");
        tech().createLayer("m2", "drawing");
        read(display, "layerDefinitions(\n techDisplays(\n" + c.rows + " )\n)\n");
        EXPECT_THAT(errors, ElementsAre(c.error)) << c.rows;
        EXPECT_EQ(layer("m2").color, (cdb::Color{255, 0, 0})) << c.rows;
    }
}

TEST_F(CdsIn, EveryTruncationIsReportedAndLeavesNoHalfVia)
{
    const std::string whole =
        "viaDefs(\nstandardViaDefs(\n(v m1 m2 (\"v1\" 0.1 0.1)\n(1 1 (0 0))\n(0.01 0.01) (0.02 0.02))\n)\n)";
    // Starts just past the first bracket, where a section is open, and stops one character short
    // of the whole, so every piece lacks at least the last bracket.
    for (size_t length = whole.find('(') + 1; length < whole.size(); ++length) {
        errors.clear();
        readOnLayers(whole.substr(0, length));
        EXPECT_THAT(errors, testing::Not(IsEmpty())) << length;
        if (lib().getViaByName("v")) {
            // m2 is the last layer of the via, with a box of 100 / 2 + 20 = 70 to each side, so
            // finding it shows that the via was stored complete.
            ASSERT_EQ(viaBoxes(lib(), "v").back(), "m2 -70 -70 70 70") << length;
        }
    }
    errors.clear();
    read("", whole + ")");
    EXPECT_THAT(errors, ElementsAre("Line 7: Unexpected ')' outside any section\n"));
}

TEST_F(CdsIn, ALayerThatFindsNoNumberEndsItsRow)
{
    // Uses up the numbers below FirstSystem, so that the layer called new finds none.
    for (int i = tech().numLayers(); i < cdb::Layer::FirstSystem; ++i)
        tech().createLayer(cppFormat("x%d", i), "drawing");
    // A copy, not a reference, so that it still holds the looks from before the read.
    const cdb::Layer last = tech().layerTable(cdb::Layer::FirstSystem - 1);
    read("drDefineColor(\n( display red 255 0 0 )\n)\ndrDefinePacket(\n( display p solid solid red red )\n)",
         "layerDefinitions(\n techDisplays(\n  ( new drawing p t t t t t )\n )\n)", "new drawing 5 0\n");
    EXPECT_EQ(tech().numLayers(), cdb::Layer::FirstSystem);
    EXPECT_EQ(looks(tech().layerTable(cdb::Layer::FirstSystem - 1)), looks(last));
    EXPECT_EQ(tech().getLayerNum(cdb::GdsPair{5, 0}, false), -1);
    EXPECT_THAT(errors, ElementsAre("Line 3: No room for layer new purpose drawing\n"));
    EXPECT_THAT(warnings,
                ElementsAre(HasSubstr("Line 1: Unknown layer new"), HasSubstr("Line 1: Invalid layer new")));
}

TEST_F(CdsIn, ATechnologyFileWithoutASectionOfOneIsWarnedOf)
{
    const std::string technology = tempPath("a.tf");
    // A file with nothing in it but comments earns no warning, and a single known section is
    // enough to avoid one. Colours belong to the display file and do not count here.
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {"; only a comment\n", false},
        {"controls( mfgGridResolution( ( 0.005 ) ) )\n", false},
        {"drDefineColor(\n ( display red 255 0 0 )\n)\n", true},
        {"hello( world )\n", true},
    };
    for (const auto& [text, isWarned] : cases) {
        warnings.clear();
        read("", text);
        EXPECT_EQ(warnings, isWarned
                                ? Strings{"Technology file " + technology +
                                          " holds no section of a technology; nothing was read from it\n"}
                                : Strings{})
            << text;
    }
}

TEST_F(CdsIn, SurvivesNoiseAndDeepNesting)
{
    const std::string noise = test::noise(200'000);
    for (const char* section :
         {"viaDefs( standardViaDefs(", "lxMPPTemplates( (a ", "spacings(", "streamLayers("}) {
        read("", section + noise, noise);
        // The two extra closing brackets match the two that viaDefs and lxMPPTemplates open; the
        // other sections open one, so one is left over. Nesting this deep could exhaust the stack
        // of a reader that called itself for each level.
        read("", section + std::string(200'000, '(') + std::string(200'002, ')'));
    }
    EXPECT_THAT(errors, testing::Not(IsEmpty()));
}

} // namespace
