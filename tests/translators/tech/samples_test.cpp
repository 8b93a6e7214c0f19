// Real process kits. What is expected is picked out of their files with regular expressions, and the figures
// are those that count_kit.py, which shares nothing with the readers, counts in the same files.

#include "tests/support/technology.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

using namespace test;
using testing::HasSubstr;

namespace {

/// The groups of each match of `pattern` at the start of a line. A blank in it stands for any white space.
std::vector<Strings> matches(const std::string& text, QString pattern)
{
    // With the multiline option the caret matches at each line start, and as \s also matches line
    // ends, a row may run over several lines. A blank becomes \s*, which may match nothing, so the
    // patterns put \b or \s+ between neighbouring items; otherwise one word could be split between
    // two groups.
    const QRegularExpression expression("^\\s*" + pattern.replace(" ", "\\s*"),
                                        QRegularExpression::MultilineOption);
    std::vector<Strings> found;
    for (const auto& match : expression.globalMatch(QString::fromStdString(text))) {
        found.emplace_back();
        // The first captured text is the whole match, so it is left out and index 0 is the first
        // group.
        for (const QString& group : match.capturedTexts().mid(1))
            found.back().push_back(group.toStdString());
    }
    return found;
}

// Paths are relative to the techfile samples. A null layerMap means that the kit has none.
struct Kit {
    const char* display;
    const char* technology;
    const char* layerMap;
};

const Kit gt3{"gt3/gt3_layer_colors.drf", "gt3/gt3_techfile.tf", "gt3/gt3_techfile.layermap"};
const Kit aureo{"aureo/display.drf", "aureo/aureo.tf", "aureo/aureo.map"};
const Kit freePdk3{"freepdk3/display.drf", "freepdk3/NCSU_TechLib_FreePDK3_CC.tf",
                   "freepdk3/NCSU_TechLib_FreePDK3.layermap"};
const Kit freePdk45{"freepdk45/display.drf", "freepdk45/FreePDK45.tf", nullptr};

std::string path(const char* name)
{
    // The null test comes first because a null pointer must not be added to a string. /dev/null
    // then stands in as an empty file.
    return name ? sample(std::string("techfile/") + name) : "/dev/null";
}

struct TechSamples : TechTest {
    static Outcome readTech(const Kit& kit, const char* units)
    {
        // The library is made before read-tech runs, so that the lengths are stored in the units
        // asked for.
        return runSteps({"--keep-going", "library", "work", "--dbu", units, "read-tech", "--display",
                         path(kit.display), "--tech", path(kit.technology), "--layer-map",
                         path(kit.layerMap)});
    }

    static Outcome eval(const Kit& kit)
    {
        return runSteps({"--keep-going", "eval", path(kit.display), "eval", path(kit.technology)});
    }

    static int64_t dbu(const std::string& length)
    {
        // Rounds because the product can fall just short of a whole number: 1.005 * 1000 is
        // slightly less than 1005 in floating point and would be cut to 1004.
        return std::llround(std::stod(length) * lib().dbuPerUU());
    }

    // Each of these checks one kind of row, and returns how many it checked.

    static int checkColours(const Kit& kit)
    {
        const std::string display = readFile(path(kit.display));
        std::map<std::string, cdb::Color> colours;
        for (const Strings& row : matches(display, R"(\( display\b (\w+)\b (\d+)\b (\d+)\b (\d+))"))
            colours.emplace(row[0],
                            cdb::Color{uint8_t(stoi(row[1])), uint8_t(stoi(row[2])), uint8_t(stoi(row[3]))});
        std::map<std::string, std::string> fills;
        // The groups are the packet's name and the fourth word of its row, the fill colour. The
        // stipple and line style between them and the outline after them are matched but not kept.
        for (const Strings& row : matches(display, R"(\( display\b (\w+)\b \w+\b \w+\b (\w+)\b \w+)"))
            fills.emplace(row[0], row[1]);

        int count = 0;
        for (const Strings& row :
             matches(readFile(path(kit.technology)), R"(\( (\w+)\b (\w+)\b (\w+)\b( (t|nil)\b){5})")) {
            // Skips rows whose layer was not stored or whose packet the display file does not
            // define. The count that is returned shows that enough rows were left to make the
            // check worth something.
            if (number(row[0], row[1]) < 0 || !fills.contains(row[2]))
                continue;
            // The lookup with at() throws if the packet names a colour that was not found, so such
            // a row fails the test.
            EXPECT_EQ(layer(row[0], row[1]).color, colours.at(fills[row[2]])) << row[0];
            ++count;
        }
        return count;
    }

    static size_t checkStreamPairs(const Kit& kit)
    {
        const auto rows = matches(readFile(path(kit.layerMap)), R"((\w+)\b (\w+)\b (\d+)\b (\d+))");
        // A layer can hold several pairs, printed as in "31/0 31/5", so the row's pair need only
        // be among them.
        for (const Strings& row : rows)
            EXPECT_THAT(pairs(row[0], row[1]), HasSubstr(row[2] + '/' + row[3]));
        return rows.size();
    }

    static size_t checkFunctions(const Kit& kit)
    {
        const std::map<std::string, lyrType> types{
            {"metal", lyrType::Routing}, {"cut", lyrType::Cut}, {"poly", lyrType::Poly}};
        // The pattern contains a bracket followed by a quote, which would end a plain raw string,
        // hence the x in its delimiters.
        const auto rows = matches(readFile(path(kit.technology)), R"x(\( (\w+) "(metal|cut|poly)" \d)x");
        for (const Strings& row : rows)
            EXPECT_EQ(layer(row[0]).type, types.at(row[1])) << row[0];
        return rows.size();
    }

    static size_t checkRules(const Kit& kit)
    {
        // A number has to follow the first layer name, so rules between two layers do not match
        // here.
        const auto rows =
            matches(readFile(path(kit.technology)), R"x(\( min(Width|Spacing|Area) "(\w+)" ([\d.]+))x");
        for (const Strings& row : rows) {
            const cdb::Layer& record = layer(row[1]);
            // An area is scaled once for each dimension: at 1000 units, 0.0615 becomes 61500.
            if (row[0] == "Area")
                EXPECT_EQ(record.area, std::llround(stod(row[2]) * lib().dbuPerUU() * lib().dbuPerUU()))
                    << row[1];
            else
                EXPECT_EQ(row[0] == "Width" ? record.width : record.spacing, dbu(row[2])) << row[1];
        }
        return rows.size();
    }

    static size_t checkVias(const Kit& kit)
    {
        const QString pair = R"( \( ([\d.]+)\s+([\d.]+) \))";
        const QString layers = R"(\( (\w+)\b (\w+)\b (\w+) )";
        // Only vias with one row and one column of cuts match, since the reader would cut larger
        // arrays down to one. The groups run on through the joined pattern: 0 to 3 are the via,
        // its two metals and the cut, 4 and 5 the size of the cut, 6 to 9 the two enclosures.
        const QString cut = R"x(\( "?(\w+)"? ([\d.]+)\s+([\d.]+) 0? \) \( 1 1 \([^)]*\) \))x";
        const auto rows = matches(readFile(path(kit.technology)), layers + cut + pair + pair);
        for (const Strings& row : rows) {
            const auto box = [&](const std::string& name, const std::string& dx, const std::string& dy) {
                // Half the cut plus the enclosure: a cut of 0.1 with 0.02 around it at 1000 units
                // gives 100 / 2 + 20 = 70. The box is centred on the cut, so it fits only vias
                // whose metals are not shifted.
                const int x = int(dbu(row[4]) / 2 + dbu(dx));
                const int y = int(dbu(row[5]) / 2 + dbu(dy));
                return cppFormat("%s %d %d %d %d", name.c_str(), -x, -y, x, y);
            };
            EXPECT_THAT(viaBoxes(lib(), row[0]),
                        testing::ElementsAre(box(row[3], "0", "0"), box(row[1], row[6], row[7]),
                                             box(row[2], row[8], row[9])));
        }
        return rows.size();
    }

    /// The two-layer rules; `withSpacings` takes those of the spacings section too, which the
    /// interpreter reads as one-layer rules only.
    static size_t checkPairRules(const Kit& kit, bool withSpacings)
    {
        const auto rows = matches(readFile(path(kit.technology)),
                                  R"x(\( (minSpacing|minExtensionDistance) "(\w+)" "(\w+)" ([\d.]+) \))x");
        size_t count = 0;
        for (const Strings& row : rows) {
            const int first = number(row[1]);
            const int second = number(row[2]);
            // Spacing rows that are not wanted go to the continue and stay out of the count, which
            // is why Aureo gives 8 with them and 4 without.
            if (row[0] == "minExtensionDistance")
                EXPECT_EQ(tech().getLayerExt(first, second), dbu(row[3])) << row[1] << ' ' << row[2];
            else if (withSpacings)
                EXPECT_EQ(tech().get2LayerSpacing(first, second), dbu(row[3])) << row[1] << ' ' << row[2];
            else
                continue;
            ++count;
        }
        return count;
    }

    static size_t checkStipples(const Kit& kit)
    {
        // Two opening brackets after the name mark a stipple, whose rows are lists within a list.
        const auto rows = matches(readFile(path(kit.display)), R"(\( display\b (\w+)\s+\(\s*\()");
        for (const Strings& row : rows) {
            const cdb::Stipple* stipple = tech().getStipple(row[0]);
            // Patterns narrower than 8 pixels must have been widened, as each row takes whole
            // bytes: 16 by 16 needs 16 / 8 * 16 = 32. The pointer is tested first, so a missing
            // stipple fails without being read.
            EXPECT_TRUE(stipple && stipple->width >= 8 &&
                        stipple->bits.size() == size_t(stipple->width / 8 * stipple->height))
                << row[0];
        }
        return rows.size();
    }

    // Shared by the reader and the interpreter, which have to leave the same layers, rules and
    // vias in the database.
    static void checkAureo()
    {
        EXPECT_EQ(tech().numLayers(), 60);
        EXPECT_EQ(tech().mfgGrid(), 0.01);
        EXPECT_EQ(checkColours(aureo), 60);
        EXPECT_EQ(checkRules(aureo), 16U);
        EXPECT_EQ(checkVias(aureo), 7U);
        EXPECT_EQ(tech().getLayerExt(number("SOI2"), number("HIGHMETAL2")), 5000);
        EXPECT_EQ(looks(layer("POLY1", "net")), "#ff0000 fill=2 pen=2 width=1 vs");
        // With at(), a pattern that is too short throws instead of being read past its end.
        EXPECT_EQ(layer("SOI1").fillPattern.bits.at(2), 0x44);
    }
};

TEST_F(TechSamples, ReadsGt3)
{
    REQUIRE_SAMPLES();
    const Outcome outcome = readTech(gt3, "2000");
    EXPECT_EQ(outcome.status, 1);
    // The limit of 100 holds back the rest, which are counted.
    EXPECT_EQ(matches(outcome.err, "error: ").size(), 102U);
    // The line that sums up the rest has dots in place of a number and does not match \d+. It and
    // these 100 make 101 of the 102 errors, which leaves one of another kind.
    EXPECT_EQ(matches(outcome.err, "error: Line \\d+: Packet").size(), 100U);
    EXPECT_THAT(outcome.err, testing::HasSubstr("error: Line ...: Packet ... not found ....: 136 in all\n"));
    EXPECT_EQ(tech().mfgGrid(), 0.0005);
    EXPECT_EQ(checkColours(gt3), 23);
    EXPECT_EQ(checkStreamPairs(gt3), 123U);
    EXPECT_EQ(checkFunctions(gt3), 31U);
    EXPECT_EQ(checkRules(gt3), 82U);
    EXPECT_EQ(checkVias(gt3), 16U);
    EXPECT_EQ(lib().vias().size(), 16U);
    EXPECT_EQ(tech().numLayers(), 205) << "the layers of techDisplays and of the layer map";
}

TEST_F(TechSamples, EvaluatingGt3StopsWhereABlankMakesItsConstraintsAList)
{
    REQUIRE_SAMPLES();
    // Starts without a library, so that the vias and the grid found below come from this
    // evaluation.
    db::closeLibs();
    const Outcome outcome = eval(gt3);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, HasSubstr("error: Runtime error: Function 'progn' failed.\n"
                                       "  Runtime error at line 687: Not a function\n"));
    EXPECT_EQ(lib().vias().size(), 16U) << "what comes before it is stored";
    EXPECT_EQ(tech().mfgGrid(), 0.0005);
}

TEST_F(TechSamples, ReadsAureo)
{
    REQUIRE_SAMPLES();
    ASSERT_THAT(readTech(aureo, "1000"), Succeeds());
    checkAureo();
    EXPECT_EQ(checkStreamPairs(aureo), 8U);
    // Four of these rows are spacings between two layers and four are extensions.
    EXPECT_EQ(checkPairRules(aureo, true), 8U);
    // aureo.map gives SOI1 9 0, and its spacings give it a width and a spacing of 2 microns.
    EXPECT_THAT(runSteps({"list", "--layers"}).out,
                testing::StartsWith("SOI1 drawing 9/0 type=other width=2000 spacing=2000\n"));
}

TEST_F(TechSamples, EvaluatesAureo)
{
    REQUIRE_SAMPLES();
    ASSERT_THAT(eval(aureo), Succeeds());
    checkAureo();
    EXPECT_EQ(checkPairRules(aureo, false), 4U);
    // The reader keeps its stipples to itself, and gives the database those that layers use.
    EXPECT_EQ(checkStipples(aureo), 6U);
}

TEST_F(TechSamples, TheOtherKitsGoThroughBothWays)
{
    REQUIRE_SAMPLES();
    EXPECT_THAT(readTech(freePdk3, "2000"), Succeeds());
    EXPECT_EQ(checkStreamPairs(freePdk3), 94U);
    // Without this the vias of the first kit could be counted with those of the second.
    db::closeLibs();
    EXPECT_THAT(readTech(freePdk45, "2000"), Succeeds());
    EXPECT_EQ(lib().vias().size(), 14U);
    EXPECT_EQ(layer("metal7").spacing, 880);

    // A blank after "constraintGroups" makes it a variable.
    for (const Kit& kit : {gt3, freePdk3, freePdk45}) {
        db::closeLibs();
        const Outcome outcome = eval(kit);
        // Whether a kit has a layer map only serves to tell the kits apart here: freePdk45 is the
        // one without, and the one whose evaluation has to go through without this error.
        EXPECT_EQ(outcome.err.find("Not a function") != std::string::npos, kit.layerMap != nullptr)
            << outcome;
        // Holds for the kits that stop with an error too, since the layers stored before that
        // point remain.
        EXPECT_GT(tech().numLayers(), 100);
    }
}

TEST_F(TechSamples, BinaryOrTruncatedInputIsAnOrdinaryError)
{
    REQUIRE_SAMPLES();
    const std::string technology = readFile(path(gt3.technology));
    // Half the file leaves brackets open, which both read-tech and eval have to report.
    const std::string truncated = writeFile("truncated.tf", technology.substr(0, technology.size() / 2));
    const std::string binary = sample("gds/sky130_fd_sc_hd__dfxtp_1.gds");
    // The stream above begins with a zero byte, which ends the text of a program at once.
    std::string bytes = readFile(binary);
    // Without zero bytes the interpreter sees the whole content and reaches a syntax error,
    // instead of finding an empty program.
    std::ranges::replace(bytes, '\0', '\x80');
    const std::string noise = writeFile("noise.bin", bytes);
    // A null message asks only that the step ends with status 0 or 1, as binary input may or may
    // not hold something that is reported. The temporary directory stands for a path that exists
    // but is not a file.
    const struct {
        Strings steps;
        const char* message;
    } cases[] = {
        {{"read-tech", "--tech", truncated}, "the file ends inside a section"},
        {{"read-laker", "--tech", truncated}, nullptr},
        {{"eval", truncated}, "Unbalanced parentheses"},
        {{"read-tech", "--display", binary, "--tech", binary, "--layer-map", binary}, nullptr},
        {{"read-laker", "--display", binary, "--tech", binary, "--layer-map", binary}, nullptr},
        {{"eval", binary}, nullptr},
        {{"eval", noise}, "Syntax error"},
        {{"read-tech", "--display", noise, "--tech", noise}, nullptr},
        {{"eval", tempPath("")}, "Is a directory"},
        {{"read-laker", "--tech", tempPath("")}, "Can't open file"},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        const Outcome outcome = runSteps(c.steps);
        // A status above 1 would mean something other than success or an ordinary error.
        EXPECT_LE(outcome.status, 1) << outcome;
        if (c.message) {
            EXPECT_EQ(outcome.status, 1) << outcome;
            EXPECT_THAT(outcome.err, HasSubstr(c.message)) << outcome;
        }
    }
}

TEST_F(TechSamples, ALayerMapNamesTheLayersOfAStream)
{
    REQUIRE_SAMPLES();
    const std::string input = sample("gds/sky130_fd_sc_hd__dfxtp_1.gds");
    // The map gives names to stream pairs before the layout is read, so the order of the steps
    // below matters.
    const std::string map =
        writeFile("a.map", "poly drawing 66 20\nli1 drawing 67 20\nmet1 drawing 68 20\nmet1 pin 68 16\n");
    ASSERT_THAT(
        runSteps({"read-tech", "--layer-map", map, "read-gds", input, "write-gds", tempPath("out.gds")}),
        Succeeds());
    // The pairs of the map make no layers of their own.
    for (const auto& [name, pairName] :
         {std::pair("poly", "L66D20"), {"li1", "L67D20"}, {"met1", "L68D20"}}) {
        // Shapes must be on the named layers, and a name such as L66D20, made up of the stream
        // numbers, must not exist beside them.
        EXPECT_NE(view("sky130_fd_sc_hd__dfxtp_1").getLpp(number(name)), nullptr) << name;
        EXPECT_EQ(number(pairName), -1) << pairName;
    }
    // Writing has to turn the named layers back into the same stream numbers, or the two layouts
    // would differ.
    EXPECT_TRUE(sameLayout(input, tempPath("out.gds")));
}

} // namespace
