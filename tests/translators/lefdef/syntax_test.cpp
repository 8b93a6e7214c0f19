// The parser, through the readers.
#include "libcpp/cpp_streamwriter.h"
#include "liblefdef/tokenizer.h"
#include "tests/translators/lefdef/lefDefTest.h"

#include <random>

#include <sys/resource.h>

using namespace test;
using namespace testing;

namespace {

using LefDefSyntax = LefDefTest;

TEST_F(LefDefSyntax, AcceptsTheLefOfEveryVersion)
{
    // The texts go into one library in this order, and later ones rely on earlier ones: macro m
    // uses layer l, via v and site s.
    const char* const texts[] = {
        "version 5.3; NAMESCASESENSITIVE ON ; NOWIREEXTENSIONATPIN ON ; ANTENNAINPUTGATEAREA 4 ;",
        "USEMINSPACING OBS OFF ; CLEARANCEMEASURE EUCLIDEAN ; MAXVIASTACK 4 RANGE a b ; FIXEDMASK ;",
        "BEGINEXT \"x\" CREATOR \"END\" MACRO ENDEXT END LIBRARY END LIBRARY",
        "NOISETABLE 1 ; EDGERATE 1 ; END NOISETABLE IRDROP TABLE t 1 2 ; END IRDROP",
        "ARRAY a SITE s 0 0 N DO 1 BY 1 STEP 0 0 ; FLOORPLAN f END f END a",
        "LAYER l TYPE ROUTING ; RESISTANCE RPERSQ PWL ( ( 1 2 ) ) ; MASK 2 ; PROPERTY a 1 b \"\\\"\" ; END l",
        "VIA v DEFAULT TOPOFSTACKONLY FOREIGN f ; LAYER l ; RECT MASK 1 ( 0 0 ) ( 1 1 ) ; END v",
        "SITE s CLASS PAD ; ROWPATTERN a N b FS ; SIZE 1 BY 1 ; END s",
        "MACRO m SOURCE USER ; FOREIGN m ( 0 0 ) N ; SITE s 0 0 N DO 2 BY 1 STEP 1 1 ; POWER 1 ; EEQ n ;"
        "  PIN p CAPACITANCE 1 ; NETEXPR \"a b\" ; PORT CLASS CORE ; LAYER l EXCEPTPGNET ; WIDTH 1 ;"
        "  RECT 0 0 1 1 ; VIA MASK 12 0 0 v ; END END p TIMING FROMPIN p ; END TIMING END m",
        // A rule may end without its name.
        "NONDEFAULTRULE wide LAYER l WIDTH 0.5 ; END l END\nMACRO after END after",
        "NONDEFAULTRULE named LAYER l WIDTH 0.5 ; END l END named",
    };
    for (const char* text : texts) {
        const Outcome outcome = readLef(text);
        EXPECT_EQ(outcome.err, "") << text;
    }
    // One shape is the RECT and the other the placed via v.
    EXPECT_THAT(describe(view("m", "abstract").dbFindPinByName("p")->ports()), SizeIs(2));
    // The word after the bare END is MACRO, which must not be taken as the name of the rule;
    // otherwise this macro would be lost.
    EXPECT_TRUE(lib().dbFindCellViewByName("after", "abstract"));
    for (const char* rule : {"wide", "named"}) {
        ASSERT_TRUE(lib().getNonDefRule(rule)) << rule;
        EXPECT_EQ(lib().getNonDefRule(rule)->find(tech().getLayerNum("l", "net"))->width, 500) << rule;
    }
}

TEST_F(LefDefSyntax, AcceptsTheDefOfEveryVersion)
{
    // The names M1, V1, V12 and INV come from features.lef, which readDef() loads before the first
    // text because the library has no cells yet.
    const char* const texts[] = {
        "TECHNOLOGY t ; HISTORY it's \"odd # END ; COMPONENTMASKSHIFT a b ; DIEAREA ( -320.0 0 ) ( 1e3 9 ) ;",
        "ROW r core 0 0 N + PROPERTY a 1 ; TRACKS Y -1.5 DO 2 STEP 3 MASK 1 SAMEMASK LAYER M1 ; TRACKS X 0 "
        "DO 1 STEP 1 ;",
        "VIAS 1 ; - v + PATTERNNAME p + RECT M1 + MASK 2 ( 0 0 ) ( 1 1 ) ; END VIAS",
        "STYLES 1 ; - STYLE 0 ( 0 0 ) ( 1 * ) ( * 1 ) ; END STYLES",
        "NONDEFAULTRULES 1 ; - r + HARDSPACING + LAYER M1 WIDTH 1 WIREEXT 2 + VIA V12 + MINCUTS V1 2 ; END "
        "NONDEFAULTRULES",
        "COMPONENTS 1 ; - u INV a b + WEIGHT 1 + MASKSHIFT 01 + UNPLACED ( 0 0 ) N + ROUTEHALO 1 M1 M2 ; END "
        "COMPONENTS",
        "PINS 1 ; - p + NET p + ANTENNAPINGATEAREA 1 LAYER M1 + LAYER M1 SPACING 1 ( 0 0 ) ( 1 1 ) ; END "
        "PINS",
        "PINPROPERTIES 1 ; - PIN p + PROPERTY a 1 ; END PINPROPERTIES FILLS 0 ; END FILLS",
        "BLOCKAGES 2 ; - PLACEMENT + PARTIAL 0.5 RECT ( 0 0 ) ( 1 1 ) ;"
        "  - LAYER M1 + COMPONENT u + SLOTS POLYGON ( 0 0 ) ( 1 0 ) ( 1 1 ) ; END BLOCKAGES",
        "SPECIALNETS 1 ; - n + VOLTAGE 1 + WIDTH M1 1 + ROUTED M1 0 ( 0 0 ) MASK 031 V12 DO 2 BY 2 STEP 9 9 "
        "; END SPECIALNETS",
        "NETS 1 ; - n + SHIELDNET m + VPIN v LAYER M1 ( 0 0 ) ( 1 1 ) PLACED ( 0 0 ) N + SUBNET s ( u A + "
        "SYNTHESIZED )"
        "  ROUTED M1 ( 0 0 ) ( 1 * ) + NOSHIELD M1 STYLE 1 ( 0 0 ) ( 9 * 1 ) + BEGINEXT x ; ENDEXT + XTALK "
        "1; END NETS",
        "SCANCHAINS 1 ; - c + START PIN a + ORDERED b ( IN c ) + STOP d ; END SCANCHAINS BEGINEXT x ENDEXT",
    };
    for (const char* text : texts)
        EXPECT_THAT(readDef(text), Succeeds()) << text;
}

TEST_F(LefDefSyntax, AnErrorTellsItsLineAndWhatWasExpected)
{
    const std::pair<const char*, const char*> lefCases[] = {
        {"VERSION 5.8 ;\nMACROS a", "in.lef, line 2: expected a LEF statement, found \"MACROS\"\n"},
        {"LAYER a\nWIDTH nan ;", "line 2: expected a number"},
        {"LAYER a\nAREA 1\nEND a\nLAYER b ;", "line 3: expected \";\""},
        {"LAYER a PROPERTY p \"x\ny\" ;\nEND b", "line 3: expected \"a\""},
        {"LAYER a\nPROPERTY p \"x\n", "line 2: expected the closing quote"},
        {"MACRO a OBS RECT 0 0 1 1 ;", "expected LAYER"},
        {"VIARULE a\n# END a\n", "line 1: expected \"END\", found the end of the file"},
    };
    for (const auto& [text, message] : lefCases)
        EXPECT_THAT(readLef(text).err, AllOf(HasSubstr(message), HasSubstr("LEF Parser error!\n")));

    // Macros left by the LEF texts would keep readDef() from loading features.lef, as it does so
    // only for a library without cells.
    db::closeLibs();
    const std::pair<const char*, const char*> defCases[] = {
        {"COMPONENTS 1 ;\n- u INV + PLACED ( 0 0 ) Q ;", "in.def, line 3: expected an orientation"},
        {"COMPONENTS 1 ;\n- u INV + PLACD ( 0 0 ) N ;", "line 3: expected an option of a component"},
        {"COMPONENTS 2 ;\n- u INV + WEIGHT 1\n- v INV ;", "line 4: expected \";\""},
        {"NETS 2 ;\n- a + ROUTED M1 ( 0 0 )\n- b ;", "line 4: expected \";\""},
        {"DIEAREA ( 0 0 ) ( 4294967296 0 ) ;", "expected a number within 32 bits"},
        {"NETS 0 ;", "expected \"NETS\""},
    };
    for (const auto& [text, message] : defCases)
        EXPECT_THAT(readDef(text).err, AllOf(HasSubstr(message), HasSubstr("DEF Parser error!\n")));
}

TEST_F(LefDefSyntax, ATruncatedDefIsAnError)
{
    // Loads features.lef, so that the cut files are read against a filled library.
    readDef("");
    const std::string text = readFile(fixture("features.def"));
    // Length 0 is an empty file, which must also fail and tell a line. The bound leaves out the
    // whole text, which would be read without an error.
    for (size_t length = 0; length < text.size() - 2; length += 7) {
        const Outcome outcome = runSteps({"read-def", writeFile("cut.def", text.substr(0, length))});
        ASSERT_THAT(outcome, ExitsWith(1)) << length;
        ASSERT_THAT(outcome.err, HasSubstr("cut.def, line ")) << length;
    }
}

TEST_F(LefDefSyntax, SurvivesDamage)
{
    // Separators, a keyword, an unclosed quote, and numbers at or far beyond the 32-bit limits.
    const char* const intruders[] = {"",           ";",     "*",   "(",  "0", "-2147483648",
                                     "2147483647", "1e300", "END", "\"", "M1"};
    // The fixed seed makes each run draw the same damage, so a failing round can be repeated.
    std::mt19937 random(1);
    const auto damaged = [&](const std::string& name) {
        const std::string text = readFile(fixture(name));
        std::string result;
        // Replaces about one word in 400. Splitting is by spaces alone, so a piece may hold a line
        // break, and replacing it can join two lines.
        for (const std::string_view word : cppSplit(text, " "))
            (result += random() % 400 == 0 ? intruders[random() % std::size(intruders)] : word) += ' ';
        return writeFile(name, result);
    };
    for (int round = 0; round < 400; ++round) {
        db::closeLibs();
        // Odd rounds damage both files. Even rounds keep the LEF whole, so that the damaged DEF
        // meets the layers and cells it names.
        const std::string lef = round % 2 ? damaged("features.lef") : fixture("features.lef");
        // With --keep-going the writers run on whatever the readers left behind. Status 1 for
        // reported errors is accepted; anything above is not.
        EXPECT_LE(runSteps({"--keep-going", "read-lef", lef, "read-def", damaged("features.def"), "write-def",
                            tempPath("out.def"), "write-lef", tempPath("out.lef")})
                      .status,
                  1);
    }
}

TEST_F(LefDefSyntax, ReadsGzipAndWordsUpToTheLongest)
{
    // A word of exactly the longest length must still be read;
    // RefusesAWordOrStringBeyondTheLongest covers one character more.
    const std::string name(LefDefParser::Tokenizer::maxWordLength, 'x');
    cppStreamWriter file(tempPath("in.lef.gz"));
    file.gzip(true);
    file << "MACRO " << name << " END " << name;
    file.close();
    EXPECT_THAT(runSteps({"read-lef", tempPath("in.lef.gz")}), Succeeds());
    EXPECT_TRUE(lib().dbFindCellByName(name));

    EXPECT_THAT(runSteps({"read-def", writeFile("plain.def.gz", "DESIGN a ;")}).err,
                HasSubstr("plain.def.gz: it is not gzip"));
    EXPECT_THAT(runSteps({"read-lef", tempPath("none")}).err, HasSubstr("Can't open LEF file"));
}

/// The peak of this process's resident memory, in bytes.
size_t peakMemory()
{
    // Linux gives ru_maxrss in kilobytes. The peak never falls, so the difference of two calls is
    // how far the process went beyond its former peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return size_t(usage.ru_maxrss) * 1024;
}

TEST_F(LefDefSyntax, RefusesAWordOrStringBeyondTheLongest)
{
    constexpr size_t longest = LefDefParser::Tokenizer::maxWordLength;
    // 128 MiB, 128 times the longest word. The files that hold it are gzipped, so they stay small
    // on disk.
    constexpr size_t huge = size_t(128) << 20;
    const struct {
        const char* step;
        const char* file;
        const char* head;
        size_t length;
        const char* message;
    } cases[] = {
        {"read-lef", "in.lef", "MACRO ", longest + 1,
         "in.lef, line 1: a word is longer than 1048576 characters"},
        {"read-lef", "in.lef.gz", "VERSION 5.8 ;\nMACRO ", huge, "line 2: a word is longer than"},
        {"read-lef", "in.lef.gz", "\n\nMACRO \"", huge, "line 3: a string is longer than 1048576 characters"},
        {"read-def", "in.def.gz", "DESIGN \"", huge, "line 1: a string is longer than"},
    };
    const size_t before = peakMemory();
    for (const auto& c : cases) {
        // Written a piece at a time, as the reader is to read it.
        cppStreamWriter file(tempPath(c.file));
        file.gzip(std::string_view(c.file).ends_with(".gz"));
        file << c.head;
        const std::string piece(size_t(64) << 10, '0');
        // A piece has 65536 characters. The first row needs 1048577, which makes 16 whole pieces
        // and a last one of a single character.
        for (size_t written = 0; written < c.length; written += piece.size())
            file << std::string_view(piece).substr(0, c.length - written);
        file.close();

        const Outcome outcome = runSteps({c.step, tempPath(c.file)});
        EXPECT_THAT(outcome, ExitsWith(1)) << c.file;
        EXPECT_THAT(outcome.err, HasSubstr(c.message));
    }
    // Far less than one such word would take.
    EXPECT_LT(peakMemory() - before, huge / 2);
}

} // namespace
