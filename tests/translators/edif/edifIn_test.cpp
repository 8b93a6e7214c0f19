/*
 * Feeds EDIF text to the reader and compares the database that comes out with lists of one-line
 * descriptions of pins, instances, nets, shapes and properties. Most tests call read() and then
 * look up views among the open libraries, so a test that reads several texts closes or reopens the
 * libraries between them. Reports collect in errors, warnings and messages while a test runs, and
 * are checked after the reads or cleared between them. Tests that need an exit code or a netlist
 * run program steps on files in a temporary folder, and two of them take their input from yosys or
 * from sample files.
 */
#include "tests/translators/cdl/cdlSupport.h"
#include "tests/translators/edif/edifTest.h"

#include <regex>

using namespace testing;
using cdb::Layer;

namespace {

// Adds to the shared fixture a wrapper for short fragments of a schematic, and the full expected
// circuit of the sample design, which is kept here because two tests compare with it.
struct EdifIn : EdifTest {
    /// Reads `forms` as the contents of L/c/schematic, into an empty database.
    cdb::cellView& readContents(const std::string& forms)
    {
        // The library, cell and view have the same names on every call, so what an earlier call
        // made has to go first. Errors start afresh as well, but warnings and messages do not: a
        // test that compares them for each case clears them itself.
        db::closeLibs();
        errors.clear();
        // The view is called v in the text, yet its contents are found under the name schematic,
        // which is where the reader puts the contents of a view of type SCHEMATIC. The wrapper
        // adds no line break, so the line numbers in messages count from the start of `forms`.
        read("(edif d (library L (cell c (view v (viewType SCHEMATIC) (contents " + forms + ")))))");
        return find("L", "c", "schematic");
    }

    // Compares whole lists in order, so an extra, lost or moved object fails as much as a wrong
    // one. The caller must have read the design, in whatever spelling, with the host's libraries
    // open.
    void expectTheDesignsCircuit()
    {
        EXPECT_THAT(errors, IsEmpty());
        EXPECT_THAT(warnings, IsEmpty());
        // The two-bit port A<1:0> becomes the pins A<1> and A<0>, leftmost bit first, and each pin
        // of the symbol has a net of its own name. Properties follow the object that they belong
        // to, as load=5 does on Y.
        EXPECT_THAT(circuitOf(find("gates", "nand2", "symbol")),
                    ElementsAre("pin A<1> INPUT", "pin A<0> INPUT", "pin Y OUTPUT load=5", "pin vdd! INOUT",
                                "net A<1>", "net A<0>", "net Y", "net vdd!"));
        EXPECT_THAT(
            circuitOf(find("chip", "stage/a", "sym")),
            ElementsAre("pin D[1] INPUT", "pin D[0] INPUT", "pin Q OUTPUT", "net D[1]", "net D[0]", "net Q"));
        // An instance line gives the name, the master, the position, the orientation and then the
        // properties. A net line gives the name and then the terminals on it as INSTANCE.TERMINAL,
        // so I<1>.A<1> is one bit of the array port of nand2.
        EXPECT_THAT(circuitOf(find("chip", "stage/a", "schematic")),
                    ElementsAre("pin Q OUTPUT", "pin D[1] INPUT",
                                "inst I<1> gates/nand2 100,-40 o7 w=2.01e-06 m#=2 fast=1 model=a(\"b\"/c",
                                "inst R1 parts-1/res! 300,0 o0",
                                "inst PIN0 basic/ipin 200,100 o2 use=pin pinName=Q", "net Q I<1>.Y R1.+",
                                "net D[1] I<1>.A<1>", "net vdd! I<1>.vdd! R1.-"));
        // The nets in and IN differ in case alone and must stay two nets, with their terminals
        // kept apart.
        EXPECT_THAT(circuitOf(find("chip", "top", "schematic")),
                    ElementsAre("pin in INPUT", "inst first chip/stage/a 0,0 o0",
                                "inst second chip/stage/a 200,0 o4", "net in first.D[1]",
                                "net IN first.Q second.D[0]"));
    }
};

TEST_F(EdifIn, ASchematicComesInWithItsConnections)
{
    // The design places cells of libraries that it does not define, such as basic. The reader
    // reports such a library as not found unless it is open beforehand, so this has to come before
    // the read.
    openHostLibraries();
    read(design());
    expectTheDesignsCircuit();
    // The numbers of the time stamp are printed without leading zeros, hence 9:7:3.
    EXPECT_THAT(messages, HasSubstr("EDIF design written 9:7:3 2024/1/5\n"));

    // The host's libraries are left as they were, and a property stays with the form that holds it.
    EXPECT_EQ(find("basic", "ipin", "symbol").getNumShapes(), 0U);
    EXPECT_THAT(test::namesOf(db::getLibByName("gates")->cells()), ElementsAre("nand2"));
    // Together with the next two checks this shows that a property goes to the innermost form
    // around it: family to the symbol, load to its port Y and weight to a net of the schematic.
    // The lists begin with a blank because propertiesOf puts one before each property.
    EXPECT_EQ(propertiesOf(find("gates", "nand2", "symbol")), " family=logic");
    EXPECT_EQ(propertiesOf(*find("gates", "nand2", "symbol").dbFindPinByName("Y")), " load=5");
    EXPECT_EQ(propertiesOf(*find("chip", "stage/a", "schematic").dbFindNetByName("D[1]")), " weight=9");
    EXPECT_TRUE(find("basic", "ipin", "symbol").isModified());
}

TEST_F(EdifIn, ASchematicComesInWithItsFigures)
{
    openHostLibraries();
    read(design());
    const cdb::cellView& symbol = find("gates", "nand2", "symbol");
    const cdb::cellView& schematic = find("chip", "stage/a", "schematic");
    // The number of a figure group that the file defines is known only once its technology has
    // been read, so it is looked up, while the other layers of the table have fixed constants.
    const int note = symbol.lib()->tech()->getLayerNum("note 1", "drawing");
    // Arcs are written as centre, radius, start angle and signed sweep. For example "arc 20,0 r20
    // -90+180" starts at 20,-20, turns anticlockwise through 40,0 and ends at 20,20.
    const struct {
        const cdb::cellView& view;
        int layer;
        // Rectangles, ellipses and lines are given by the lower left and upper right corners of
        // their bounding boxes, so a bent line shows two points too. Texts end with their
        // orientation and alignment, and "on" names the net of a shape.
        Strings shapes;
    } cases[] = {
        {symbol, Layer::Boundaries, {"rectangle -20,-20 70,30"}},
        {symbol, Layer::Devices, {"line 0,-20 20,20", "arc 20,0 r20 -90+180", "ellipse 40,-5 50,5"}},
        {symbol, note, {"polygon 0,0 5,5", "'size' 20,-25 o0 a2"}},
        {symbol, Layer::PinText, {"'A<1:0>' -15,5 o1 a2"}},
        {symbol,
         Layer::InstanceText,
         {"'[@instName]' 20,25 o0 a5", "'A<1:0>' -15,5 o1 a2", "'Y' 70,0 o0 a2", "'vdd!' 0,0 o0 a2"}},
        {symbol,
         Layer::Pins,
         {"rectangle -22,-2 -18,2 on A<1>", "ellipse 68,-2 72,2 on Y", "rectangle 18,28 22,32 on vdd!"}},
        {schematic, Layer::Devices, {"'first stage' 0,200 o0 a2", "line 0,190 90,190"}},
        {schematic,
         Layer::Wires,
         {"'a(\"b\"/c' 1,2 o2 a2", "'Q' 180,5 o0 a1", "line 170,0 200,0 on Q", "line 200,0 300,0 on Q",
          "line 200,0 200,100 on Q", "ellipse 196,-4 204,4 on Q"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shapesOf(c.view, c.layer), c.shapes) << c.layer;
    // The whole array is drawn at its first bit.
    for (const cdb::pin* pin : symbol.pins())
        EXPECT_EQ(pin->ports().snapshot().size(), pin->name() == std::string_view("A<0>") ? 0U : 1U)
            << pin->name();
    EXPECT_FALSE(symbol.lib()->tech()->layerTable(note).visible);
}

// Rewrites the design in two extreme layouts that mean the same, one with spare white space and
// upper-case keywords, the other with as little space as possible and lower-case keywords. Both
// must give the circuit of the plain text.
TEST_F(EdifIn, CaseAndSpacingDoNotMatter)
{
    // Starts with the UTF-8 byte order mark and an empty line, so the reader has to pass over both
    // before it meets the first bracket.
    std::string loose = "\xEF\xBB\xBF\r\n";
    std::string tight;
    bool isQuoted = false;
    bool isKeyword = false;
    for (const char c : design()) {
        // Turns on at an opening quote and off at the closing one, so the brackets and letters
        // within strings are copied as they are.
        isQuoted ^= c == '"';
        // A keyword is the run of letters straight after an opening bracket. It ends at the first
        // other character, so in "(cell nand2" only cell changes case, and the names after
        // keywords keep theirs.
        isKeyword = !isQuoted && (c == '(' || (isKeyword && cppIsLetter(c)));
        const bool isBracket = !isQuoted && (c == '(' || c == ')');
        // A bracket outside strings gets a line break before it and a blank and a tab after it.
        // The keyword then stands apart from its bracket, as in "( \tCELL".
        loose += isBracket ? std::string("\r\n") + c + " \t" : std::string(1, isKeyword ? cppToUpper(c) : c);
        // Removes the white space already copied before a bracket, so "(a) (b)" becomes "(a)(b)".
        // A string ends in its quote, so blanks inside it are out of reach of this loop.
        while (isBracket && !tight.empty() && cppIsSpace(tight.back()))
            tight.pop_back();
        tight += isKeyword ? cppToLower(c) : c;
    }
    for (const std::string& text : {loose, tight}) {
        // Each text is read beside newly opened host libraries. Otherwise the second read would
        // meet the cells that the first one made.
        openHostLibraries();
        read(text);
        expectTheDesignsCircuit();
    }
}

TEST_F(EdifIn, ReferencesFindTheirOwnDefinitions)
{
    // Both instances are displayed as U, so the references must go by the identifiers u1 and u2.
    // Several references differ in case from what they name, such as U1, A and l, and must still
    // find it.
    read(R"edif((edif d (library L
      (cell a (view v (viewType NETLIST) (interface (port (rename P "a's")) (port (array (rename B "B(4:7)") 4)))))
      (cell b (view v (viewType NETLIST) (interface (port P))))
      (cell c (view v (viewType NETLIST) (contents
        (instance (rename u1 "U") (viewRef v (cellRef A (libraryRef l))))
        (instance (rename u2 "U") (viewRef V (cellRef b)))
        (instance (array (name P) 2) (viewRef v (cellRef b)))
        (net (rename n "n 1") (joined (portRef p (instanceRef U1)) (portRef P (instanceRef (member P 1)))))
        (net N (joined (portList (portRef (member B 1) (instanceRef u1)) (portRef P (instanceRef u1)))))
        (net n (joined (portRef P (instanceRef u2)) (portRef P (instanceRef nobody))))))))))edif");
    // B(4:7) counts from the left, so member 0 is B(4) and member 1 is B(5). The last net form has
    // the identifier n again and adds U.P to the net displayed as "n 1", while N is a net of its
    // own. U.a's stays on the net that joined it first.
    EXPECT_THAT(circuitOf(find("L", "c", "v")),
                ElementsAre("inst U L/a? 0,0 o0", "inst U L/b? 0,0 o0", "inst P L/b? 0,0 o0",
                            "net n 1 U.a's P.P U.P", "net N U.B(5)"));
    // The reference to an instance that does not exist costs one error, and the other terminal of
    // the same net is still joined.
    EXPECT_THAT(errors, ElementsAre("Can't find inst nobody\n"));
}

// An external form describes a library that is kept elsewhere. Its cells serve as targets for
// references, and neither their ports nor their pictures may be added to the open library.
TEST_F(EdifIn, AnExternalLibraryIsReadIntoNothing)
{
    // An external library has to be open before the read, or the reader reports that it failed to
    // find it. The view is left empty so that anything the read adds would show.
    db::createLib("far")->dbOpenCellView("inv", "symbol", 'a');
    read(R"edif((edif d (library L (cell c (view v (viewType SCHEMATIC) (interface))))
      (external far (cell inv (view symbol (viewType SCHEMATIC)
        (interface (port A (direction INPUT)) (symbol (figure device (dot (pt 0 0))))))))))edif");
    // The cell inv must not end up in L either, the library that was being read just before the
    // external form.
    EXPECT_THAT(test::namesOf(db::getLibByName("L")->cells()), ElementsAre("c"));
    EXPECT_EQ(find("far", "inv", "symbol").getNumShapes(), 0U);
    EXPECT_EQ(find("far", "inv", "symbol").getNumPins(), 0U);
}

TEST_F(EdifIn, ALineEndWithinAStringIsLeftOut)
{
    // Some writers wrap every line at a fixed column, also within a string.
    const struct {
        // Line breaks fall in names of cells, views, ports and nets, in a property and in a label,
        // as CR LF or as LF alone.
        std::string forms;
        // One view of the file can give two cell views: the interface goes to a view of the file's
        // name, here c/v, and the contents to c/schematic.
        Strings expected;
    } cases[] = {
        {"(cell (rename SCHEMATIC1 \"SCHEMAT\r\nIC1\") (view v (viewType SCHEMATIC) (interface)))",
         {"SCHEMATIC1/v"}},
        {"(cell c (view (rename N \"N\nor\nmal\") (viewType SCHEMATIC) (interface)))", {"c/Normal"}},
        {"(cell c (view v (viewType SCHEMATIC) (interface (port (rename D \"DAT\nA<0>\") (direction INPUT)))"
         " (contents (portImplementation D (connectLocation (figure pin (dot (pt 0 0)))))"
         " (net (rename D \"DAT\nA<0>\") (joined (portRef D))))))",
         {"c/v", "pin DATA<0> INPUT", "c/schematic", "pin DATA<0> INPUT"}},
        {"(cell c (view v (viewType SCHEMATIC) (contents (property note (string \"a long\n note\")))))",
         {"c/schematic note=a long note"}},
        {"(cell c (view v (viewType SCHEMATIC) (contents"
         " (commentGraphics (annotate (stringDisplay \"first\nstage\" (display device)))))))",
         {"c/schematic", "'firststage' 0,0 o0 a2"}},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        read("(edif d (library L " + c.forms + "))");
        Strings found;
        for (const cdb::cellView* view : db::getLibByName("L")->cellViews()) {
            // The breaks are dropped, not turned into blanks. "first\nstage" becomes firststage,
            // while "a long\n note" keeps the blank that follows the break.
            found.push_back(cppFormat("%s/%s", view->cellName(), view->viewName()) + propertiesOf(*view));
            for (const cdb::pin* pin : view->pins())
                found.push_back(cppFormat("pin %s %s", pin->name(), pin->getDirStr()));
            std::ranges::copy(shapesOf(*view, Layer::Devices), std::back_inserter(found));
        }
        EXPECT_EQ(found, c.expected) << c.forms;
    }
    EXPECT_THAT(warnings, IsEmpty());
    EXPECT_THAT(errors, IsEmpty());
}

// The references inside an instance name another cell and view. If they stayed current after the
// instance, the port P of the next view of c would be made in L/m/symbol, which has the same view
// name.
TEST_F(EdifIn, AnInstanceLeavesTheNamesOfTheCellAroundIt)
{
    read(R"edif((edif d (library L
      (cell m (view symbol (viewType SCHEMATIC) (interface (port A (direction INPUT)))))
      (cell c (view sch (viewType SCHEMATIC) (contents (instance i (viewRef symbol (cellRef m)))))
       (view symbol (viewType SCHEMATIC) (interface (port P (direction OUTPUT))))))))edif");
    EXPECT_THAT(circuitOf(find("L", "c", "symbol")), ElementsAre("pin P OUTPUT", "net P"));
    EXPECT_THAT(circuitOf(find("L", "m", "symbol")), ElementsAre("pin A INPUT", "net A"));
}

// In a schematic the pin comes from a portImplementation, which has no direction, so the direction
// is taken from the port in the interface that has the same identifier.
TEST_F(EdifIn, ASchematicsPinHasTheDirectionOfItsPort)
{
    // A port without a direction, or a pin without a port of its name, gives INOUT. Keywords such
    // as output are accepted in either case.
    const std::pair<std::string, std::string> cases[] = {
        {"(port P (direction INPUT))", "pin P INPUT"},
        {"(port P (direction output))", "pin P OUTPUT"},
        {"(port P)", "pin P INOUT"},
        {"(port Q (direction OUTPUT))", "pin P INOUT"},
        {"(port (rename P \"P\") (direction OUTPUT))", "pin P OUTPUT"},
        {"(port (array P 2) (direction INPUT))", "pin P[0] INPUT"},
    };
    for (const auto& [port, pin] : cases) {
        db::closeLibs();
        // A bit of an array port is addressed by its place from the left. A plain array P of 2 has
        // the bits P[1] and P[0], so member 1 is P[0].
        const std::string implemented = port.find("array") != port.npos ? "(member P 1)" : "P";
        read("(edif d (library L (cell c (view symbol (viewType SCHEMATIC) (interface " + port +
             ") (contents (portImplementation " + implemented +
             " (connectLocation (figure pin (dot (pt 0 0))))))))))");
        // circuitOf lists the pins before the nets, so the first line is the pin.
        EXPECT_EQ(circuitOf(find("L", "c", "schematic")).front(), pin) << port;
    }
}

// The pin is named after its port and the net keeps its own display name. What ties them is the
// portRef without an instanceRef in the net's joined form, not an equal name.
TEST_F(EdifIn, APinIsOnTheNetThatJoinsItsPort)
{
    // Ports given only by their picture, and nets named otherwise than their ports, as some editors write.
    const struct {
        const char* forms;
        const char* pin;
        const char* net;
    } cases[] = {
        {"(portImplementation PSON_42_ (connectLocation (figure pin (dot (pt 0 0)))))"
         " (net (rename PSON_42_ \"PSON*\") (joined (portRef PSON_42_) (portRef A (instanceRef u))))",
         "PSON_42_", "PSON*"},
        {"(portImplementation SIG (connectLocation (figure pin (dot (pt 0 0)))))"
         " (net Sig (joined (portRef A (instanceRef u)) (portRef SIG)))",
         "SIG", "Sig"},
    };
    for (const auto& c : cases) {
        cdb::cellView& view = readContents(std::string("(instance u (viewRef s (cellRef g))) ") + c.forms);
        // Cell g is not defined anywhere, and the question mark after L/g shows that the instance
        // has no master. Its terminal A is joined all the same.
        EXPECT_THAT(circuitOf(view), ElementsAre(std::string("pin ") + c.pin + " INOUT", "inst u L/g? 0,0 o0",
                                                 std::string("net ") + c.net + " u.A"));
        EXPECT_STREQ(view.dbFindPinByName(c.pin)->getNetName(), c.net);
        // A dot on the pin layer comes in as a circle of radius 2 about its point, and it is on
        // the net of the pin, although that net has another name.
        EXPECT_THAT(shapesOf(view, Layer::Pins), ElementsAre(std::string("ellipse -2,-2 2,2 on ") + c.net));
    }
    EXPECT_THAT(errors, IsEmpty());

    // So the netlist calls its element on the node of the pin.
    db::closeLibs();
    // The format property states how the netlist calls buf: [@instName] is replaced by the
    // instance's name, u, and [|A] by the node on its terminal A.
    read(
        "(edif t (library L (cell buf (view symbol (viewType SCHEMATIC) (interface (port A (direction INPUT))"
        "  (property NLPDeviceFormat (string \"X[@instName] [|A] buf\")))))"
        " (cell top (view schematic (viewType SCHEMATIC) (interface) (contents (instance u (viewRef symbol"
        "  (cellRef buf))) (portImplementation PSON_42_ (connectLocation (figure pin (dot (pt 0 0)))))"
        "  (net (rename PSON_42_ \"PSON*\") (joined (portRef PSON_42_) (portRef A (instanceRef u)))))))))");
    const std::string netlist = tempPath("top.sp");
    ASSERT_THAT(test::runSteps({"library", "L", "write-hnl", netlist, "--cell", "top"}), test::Succeeds());
    // The net is displayed as PSON*, but the node inside must be the pin name PSON_42_ that the
    // subcircuit line declares. With the net's name the element would hang on a node that is not
    // connected to the pin.
    EXPECT_THAT(test::statementsIn(netlist), IsSupersetOf({".SUBCKT top PSON_42_", "Xu PSON_42_ buf"}));
}

TEST_F(EdifIn, FiguresHaveTheirGeometry)
{
    // An arc is given by its start, a point on the way and its end, and the middle point decides
    // the direction. From 10,0 through -6,-8 to 0,10 it turns clockwise by 270 degrees. Three
    // points on a line, or a radius too large to be stored, give a line instead. Equal ends give a
    // full circle whose opposite point is the middle one.
    const std::pair<std::string, Strings> cases[] = {
        {"(arc (pt 0 10) (pt 10 0) (pt 0 -10))", {"arc 0,0 r10 90-180"}},
        {"(arc (pt 0 10) (pt -10 0) (pt 0 -10))", {"arc 0,0 r10 90+180"}},
        {"(arc (pt 10 0) (pt -6 -8) (pt 0 10))", {"arc 0,0 r10 0-270"}},
        {"(arc (pt 10 0) (pt -10 0) (pt 10 0))", {"arc 0,0 r10 0+360"}},
        {"(arc (pt 0 0) (pt 1 1) (pt 5 5))", {"line 0,0 5,5"}},
        {"(arc (pt -2000000000 0) (pt 0 1) (pt 2000000000 0))", {"line -2000000000,0 2000000000,1"}},
        {"(circle (pt 0 0) (pt 6 8))", {"ellipse -2,-1 8,9"}},
        {"(rectangle (pt 10 20) (pt 0 5))", {"rectangle 0,5 10,20"}},
        {"(shape (curve (pt 0 10) (arc (pt 9 10) (pt 19 0) (pt 9 -10)) (pt -1 -10)))",
         {"line 0,10 9,10", "arc 9,0 r10 90-180", "line -1,-10 9,10"}},
    };
    // The two points of a circle are the ends of a diameter: 0,0 and 6,8 give the centre 3,4 and
    // the radius 5, hence the box -2,-1 8,9. The shape form closes its outline, so its last line
    // runs from 9,-10 over -1,-10 back to 0,10, with the box -1,-10 9,10.
    for (const auto& [figure, shapes] : cases)
        EXPECT_EQ(shapesOf(readContents("(figure instance " + figure + ")"), Layer::Devices), shapes)
            << figure;
}

TEST_F(EdifIn, ADotMarksWhereThreeWiresMeet)
{
    // The wires are named by the side from which they reach 0,0. Only the last one, through,
    // passes over the point without having a vertex there.
    const std::string west = "(path (pointList (pt -50 0) (pt 0 0)))";
    const std::string east = "(path (pointList (pt 0 0) (pt 50 0)))";
    const std::string north = "(path (pointList (pt 0 50) (pt 0 0)))";
    const std::string through = "(path (pointList (pt 0 -50) (pt 0 50)))";
    // It is wires that are counted, not branches. One wire that ends on another makes two, so
    // there is no dot, while a third brings one. A fourth adds no second dot, and where the file
    // draws a dot itself none is added.
    const std::pair<std::string, int> cases[] = {
        {west + east, 0},
        {west + through, 0},
        {west + east + through, 1},
        {west + east + north + north, 1},
        {west + east + north + "(dot (pt 0 0))", 0},
    };
    // Three wires that lie on top of each other near the junction bring no dot of their own, so
    // exactly one ellipse is expected in all. These figures are outside a net, so the ellipse has
    // no net in its description.
    const std::string beside = "(path (pointList (pt -3 5) (pt -3 9)))";
    EXPECT_THAT(shapesOf(readContents("(figure wire " + west + east + north + beside + beside + beside + ")"),
                         Layer::Wires),
                Contains(StartsWith("ellipse")).Times(1));
    for (const auto& [wires, dots] : cases) {
        // Times(0) demands that the ellipse is absent. The added dot has the radius 4, which tells
        // it from a dot of the file.
        EXPECT_THAT(shapesOf(readContents("(net n (figure wire " + wires + "))"), Layer::Wires),
                    Contains("ellipse -4,-4 4,4 on n").Times(dots))
            << wires;
    }
}

TEST_F(EdifIn, PropertiesHaveTheirValues)
{
    // Numbers between percent signs are character codes: 72, 105 and 33 give "Hi!". The text "% or
    // 6%" holds no numbers and stays as it is. An integer may exceed 32 bits, a nested property
    // does not replace the outer value, and an empty string or no value makes no property.
    const std::pair<std::string, std::string> cases[] = {
        {"(string \"%72 105%%33% 5% or 6%\")", " p=Hi! 5% or 6%"},
        {"(string \"SCHEMAT\r\nIC1 and\n two\")", " p=SCHEMATIC1 and two"},
        {"(boolean \"true\")", " p=1"},
        {"(boolean (booleanDisplay (false) (display wire)))", " p=0"},
        {"(integer (integerDisplay -7 (display wire)))", " p=-7"},
        {"(integer 4294967296)", " p=4294967296"},
        {"(number (numberDisplay (e 25 -1) (display wire)))", " p=2.5"},
        {"(float 0.25)", " p=0.25"},
        {"(integer 1) (property p (integer 2))", " p=1"},
        {"(string)", ""},
        {"", ""},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(propertiesOf(readContents("(property p " + value + ")")), expected) << value;
}

// A scale says that the first number of database units is as long as the second number in metres.
// The reader turns this into units per inch, with userUnits 1, or per micron, with userUnits 0.
TEST_F(EdifIn, ALibraryTakesItsUnitsFromItsScale)
{
    const struct {
        // Worked through: 1 unit is 2540e-7 m, or 0.01 inch, which makes 100 per inch. 16 units in
        // 254e-5 m, a tenth of an inch, make 160. (e 2 1) is 20, and 20 units in 1e-6 m make 20
        // per micron.
        std::string scale;
        // When this is false the scale is passed over and the library gets 160 units per inch
        // whatever the file says.
        bool useFileUnits;
        int dbuPerUU;
        int userUnits;
    } cases[] = {
        {"1 (E 2540 -7) (unit DISTANCE)", true, 100, 1},   {"100 (E 25400 -6) (unit distance)", true, 100, 1},
        {"1 (e 254 -7) (unit distance)", true, 1000, 1},   {"1 (e 254 -9) (unit DISTANCE)", true, 100000, 1},
        {"160 (e 254 -4) (unit DISTANCE)", true, 160, 1},  {"16 (E 254 -5) (unit DISTANCE)", true, 160, 1},
        {"(e 2 1) (E 1 -6) (unit DISTANCE)", true, 20, 0}, {"1 (E 1 -9) (unit DISTANCE)", true, 1000, 0},
        {"7 (E 1 -6) (unit DISTANCE)", false, 160, 1},     {"7 (E 1 -9) (unit TIME)", true, 1000, 0},
        {"0 (E 254 -4) (unit DISTANCE)", true, 1000, 0},   {"1 (E 254 -3) (unit DISTANCE)", true, 1000, 0},
    };
    for (const auto& c : cases) {
        db::closeLibs();
        read("(edif d (library work (technology (numberDefinition (scale " + c.scale + ")))))",
             c.useFileUnits);
        EXPECT_EQ(lib().dbuPerUU(), c.dbuPerUU) << c.scale;
        EXPECT_EQ(lib().userUnits, c.userUnits) << c.scale;
    }
    // The two errors come from the last two cases, a scale of zero and one of a single unit in ten
    // inches, which is less than one unit per inch. Both leave 1000 units per micron. A unit of
    // TIME is ignored without an error.
    EXPECT_THAT(errors, ElementsAre(HasSubstr("Invalid scale"), HasSubstr("Invalid scale")));

    // A property's unit is its own.
    db::closeLibs();
    // The unit form also occurs within a property, where it must not change the units that the
    // library's scale has set.
    read("(edif d (library work (technology (numberDefinition (scale 100 (E 25400 -6) (unit DISTANCE))))"
         " (cell c (view v (viewType SCHEMATIC) (contents (property w (number (E 2 -6)) (unit "
         "DISTANCE)))))))");
    EXPECT_EQ(std::pair(lib().dbuPerUU(), lib().userUnits), std::pair(100, 1));
}

TEST_F(EdifIn, TheDesignNameScalesColours)
{
    // The factor for colours depends on the design name: 1, 10 or, for other names, 2. Results are
    // held within 0 and 255, so 30 times 10 gives 255 and -1 gives 0.
    const std::pair<std::string, cdb::Color> cases[] = {
        {"DURVI_EDIF", {20, 30, 0}}, {"CADENCE_EDIF", {200, 255, 0}}, {"other", {40, 60, 0}}};
    for (const auto& [name, colour] : cases) {
        read("(edif " + name + " (library work (technology (figureGroup g (color 20 30 -1)))))");
        EXPECT_EQ(tech().layerTable(tech().getLayerNum("g", "drawing")).color, colour) << name;
    }
}

TEST_F(EdifIn, AFaultyFormIsReportedAndTheRestIsRead)
{
    const std::pair<std::string, std::string> cases[] = {
        {"(figure nowhere (dot (pt 0 0)))", "Invalid layer for dot: -1\n"},
        {"(figure wire\n(path (pointList (pt 0 0) (pt 1))))", "Malformed 'path' form at line 2\n"},
        {"(figure wire (rectangle (pt 0 0) (pt 1 3000000000)))", "Malformed 'rectangle' form at line 1\n"},
        {"(instance i (viewRef v))", "Malformed 'instance' form at line 1\n"},
        {"(instance i (viewRef v (cellRef c (libraryRef basic))))",
         "Library basic not found! Open it before the file is read: library basic before read-edif\n"},
        {"(external far)", "Failed to find external library far\n"},
        {"(contents)", "Malformed 'contents' form at line 1\n"},
        {"stray", "Unexpected 'stray' at line 1\n"},
        {"(netBundle b)", "Unimplemented keyword 'netBundle'\n"},
        {"(edifVersion 3 0 0)", "EDIF 2.0.0 only supported, this version is 3 0 0\n"},
        {"(edifLevel 1)", "EDIF level 0 only supported, this level is 1\n"},
    };
    for (const auto& [form, message] : cases) {
        // readContents clears the errors but not this text, which must hold the message of the
        // present case alone.
        messages.clear();
        // The net that follows the faulty form shows that the reader carries on behind it, and
        // that the form itself leaves no object in the circuit.
        EXPECT_THAT(circuitOf(readContents(form + " (net after)")), ElementsAre("net after")) << form;
        EXPECT_EQ(messages, message);
    }
}

TEST_F(EdifIn, WhatCannotBeConnectedIsReportedWhenItIsRead)
{
    db::createLib("basic")->dbOpenCellView("ipin", "symbol", 'a');
    read("(edif d (library L (cell c (view schematic (viewType SCHEMATIC) (contents"
         " (instance PIN0 (viewRef symbolr (cellRef iopin (libraryRef basic))))"
         " (instance PIN2 (viewRef symbolr (cellRef iopin (libraryRef basic))))"
         " (instance PIN1 (viewRef symbol (cellRef ipin (libraryRef basic))))"
         " (instance I80976 (viewRef symbol (cellRef res (libraryRef L))))"
         " (net N81061 (joined (portRef &2 (instanceRef I80976))))"
         " (net GND (joined (portRef &2 (instanceRef I80976)) (portRef &1 (instanceRef I80976))))"
         " (net N3 (joined (portRef &2 (instanceRef I80976)))))))))");
    // PIN0 and PIN2 lack the same master, which is reported once. L/res is missing too, but it
    // belongs to the library that the file itself defines and brings no warning. A terminal stays
    // on the first net that joins it, and the third claim on &2, by N3, adds no second warning.
    EXPECT_THAT(warnings,
                ElementsAre("Master basic/iopin/symbolr of instance PIN0 not found\n",
                            "Terminal &2 of instance I80976 is on the nets N81061 and GND; it is kept "
                            "on N81061\n"));
    // N3 loses its only terminal to N81061 but is still made, as a net without terminals.
    EXPECT_THAT(circuitOf(find("L", "c", "schematic")),
                IsSupersetOf({"net N81061 I80976.&2", "net GND I80976.&1", "net N3"}));
}

TEST_F(EdifIn, AnUnknownKeywordIsReportedUpToTheLimitAndCounted)
{
    // The limit applies to each keyword by itself, without regard to case. It is a global setting
    // and must be in place before the read starts.
    db::m_MaxErrCount = 3;
    readContents(
        "(designator \"U1\") (Designator \"U2\") (portInstance a) (DESIGNATOR \"U3\") (designator \"U4\")"
        " (netBundle a) (netBundle b) (netBundle c) (netBundle d) (netBundle e)");
    // Three reports are made per keyword, and the fourth is replaced by the notice of suppression.
    // The totals follow at the end of the read, just for keywords that went over the limit, so
    // portInstance has none.
    EXPECT_THAT(warnings,
                ElementsAre("Unimplemented keyword 'designator'\n", "Unimplemented keyword 'Designator'\n",
                            "Unimplemented keyword 'portInstance'\n", "Unimplemented keyword 'DESIGNATOR'\n",
                            "Further warnings will be suppressed\n", "Unimplemented keyword 'netBundle'\n",
                            "Unimplemented keyword 'netBundle'\n", "Unimplemented keyword 'netBundle'\n",
                            "Further warnings will be suppressed\n",
                            "Unimplemented keyword 'designator': 4 in all\n",
                            "Unimplemented keyword 'netBundle': 5 in all\n"));
}

TEST_F(EdifIn, BrokenSyntaxIsAnErrorAndMakesNothing)
{
    // The bracket of edif is left open here, so a case adds its own ending. A complete library
    // comes before the damage, which lets the count at the end show that nothing was made before
    // the syntax had been checked.
    const std::string start = "(edif d (library L) ";
    // Cases with zero bytes state their length, as the text would otherwise end at the first of
    // them. The first form must be exactly edif: a longer word such as edifice, or edif without
    // its bracket, means that the file is of another kind.
    const std::pair<std::string, std::string> cases[] = {
        {start, "Unmatched brackets, aborting."},
        {start + "(comment \"open))", "Unmatched brackets, aborting."},
        {start + ")\n(library M))", "Unmatched brackets, aborting."},
        {start + std::string(100'000, '(') + std::string(100'001, ')'), "nested too deeply"},
        {start + std::string("\n\0\1)", 4), "Binary data at line 2"},
        {start + std::string("\"\0\")", 4), "Binary data"},
        {"", "bad.edf is not an EDIF file\n"},
        {"\x1f\x8b\x08", "bad.edf is not an EDIF file\n"},
        {std::string("\0\6\0\2\0\3", 6), "bad.edf is not an EDIF file\n"},
        {"* netlist\n.SUBCKT inv a y\n.ENDS\n", "bad.edf is not an EDIF file\n"},
        {"edif (d)", "bad.edf is not an EDIF file\n"},
        {"(edifice (library L))", "bad.edf is not an EDIF file\n"},
    };
    for (const auto& [text, message] : cases) {
        // Goes through the program step rather than read(), as the exit code and the file name in
        // the message are part of what is checked.
        const test::Outcome outcome = test::runSteps({"read-edif", writeFile("bad.edf", text)});
        EXPECT_THAT(outcome, test::ExitsWith(1));
        EXPECT_THAT(outcome.err, HasSubstr(message));
        EXPECT_EQ(db::m_libs->count(), 0) << message;
    }
    EXPECT_THAT(test::runSteps({"read-edif", tempPath("missing")}).err, HasSubstr("Can't open file "));
}

// Each variant stays balanced, so the handlers meet forms that lack what they expect.
TEST_F(EdifIn, FormsCutShortDoNoHarm)
{
    // Removes one piece of the design at a time and reads what is left. There is nothing to
    // compare the results with: the test passes if the reader gets through all the variants.
    const std::string whole = design();
    struct Span {
        // Positions in the text, with `end` just after the last character.
        size_t start, end;
    };
    // An atom is a single word or string, keywords included. A body is all that stands between a
    // keyword and its closing bracket.
    std::vector<Span> atoms, bodies;
    // The positions of the brackets not yet closed, innermost last, so a closing bracket belongs
    // to the last entry.
    std::vector<size_t> open;
    for (size_t at = 0; at < whole.size();) {
        const char c = whole[at];
        if (c == '(') {
            open.push_back(at);
            ++at;
        } else if (c == ')') {
            // Leaves the keyword in place, so that "(pt 0 0)" is cut down to "(pt)". Without this
            // the form would lose its kind as well as its contents.
            const size_t keywordEnd = whole.find_first_of(" )", open.back() + 1);
            bodies.push_back({keywordEnd, at});
            open.pop_back();
            ++at;
        } else if (cppIsSpace(c)) {
            ++at;
        } else {
            // A string is taken whole with its quotes. That also keeps brackets within it off the
            // stack of open ones.
            const size_t end = c == '"' ? whole.find('"', at + 1) + 1 : whole.find_first_of(" \n()", at);
            atoms.push_back({at, end});
            at = end;
        }
    }
    size_t variants = 0;
    for (const auto& spans : {atoms, bodies}) {
        for (const Span& span : spans) {
            openHostLibraries();
            read(whole.substr(0, span.start) + whole.substr(span.end));
            ++variants;
        }
    }
    // Guards against a scan that finds nothing, with which the loops above would pass without a
    // read.
    EXPECT_GT(variants, 500U);
}

TEST_F(EdifIn, BusPortsKeepTheirConnectionsInTheNetlist)
{
    // Three levels of 4-bit buses, whose bits cross between the levels, over a primitive of two pins.
    const std::string source = writeFile("buses.v", R"(
        (* blackbox *) module res(input A, output Y); endmodule
        module leaf(input [3:0] d, input en, output [3:0] q);
          res Xr0(.A(d[0]), .Y(q[0])), Xr1(.A(d[1]), .Y(q[1])), Xr2(.A(d[2]), .Y(q[2]));
          res Xr3(.A(d[3]), .Y(en)), Xr4(.A(en), .Y(q[3]));
        endmodule
        module mid(input [3:0] d, input en, output [3:0] q);
          wire [3:0] t;
          leaf Xl0(.d(d), .en(en), .q(t)), Xl1(.d({t[2:0], t[3]}), .en(en), .q(q));
        endmodule
        module top(input [3:0] a, input e, output [3:0] y);
          wire [3:0] m;
          mid Xm0(.d(a), .en(e), .q(m)), Xm1(.d({m[0], m[3:1]}), .en(e), .q(y));
        endmodule
        module chip(input [3:0] a, input e, output [3:0] y);
          top Xt(.a(a), .e(e), .y(y));
        endmodule)");
    // yosys knows res as a black box without contents. The same definition is added to both
    // netlists, so the comparison has complete circuits and no difference can come from the
    // primitive.
    const std::string primitive = ".SUBCKT res A Y\nR0 A Y 1k\n.ENDS\n";
    const std::string symbols =
        writeFile("res.edf", "(edif gates (library LIB (cell res (view symbol (viewType SCHEMATIC) (interface"
                             " (port A (direction INPUT)) (port Y (direction OUTPUT))"
                             " (property NLPDeviceFormat (string \"X[@instName] [|A] [|Y] res\")))))))");
    // The option selects how yosys names array ports in EDIF, and the bits must come out right in
    // both styles.
    for (const char* arrays : {"", "-pvector bra"}) {
        const std::string netlist = tempPath("buses.edf");
        const std::string spice = tempPath("buses.sp");
        ASSERT_THAT(
            test::runProgram({"yosys", "-q", "-p",
                              "read_verilog " + source + "; hierarchy -top chip; write_edif -nogndvcc " +
                                  arrays + ' ' + netlist + "; write_spice " + spice}),
            test::Succeeds());
        // Each module becomes a schematic with its interface, and a symbol at which the netlist stops.
        std::string text = std::regex_replace(test::readFile(netlist),
                                              std::regex(R"(\(viewRef VIEW_NETLIST (\(cellRef res ))"),
                                              "(viewRef symbol $1");
        // The order of the replacements matters. References to res and the view definitions are
        // recognised by the name VIEW_NETLIST, which the last replacement turns into schematic
        // wherever it is left.
        text = std::regex_replace(text, std::regex(R"(\(view VIEW_NETLIST\s+\(viewType NETLIST\))"),
                                  "(view symbol (viewType SCHEMATIC) (interface)) (view schematic (viewType "
                                  "SCHEMATIC)");
        text = std::regex_replace(text, std::regex("VIEW_NETLIST"), "schematic");
        db::closeLibs();
        const std::string written = tempPath("written.sp");
        // The symbols come first, since the schematics refer to the library LIB that this file
        // makes.
        ASSERT_THAT(
            test::runSteps({"--quiet", "read-edif", symbols, "read-edif", writeFile("schematics.edf", text),
                            "library", "DESIGN", "write-hnl", written, "--cell", "chip", "--no-end"}),
            test::Succeeds());
        // In the module mid, Xl1 has d connected to {t[2:0], t[3]}, so d[3] is on t[2] and d[0] on
        // t[3]. A reader that counted members from the wrong end would give another order here.
        EXPECT_THAT(test::statementsIn(written),
                    Contains("Xl1 en t[2] t[1] t[0] t[3] q[3] q[2] q[1] q[0] leaf"));
        // yosys calls bit 0 of a port a.0.
        const std::string ours = writeFile("ours.sp", test::readFile(written) + primitive);
        const std::string theirs =
            writeFile("theirs.sp", std::regex_replace(test::readFile(spice),
                                                      std::regex(R"(\b([A-Za-z_]\w*)\.(\d+)\b)"), "$1[$2]") +
                                       primitive);
        // Compares connections rather than text, as the two writers name and order things in their
        // own ways.
        EXPECT_THAT(test::sameCircuit(ours, theirs, "top"), StartsWith("same")) << arrays;
    }
}

TEST_F(EdifIn, NetlistsBringTheirInstancesAndNets)
{
    REQUIRE_SAMPLES();
    for (const std::string& file : test::samplesIn("edif")) {
        db::closeLibs();
        ASSERT_THAT(test::runSteps({"read-edif", file}), test::Succeeds());
        // Keywords may be in either case, so the text is lowered before forms are counted in it.
        const std::string text = cppToLower(test::readFile(file));
        // The search strings end in a blank, so "(instance " does not count instanceRef forms as
        // well.
        const auto countOf = [&](const char* start) {
            size_t count = 0;
            for (size_t at = 0; (at = text.find(start, at + 1)) != text.npos;)
                ++count;
            return count;
        };
        size_t instances = 0, nets = 0, terminals = 0;
        for (const cdb::library* each : *db::m_libs) {
            for (const cdb::cellView* view : each->cellViews()) {
                instances += view->getNumInsts();
                nets += view->getNumNets();
                for (const cdb::net* net : view->nets())
                    terminals += net->getNumInstPins();
            }
        }
        EXPECT_EQ(instances, countOf("(instance ")) << file;
        EXPECT_EQ(nets, countOf("(net ")) << file;
        // Each instanceRef puts one terminal on a net, so the counts agree only if no reference is
        // lost or merged with another.
        EXPECT_EQ(terminals, countOf("(instanceref ")) << file;

        // Written from the top and read again, every cell below it keeps its instances and nets.
        const auto viewsOf = [] {
            std::map<std::string, std::string> views;
            for (const cdb::library* each : *db::m_libs) {
                for (const cdb::cellView* view : each->cellViews()) {
                    // The key leaves out the view name, since a view can come back under another
                    // one.
                    views[cppFormat("%s/%s", each->libName(), view->cellName())] =
                        cppFormat("%zu %zu", view->getNumInsts(), view->getNumNets());
                }
            }
            return views;
        };
        // The top is defined last. The leaf cells have no views, which the writer reports.
        const cdb::cellView& top = *db::getLibByName("work")->cellViews().back();
        const std::string written = tempPath("written.edf");
        ASSERT_THAT(test::runSteps({"library", "work", "write-edif", written, "--cell", top.cellName(),
                                    "--view", top.viewName()}),
                    test::ExitsWith(1));
        // Taken before the libraries are closed, from the same database that was just written.
        const auto before = viewsOf();
        db::closeLibs();
        ASSERT_THAT(test::runSteps({"read-edif", written}), test::Succeeds());
        EXPECT_EQ(viewsOf(), before) << file;
    }
    // Members count from the left of the range, which is a[0:1].
    EXPECT_THAT(circuitOf(find("work", "level1", "level1")), Contains("net alpha[0] omaga.a[1]"));
}

} // namespace
