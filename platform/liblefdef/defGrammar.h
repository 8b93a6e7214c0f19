#pragma once

#include "liblefdef/defParser.h"
#include "liblefdef/tokenizer.h"

namespace LefDefParser {

/// The recursive descent behind `defrRead`. Each function is named after a statement, and begins behind that
/// statement's keyword or "-".
class DefGrammar : public Tokenizer {
public:
    DefGrammar(const Input& input, defrCallbacks& callbacks) : Tokenizer(input), m_callbacks(callbacks) {}

    void design();

private:
    // defParser.cpp
    void statement();
    void skipDesignStatement();
    void units();
    void row();
    void tracks();
    void section(defiSection kind);
    void record(defiSection kind);
    void via();
    bool viaRuleOption(defiVia::Rule& rule);
    void style();
    void nonDefaultRule();
    defiNonDefault::Layer ruleLayer();
    void region();
    void component();
    void pin();
    bool portOption(defiPin::Port& port);
    void blockage();
    void group();

    /// Takes the "+" before an option and gives true, or the ";" behind the last one and gives false.
    bool nextOption();
    /// Skips an option whose keyword begins with one of `families`.
    void skipOneOf(Keywords families, const char* expected);
    bool acceptPlacement(defiPlacement& placement);
    std::optional<defiOrient> acceptOrient();
    defiOrient orient();
    defiPoint pair() { return {integer(), integer()}; }
    defiPoint coordinates();
    defiPoint point();
    /// At least `least` points, and as many more as there are.
    defiPoints points(size_t least);
    /// What follows RECT or POLYGON in a via or a special net.
    defiShape layerShape(bool isRect);

    // defNets.cpp
    void net(bool isSpecial);
    void connections();
    void netOption(bool isSpecial);
    bool specialShapeOption();
    void wiring(bool isSpecial);
    void pathOptions();
    void routingPoints();
    void routingPoint();
    void routingVia();
    defiPathItem& add(defiPathItem::Kind kind, std::string_view name = {});

    defrCallbacks& m_callbacks;
    /// What a "*" repeats.
    defiPoint m_lastPoint;
    /// Kept from net to net for the sake of its buffers.
    defiNet m_net;
    /// The MASK that the next shape of a special net is on.
    int m_shapeMask = 0;
};

} // namespace LefDefParser
