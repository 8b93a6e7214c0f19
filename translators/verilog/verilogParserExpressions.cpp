// What stands in a connection or an assign, expanded to single bits.
#include "libcpp/cpp_exception.h"
#include "translators/verilog/verilogConstant.h"
#include "translators/verilog/verilogParser.h"

namespace io {
namespace {

// The depth grows by one for each open brace, as getExpression and getConcatenation call each
// other, so this bounds the recursion that the text can cause: 100 nested braces pass and the
// 101st throws.
constexpr int nestingLimit = 100;

// Nothing comes back when no number follows, with a minus sign already taken but the other token
// left, or when the number does not convert to an int.
std::optional<int> getIndex(VerilogLexer& lexer)
{
    const int sign = lexer.accept("-") ? -1 : 1;
    if (lexer.peek().kind != VerilogToken::Number)
        return std::nullopt;
    const std::optional<int> index = cppToNumber<int>(lexer.getToken().text);
    return index ? std::optional(sign * *index) : std::nullopt;
}

} // namespace

// The budget is shared by the whole file and must be charged before the bits are made, since a
// short text can ask for a huge expansion. For a name of 300 characters each bit costs 1 + 300 /
// 128 = 3.
void VerilogParser::spendBits(int64_t count, std::string_view name)
{
    // Each bit has its own copy of the name, so a long one counts for several.
    m_bitsLeft -= count * (1 + std::ssize(name) / 128);
    if (m_bitsLeft < 0)
        cppThrow(cppFormat("Vectors too wide for a file of this size at line %u\n", m_lexer.line()));
}

// "[7:0]" gives {7, 0}, and a single index such as "[5]" gives {5, 5}.
VerilogRange VerilogParser::getBusBits()
{
    const size_t start = m_lexer.cursor();
    m_lexer.expect("[");
    const std::optional<int> first = getIndex(m_lexer);
    const std::optional<int> last = m_lexer.accept(":") ? getIndex(m_lexer) : first;
    if (first && last && m_lexer.accept("]"))
        return {*first, *last};

    // The condition itself takes the tokens, through the "]" or up to the end of the text, so that
    // the message can quote the whole range.
    while (m_lexer.peek().kind != VerilogToken::End && !m_lexer.getToken().is("]")) {
    }
    db::errorNoPrompt("Bad bus bits %s\n", m_lexer.textFrom(start).c_str());
    throw VerilogFault("A range must be made of plain numbers");
}

void VerilogParser::getExpression(Bits& bits, size_t width, int depth)
{
    if (m_lexer.accept("{"))
        getConcatenation(bits, depth + 1);
    else if (m_lexer.peek().kind == VerilogToken::Number)
        getConstant(bits, width);
    else
        getSelection(bits);
}

// The caller has taken the opening brace; this takes the closing one. Bits are appended, so
// elements keep their order.
void VerilogParser::getConcatenation(Bits& bits, int depth)
{
    constexpr size_t integerWidth = 32;

    if (depth > nestingLimit)
        throw VerilogFault("Concatenations are nested too deeply");
    // A number right before a brace is a repeat count; any other number is an element.
    if (!m_lexer.peek(1).is("{") || m_lexer.peek().kind != VerilogToken::Number) {
        do
            getExpression(bits, integerWidth, depth);
        while (m_lexer.accept(","));
    } else if (const std::optional<int> count = getIndex(m_lexer)) {
        Bits repeated;
        getExpression(repeated, integerWidth, depth);
        // For {3{a}} with a of 2 bits this charges 6, before the copies are made.
        spendBits(*count * std::ssize(repeated));
        // An empty operand costs nothing above, so without the second test a huge count would loop
        // for no result.
        for (int i = 0; i < *count && !repeated.empty(); ++i)
            bits.insert(bits.end(), repeated.begin(), repeated.end());
    } else {
        throw VerilogFault("A repeat count must be a plain number");
    }
    m_lexer.expect("}");
}

void VerilogParser::getConstant(Bits& bits, size_t width)
{
    const std::string_view text = m_lexer.getToken().text;
    const std::optional<VerilogConstant> constant = VerilogConstant::parse(text);
    if (!constant)
        throw VerilogFault("Bad number " + std::string(text));
    if (constant->width)
        width = *constant->width;
    spendBits(static_cast<int64_t>(width));
    // Counting down puts the most significant bit first: 4'b0011 gives ground, ground, power,
    // power.
    while (width-- > 0) {
        const char bit = constant->bit(width);
        bits.push_back(bit == '1' ? m_power : bit == '0' ? m_ground : nullptr);
    }
}

void VerilogParser::getSelection(Bits& bits)
{
    const VerilogModule& module = m_current->module;
    const std::string_view name = m_lexer.getName();
    const VerilogRange* declared = module.rangeOf(name);
    const bool hasRange = m_lexer.peek().is("[");
    if (!declared && !hasRange)
        return bits.push_back(module.scalar(name));

    const VerilogRange range = hasRange ? getBusBits() : *declared;
    // Checking both ends is enough, as the bits between them then lie inside too. An undeclared
    // name with a range skips this check.
    if (declared && !(declared->contains(range.first) && declared->contains(range.last)))
        throw VerilogFault("Selection outside the range of " + std::string(name));
    spendBits(range.width(), name);
    for (int64_t position = 0; position < range.width(); ++position)
        bits.push_back(module.bit(name, range.at(position)));
}

} // namespace io
