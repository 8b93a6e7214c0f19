/*
 * Reads a LEF file in one pass by recursive descent and hands what it finds to the callbacks.
 * `lefrRead()` builds a grammar on top of the tokenizer and runs `library()`, which picks a
 * function by the first word of a statement. Most of these functions fill a local record until the
 * matching END and pass it on when it is complete, while a macro reports its parts as they are
 * read. Statements without a place in the records are skipped by keyword lists, and a word that
 * fits nowhere is refused, except in a layer. Functions share the position in the input, so each
 * must take exactly its own words, the closing semicolon or END included.
 */
#include "liblefdef/lefParser.h"

#include "liblefdef/tokenizer.h"

namespace LefDefParser {
namespace {

// The statements that are skipped, those that later versions have dropped among them. A word stands for every
// keyword that begins with it.
// clang-format off
const Keywords otherLibraryStatements = {
    "VERSION", "NAMESCASESENSITIVE", "DIVIDERCHAR", "MANUFACTURINGGRID", "USEMINSPACING", "CLEARANCEMEASURE",
    "MAXVIASTACK", "FIXEDMASK", "NOWIREEXTENSIONATPIN", "MINFEATURE", "DIELECTRIC", "UNIVERSALNOISEMARGIN",
    "EDGERATE", "ANTENNA", "INPUTPINANTENNASIZE", "OUTPUTPINANTENNASIZE", "INOUTPINANTENNASIZE", "&DEFINE"};
const Keywords otherViaStatements = {
    "VIARULE", "CUTSIZE", "LAYERS", "CUTSPACING", "ENCLOSURE", "ROWCOL", "ORIGIN", "OFFSET", "PATTERN",
    "FOREIGN", "PROPERTY"};
const Keywords otherRuleStatements = {"HARDSPACING", "USEVIA", "MINCUTS", "PROPERTY"};
// SPACING is listed although `layerStatement()` also reads it: it covers the statements after the
// first one, and SPACINGTABLE. MIN and MAX likewise stand for whole groups such as MINWIDTH and
// MAXWIDTH.
const Keywords otherLayerStatements = {
    "SPACING", "ARRAYSPACING", "MASK", "OFFSET", "DIAG", "AREA", "MIN", "MAX", "WIREEXTENSION",
    "PROTRUSIONWIDTH", "HEIGHT", "THICKNESS", "SHRINKAGE", "CAPMULTIPLIER", "DENSITYCHECK", "FILLACTIVESPACING",
    "ANTENNA", "CURRENTDEN", "ENCLOSURE", "PREFERENCLOSURE", "SLOT", "SPLITWIREWIDTH"};
// GENERAT is cut short to cover both GENERATE and GENERATOR.
const Keywords otherMacroStatements = {
    "PROPERTY", "FIXEDMASK", "EEQ", "LEQ", "SOURCE", "POWER", "CLOCKTYPE", "GENERAT", "FUNCTION", "BUFFER",
    "INVERTER"};
const Keywords otherPinStatements = {
    "ANTENNA", "PROPERTY", "TAPERRULE", "NETEXPR", "SUPPLYSENSITIVITY", "GROUNDSENSITIVITY", "MUSTJOIN",
    "FOREIGN", "LEQ", "POWER", "LEAKAGE", "CAPACITANCE", "RESISTANCE", "PULLDOWNRES", "TIEOFFR", "VHI", "VLO",
    "RISE", "FALL", "MAXDELAY", "MAXLOAD", "INPUTNOISEMARGIN", "OUTPUTNOISEMARGIN", "OUTPUTRESISTANCE",
    "CURRENTSOURCE", "IV_TABLES"};
// clang-format on
const Keywords orientations = {"N", "W", "S", "E", "FN", "FW", "FS", "FE"};

/// Each function is named after a statement, and begins behind that statement's keyword.
class LefGrammar : public Tokenizer {
public:
    LefGrammar(const Input& input, lefrCallbacks& callbacks) : Tokenizer(input), m_callbacks(callbacks) {}

    void library()
    {
        // END LIBRARY is optional, and stands in the middle of files that were joined.
        while (!peek().empty()) {
            if (accept("MACRO"))
                macro();
            else if (accept("LAYER"))
                layer();
            else if (accept("VIA"))
                m_callbacks.parseVia(via());
            else if (accept("SITE"))
                site();
            else if (accept("NONDEFAULTRULE"))
                nonDefaultRule();
            else if (accept("UNITS"))
                units();
            else if (accept("BUSBITCHARS"))
                m_callbacks.parseBusBitChars(ended(std::string(text())));
            else if (accept("PROPERTYDEFINITIONS"))
                propertyDefinitions();
            else if (accept("END"))
                expect("LIBRARY");
            else
                skipLibraryStatement();
        }
    }

private:
    void skipLibraryStatement()
    {
        // These blocks end with END and their own name, so the keyword is taken and the next word
        // is the name. SPACING and the sections beside it end with their keyword, as in END
        // SPACING. They are only looked at, and `name()` then reads the keyword itself as the name
        // to search for.
        if (acceptAny({"VIARULE", "ARRAY"}))
            skipBlock(name("a name"));
        else if (atAny({"SPACING", "IRDROP", "NOISETABLE", "CORRECTIONTABLE"}))
            skipBlock(name("a section"));
        else if (accept("BEGINEXT"))
            skipThrough("ENDEXT");
        else
            skipOneOf(otherLibraryStatements, "a LEF statement");
    }

    /// Skips a statement of these families, or an empty one.
    void skipOneOf(Keywords families, const char* expected)
    {
        if (!atFamily(families) && !at(";"))
            fail(expected);
        skipStatement();
    }

    /// Takes END and the name that must follow it.
    bool acceptEnd(std::string_view blockName)
    {
        // Without END no word is taken, so a loop can use this as its condition and go on with the
        // same word.
        if (!accept("END"))
            return false;
        // Words to match are given in upper case, so the name is converted first. Once END is
        // taken, a different name is an error and not a reason to go on with the block.
        if (!accept(cppToUpper(blockName)))
            fail('"' + std::string(blockName) + '"');
        return true;
    }

    /// The rest of a statement, with a blank between each two words.
    std::string words(const char* what)
    {
        // Takes one or two words, such as "CORE" or "PAD INPUT". A third one fails in `ended()`.
        std::string joined(name(what));
        if (!at(";"))
            joined += ' ' + std::string(name("\";\""));
        return ended(joined);
    }

    lefiPoint point()
    {
        // Parentheses are optional, but an opening one must be closed. The braces below make x be
        // read before y.
        const bool inParentheses = accept("(");
        const lefiPoint place{number(), number()};
        if (inParentheses)
            expect(")");
        return place;
    }

    lefiPoint size()
    {
        const double width = number();
        expect("BY");
        return ended(lefiPoint{width, number()});
    }

    // Flags are set and not cleared, so a second SYMMETRY statement adds to the first. The loop
    // takes the semicolon.
    void symmetry(lefiSymmetry& result)
    {
        while (!accept(";")) {
            if (accept("X"))
                result.x = true;
            else if (accept("Y"))
                result.y = true;
            else if (accept("R90"))
                result.r90 = true;
            else
                fail("X, Y, R90 or \";\"");
        }
    }

    void skipMask()
    {
        if (accept("MASK"))
            integer();
    }

    void units()
    {
        // Stays empty if the block has no DATABASE statement, and then `parseUnits` is not called.
        // With several of them the last one counts.
        std::optional<lefiUnits> database;
        while (!acceptEnd("UNITS")) {
            if (accept("DATABASE"))
                database = ended(lefiUnits{keyword("MICRONS"), number()});
            else
                skipStatement();
        }
        if (database)
            m_callbacks.parseUnits(*database);
    }

    void propertyDefinitions()
    {
        // Begin and end are reported even for an empty block, with the definitions between them in
        // the order of the file.
        m_callbacks.parsePropBegin();
        while (!acceptEnd("PROPERTYDEFINITIONS"))
            m_callbacks.parseProp(propertyDefinition());
        m_callbacks.parsePropEnd();
    }

    lefiProp propertyDefinition()
    {
        lefiProp property;
        property.propType = cppToLower(name("a kind of object"));
        property.propName = name("a property name");
        // Only the first letter of the type is kept: I, R, S or N. The whole word is checked
        // before that, or any word with a fitting first letter would pass.
        if (!atAny({"INTEGER", "REAL", "STRING", "NAMEMAPSTRING"}))
            fail("INTEGER, REAL or STRING");
        property.dataType = keyword("a type").front();
        if (accept("RANGE"))
            property.range = std::pair{number(), number()};
        // The default value is optional. Without one the property keeps its range, if it has any,
        // and its plain type letter.
        if (accept(";"))
            return property;
        if (property.dataType == 'I' || property.dataType == 'R')
            property.number = number();
        else
            property.string = text();
        // A STRING with a default value becomes 'Q', and one without returned above as 'S'.
        // NAMEMAPSTRING stays 'N' in both cases.
        if (property.dataType == 'S')
            property.dataType = 'Q';
        return ended(property);
    }

    void layer()
    {
        lefiLayer record;
        record.name = name("a layer name");
        while (!acceptEnd(record.name))
            layerStatement(record);
        m_callbacks.parseLayer(record);
    }

    void layerStatement(lefiLayer& record)
    {
        if (accept("TYPE")) {
            record.type = ended(keyword("a layer type"));
        } else if (accept("DIRECTION")) {
            record.direction = ended(keyword("a direction"));
        } else if (accept("WIDTH")) {
            record.width = ended(number());
        } else if (accept("PITCH")) {
            const double x = number();
            // A single number holds for both directions: "PITCH 0.2 ;" gives (0.2, 0.2) and "PITCH
            // 0.2 0.3 ;" gives (0.2, 0.3).
            record.pitch = ended(lefiPoint{x, at(";") ? x : number()});
        } else if (!record.spacing && accept("SPACING")) {
            // This branch is closed once a spacing is set. Later SPACING statements fall through
            // to the skipped ones, so they don't replace the first value. Conditions behind the
            // number are dropped.
            record.spacing = number();
            skipStatement();
        } else if (accept("RESISTANCE")) {
            record.resistance = valueUnlessTable("RPERSQ");
        } else if (accept("CAPACITANCE")) {
            record.capacitance = valueUnlessTable("CPERSQDIST");
        } else if (accept("EDGECAPACITANCE")) {
            record.edgeCap = ended(number());
        } else if (accept("PROPERTY")) {
            // One statement can hold several pairs of name and value. The braces keep the name
            // ahead of its value.
            while (!accept(";"))
                record.properties.push_back({std::string(name("a property name")), std::string(text())});
        } else if (acceptAny({"ACCURRENTDENSITY", "DCCURRENTDENSITY"})) {
            skipCurrentDensity();
        } else {
            // Layers carry many rules of their own, so a statement of none of them is skipped, not refused.
            if (!atFamily(otherLayerStatements) && !at(";"))
                reportSkipped("Unknown LAYER statement " + std::string(peek().substr(0, 60)));
            skipStatement();
        }
    }

    std::optional<double> valueUnlessTable(std::string_view unit)
    {
        // The unit word may be missing, so the result is ignored. "RPERSQ 0.38 ;" gives 0.38,
        // while a PWL table gives no value, as it cannot be put into one number.
        accept(unit);
        if (!at("PWL"))
            return ended(number());
        skipStatement();
        return std::nullopt;
    }

    /// Its table has a WIDTH statement that is not the layer's.
    void skipCurrentDensity()
    {
        name("PEAK, AVERAGE or RMS");
        // A number means a single statement, as in "AVERAGE 5.5 ;", and the last line skips its
        // rest. Otherwise statements are skipped until TABLEENTRIES, whose own entries the last
        // line skips. Stopping earlier would let `layerStatement()` take the table's WIDTH for the
        // layer's.
        const bool isTable = !atNumber();
        while (isTable && !accept("TABLEENTRIES"))
            skipStatement();
        skipStatement();
    }

    // Serves both the library and the non-default rules, so it returns the record and leaves it to
    // the caller whether to report or to store it.
    lefiVia via()
    {
        lefiVia record;
        record.name = name("a via name");
        while (!acceptEnd(record.name)) {
            if (accept("DEFAULT")) {
                // DEFAULT has no semicolon of its own, so nothing more is taken. The same goes for
                // GENERATED and TOPOFSTACKONLY below.
                record.isDefault = true;
            } else if (accept("RESISTANCE")) {
                record.resistance = ended(number());
            } else if (accept("LAYER")) {
                record.layers.push_back({ended(std::string(name("a layer name"))), {}});
            } else if (!record.layers.empty() && accept("RECT")) {
                skipMask();
                // A rectangle belongs to the last LAYER. The check for an empty list protects
                // `back()`, and a RECT ahead of any LAYER ends up in `skipOneOf()`, which refuses
                // it.
                record.layers.back().rects.push_back(ended(lefiBox{point(), point()}));
            } else if (accept("POLYGON")) {
                reportSkipped("POLYGON in a via");
                skipStatement();
            } else if (!acceptAny({"GENERATED", "TOPOFSTACKONLY"})) {
                skipOneOf(otherViaStatements, "a statement of a via");
            }
        }
        return record;
    }

    void nonDefaultRule()
    {
        lefiNonDefault rule;
        rule.name = name("a rule name");
        // A rule's END may stand without the rule's name.
        while (!accept("END")) {
            if (accept("LAYER"))
                rule.layers.push_back(ruleLayer());
            else if (accept("VIA"))
                rule.vias.push_back(via());
            else if (accept("SPACING"))
                skipBlock("SPACING");
            else
                skipOneOf(otherRuleStatements, "a statement of a non-default rule");
        }
        // Takes the name if it is there. If not, the next word is left for `library()` as the
        // start of a new statement.
        accept(cppToUpper(rule.name));
        m_callbacks.parseNonDef(rule);
    }

    // Unlike the rule around it, a layer must repeat its name behind END. Values that are not
    // given keep the defaults of the record.
    lefiNonDefault::Layer ruleLayer()
    {
        lefiNonDefault::Layer record;
        record.name = name("a layer name");
        while (!acceptEnd(record.name)) {
            if (accept("WIDTH"))
                record.width = ended(number());
            else if (accept("DIAGWIDTH"))
                record.diagWidth = ended(number());
            else if (accept("SPACING"))
                record.spacing = ended(number());
            else if (accept("WIREEXTENSION"))
                record.wireExtension = ended(number());
            else
                skipOneOf({"RESISTANCE", "CAPACITANCE", "EDGECAPACITANCE"}, "a statement of a rule's layer");
        }
        return record;
    }

    void site()
    {
        lefiSite record;
        record.name = name("a site name");
        while (!acceptEnd(record.name)) {
            if (accept("CLASS"))
                record.siteClass = words("a class");
            else if (accept("SYMMETRY"))
                symmetry(record.symmetry);
            else if (accept("SIZE"))
                record.size = size();
            else
                skipOneOf({"ROWPATTERN", "PROPERTY"}, "a statement of a site");
        }
        m_callbacks.parseSite(record);
    }

    void macro()
    {
        const std::string macroName(name("a macro name"));
        // The name is reported first, so that the callbacks for pins, obstructions, class, origin
        // and size know their macro. Symmetry, foreign cells and the site are collected in
        // `record` and follow at the end with `parseMacro`.
        m_callbacks.parseMacroBegin(macroName);
        lefiMacro record;
        while (!acceptEnd(macroName))
            macroStatement(record);
        m_callbacks.parseMacro(record);
    }

    void macroStatement(lefiMacro& record)
    {
        if (accept("PIN")) {
            pin();
        } else if (accept("OBS")) {
            m_callbacks.parseGeomObs(geometries());
        } else if (accept("CLASS")) {
            m_callbacks.parseClassType(words("a class"));
        } else if (accept("ORIGIN")) {
            m_callbacks.parseOrigin(ended(point()));
        } else if (accept("SIZE")) {
            m_callbacks.parseSize(size());
        } else if (accept("SYMMETRY")) {
            symmetry(record.symmetry);
        } else if (accept("FOREIGN")) {
            lefiForeign& foreign = record.foreigns.emplace_back();
            foreign.cell = name("a cell name");
            // The offset is optional, with or without parentheses, and an orientation is looked
            // for only behind an offset. "FOREIGN inv ;" keeps the defaults for both. A macro may
            // have several FOREIGN statements, and each adds an entry.
            if (at("(") || atNumber()) {
                foreign.offset = point();
                if (atAny(orientations))
                    foreign.orient = keyword("an orientation");
            }
            skipStatement();
        } else if (accept("SITE")) {
            record.siteName = name("a site name");
            // A pattern of positions may follow the site's name and is dropped. A later SITE
            // replaces the name.
            skipStatement();
        } else if (accept("DENSITY")) {
            // This block closes with a bare END, so there is no name for `skipBlock()` to search
            // for.
            skipThrough("END");
        } else if (accept("TIMING")) {
            skipBlock("TIMING");
        } else {
            skipOneOf(otherMacroStatements, "a statement of a macro");
        }
    }

    // Each PORT adds one list of geometries, in the order of the file. DIRECTION can have two
    // words, as in "OUTPUT TRISTATE", and is put into upper case. SHAPE may stand without a value,
    // which leaves it empty.
    void pin()
    {
        lefiPin record;
        record.name = name("a pin name");
        while (!acceptEnd(record.name)) {
            if (accept("PORT"))
                record.ports.push_back(geometries());
            else if (accept("DIRECTION"))
                record.direction = cppToUpper(words("a direction"));
            else if (accept("USE"))
                record.use = ended(keyword("a use"));
            else if (accept("SHAPE"))
                record.shape = ended(at(";") ? "" : keyword("a shape"));
            else
                skipOneOf(otherPinStatements, "a statement of a pin");
        }
        m_callbacks.parsePin(record);
    }

    // Reads the body of a PORT or of OBS up to a bare END. The result is a flat list in which a
    // `Layer` item applies to the shapes behind it: two layers with one rectangle each give Layer,
    // Rect, Layer, Rect. The order must therefore be kept.
    lefiGeometries geometries()
    {
        lefiGeometries items;
        for (bool hasLayer = false; !accept("END");) {
            if (accept("LAYER")) {
                items.push_back({lefiGeometry::Layer, std::string(name("a layer name")), {}});
                // From now on RECT and POLYGON are accepted. Before the first LAYER they reach
                // `skipOneOf()`, and the error then names LAYER as what was expected. A VIA needs
                // no layer.
                hasLayer = true;
                skipStatement();
            } else if (hasLayer && accept("RECT")) {
                shape(lefiGeometry::Rect, items);
            } else if (hasLayer && accept("POLYGON")) {
                shape(lefiGeometry::Polygon, items);
            } else if (accept("VIA")) {
                shape(lefiGeometry::Via, items);
            } else if (accept("PATH")) {
                reportSkipped("PATH in a macro");
                skipStatement();
            } else {
                skipOneOf({"WIDTH", "CLASS"}, hasLayer ? "a shape or END" : "LAYER");
            }
        }
        return items;
    }

    void shape(lefiGeometry::Kind kind, lefiGeometries& items)
    {
        // A mask stands ahead of both ITERATE and the points, so it has to go first.
        skipMask();
        if (accept("ITERATE")) {
            reportSkipped("ITERATE in a macro");
            return skipStatement();
        }
        // Every kind begins with a point. For a via that is its position, and the name comes
        // behind it.
        lefiGeometry item{kind, {}, {point()}};
        if (kind == lefiGeometry::Via)
            item.name = name("a via name");
        else
            item.points.push_back(point());
        // A polygon arrives here with two points and reads on until it has three or more and a
        // semicolon follows. With five points in the file, three are read here. If the third is
        // missing, `point()` fails on the semicolon.
        while (kind == lefiGeometry::Polygon && (item.points.size() < 3 || !at(";")))
            item.points.push_back(point());
        // The item is added after `ended()` has checked the end of the statement, so a malformed
        // shape does not get into the list.
        items.push_back(ended(std::move(item)));
    }

    lefrCallbacks& m_callbacks;
};

} // namespace

int lefrRead(const Input& input, lefrCallbacks& callbacks)
{
    // The grammar lives for one read, so nothing carries over from one file to the next.
    LefGrammar grammar(input, callbacks);
    return grammar.run(callbacks, [&] { grammar.library(); });
}

} // namespace LefDefParser
