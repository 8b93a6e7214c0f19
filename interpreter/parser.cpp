// The grammar. Blanks matter in two places: none stands before the "(" of a call, or after a prefix operator.
//
//     sequence   = [ expression { [ "," ] expression } ]
//     expression = [ prefix ] primary { infix expression }
//     primary    = string | number | symbol | symbol "(" sequence ")" | "(" sequence ")"

#include "interpreter/lexer.h"

#include <climits>

namespace skill {
namespace {

class Parser {
public:
    Parser(skill_interp& interp, std::string_view text) : m_interp(interp), m_lexer(interp, text) {}

    skill_obj* program()
    {
        skill_cons* items = sequence();
        if (m_lexer.kind() != TokenKind::End)
            m_lexer.syntaxError("Unexpected token at the end of input");
        return skill_cdr(items) ? call("progn", items) : skill_car(items);
    }

private:
    skill_obj* call(const char* function, skill_cons* arguments, unsigned line = 0)
    {
        return makeList(m_interp, makeCons(m_interp, intern(m_interp, function), arguments), line);
    }

    void skipBlanks()
    {
        while (m_lexer.kind() == TokenKind::Blank)
            m_lexer.next();
    }

    /// Drops the four tokens of include("file"), and the blank after them.
    bool skipInclude()
    {
        if (!m_interp.skipsIncludes || m_lexer.text() != "include")
            return false;
        for (int i = 0; i < 4; ++i)
            m_lexer.next();
        return true;
    }

    skill_cons* sequence()
    {
        skill_cons* items = nullptr;
        skill_cons** end = &items;
        for (skipBlanks(); m_lexer.kind() != TokenKind::Close && m_lexer.kind() != TokenKind::End;
             skipBlanks()) {
            if (skipInclude())
                continue;
            if (items && m_lexer.kind() == TokenKind::Comma)
                m_lexer.next();
            *end = makeCons(m_interp, expression(INT_MAX));
            end = &(*end)->tail;
        }
        return items;
    }

    /// Takes in the operators whose level is below `limit`.
    skill_obj* expression(int limit)
    {
        if (m_interp.depth >= Nesting::limit)
            m_lexer.syntaxError(Nesting::message);
        const Nesting nesting(m_interp);

        skill_obj* left = operand();
        for (skipBlanks(); m_lexer.op() && m_lexer.op()->infix && m_lexer.op()->level < limit;) {
            const Operator& op = *m_lexer.op();
            const unsigned line = m_lexer.line();
            m_lexer.next();
            skill_obj* right = expression(op.level);
            left = call(op.infix, makeCons(m_interp, left, makeCons(m_interp, right)), line);
            left->infix = true;
        }
        return left;
    }

    skill_obj* operand()
    {
        skipBlanks();
        const Operator* op = m_lexer.op();
        if (!op)
            return primary();
        if (!op->prefix)
            m_lexer.syntaxError("Bad unary operator");
        m_lexer.next();
        return call(op->prefix, makeCons(m_interp, primary()));
    }

    skill_obj* primary()
    {
        const unsigned line = m_lexer.line();
        switch (m_lexer.kind()) {
        case TokenKind::Open:
            return makeList(m_interp, parenthesised(), line);
        case TokenKind::String:
            return literal(SKILL_STRING);
        case TokenKind::Number:
            return literal(SKILL_NUMBER);
        case TokenKind::Symbol:
            return symbolOrCall();
        default:
            m_lexer.syntaxError("Expected constant, symbol, list, or function call");
        }
    }

    skill_obj* literal(unsigned kind)
    {
        skill_obj* atom = makeAtom(m_interp, kind, m_lexer.text(), m_lexer.line());
        m_lexer.next();
        return atom;
    }

    skill_obj* symbolOrCall()
    {
        const unsigned line = m_lexer.line();
        skill_obj* symbol = intern(m_interp, m_lexer.text());
        if (symbol->line == 0)
            symbol->line = line;
        m_lexer.next();
        if (m_lexer.kind() != TokenKind::Open)
            return symbol;
        return makeList(m_interp, makeCons(m_interp, symbol, parenthesised()), line);
    }

    skill_cons* parenthesised()
    {
        m_lexer.next();
        skill_cons* items = sequence();
        if (m_lexer.kind() != TokenKind::Close)
            m_lexer.syntaxError("Unbalanced parentheses");
        m_lexer.next();
        return items;
    }

    skill_interp& m_interp;
    skill_lexer m_lexer;
};

} // namespace

skill_obj* parse(skill_interp& interp, std::string_view text)
{
    return Parser(interp, text).program();
}

} // namespace skill
