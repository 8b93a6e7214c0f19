// Making objects, binding symbols, and looking inside both.

#include "interpreter/interpreter.h"

#include <utility>

using namespace skill;

namespace {

skill_obj* makeObject(skill_interp& interp, unsigned kind, skill_cons* cells = nullptr)
{
    auto* obj = new (interp.arena.allocate(sizeof(skill_obj))) skill_obj();
    obj->kind = kind;
    obj->cells = cells;
    return obj;
}

skill_cons*& bindingsOf(skill_interp& interp, skill_obj* symbol)
{
    if (!is(symbol, SKILL_SYMBOL))
        fail(interp, "Cannot assign value to a non-symbol");
    return symbol->cells;
}

void push(skill_interp& interp, skill_obj* symbol, skill_obj* value)
{
    skill_cons*& bindings = bindingsOf(interp, symbol);
    bindings = makeCons(interp, value, bindings);
}

} // namespace

namespace skill {

skill_obj* makeAtom(skill_interp& interp, unsigned kind, std::string_view text, unsigned line)
{
    skill_obj* atom = makeObject(interp, kind);
    atom->text = interp.arena.copy(text);
    atom->line = line;
    return atom;
}

skill_obj* makeList(skill_interp& interp, skill_cons* cells, unsigned line)
{
    skill_obj* list = makeObject(interp, SKILL_LIST, cells);
    list->line = line;
    return list;
}

skill_cons* makeCons(skill_interp& interp, skill_obj* head, skill_cons* tail)
{
    return new (interp.arena.allocate(sizeof(skill_cons))) skill_cons{head, tail};
}

skill_obj* makeProcedure(skill_interp& interp, skill_cons* parameters, skill_cons* body)
{
    if (!parameters && !body)
        return makeObject(interp, SKILL_FUNCTION);
    skill_obj* forms = makeList(interp, makeCons(interp, intern(interp, "progn"), body));
    return makeObject(interp, SKILL_FUNCTION, makeChain(interp, {makeList(interp, parameters), forms}));
}

skill_obj* makeNative(skill_interp& interp, skill_handler handler, void* clientData)
{
    skill_obj* function = makeObject(interp, SKILL_FUNCTION);
    function->handler = handler;
    function->clientData = clientData;
    return function;
}

skill_obj* intern(skill_interp& interp, std::string_view name)
{
    if (const auto found = interp.symbols.find(name); found != interp.symbols.end())
        return found->second;
    skill_obj* symbol = makeAtom(interp, SKILL_SYMBOL, name);
    interp.symbols.emplace(symbol->text, symbol);
    return symbol;
}

Objects elementsOf(const skill_cons* chain)
{
    Objects elements;
    for (; chain; chain = chain->tail)
        elements.push_back(chain->head);
    return elements;
}

skill_cons* makeChain(skill_interp& interp, const Objects& elements)
{
    skill_cons* chain = nullptr;
    for (size_t i = elements.size(); i-- > 0;)
        chain = makeCons(interp, elements[i], chain);
    return chain;
}

double numberOf(const skill_obj& obj)
{
    // By way of the wider type, a number beyond the range of a double becomes infinite instead of 0.
    const auto value = cppLeadingNumber<double>(obj.text);
    const bool hasExponent = std::string_view(obj.text).find_first_of("eE") != std::string_view::npos;
    return value == 0 && hasExponent ? double(cppLeadingNumber<long double>(obj.text)) : value;
}

void assign(skill_interp& interp, skill_obj* symbol, skill_obj* value)
{
    if (skill_cons* current = bindingsOf(interp, symbol))
        current->head = value;
    else
        push(interp, symbol, value);
}

void Scope::bind(skill_obj* symbol, skill_obj* value)
{
    push(m_interp, symbol, value);
    m_symbols.push_back(symbol);
}

Scope::~Scope()
{
    for (skill_obj* symbol : m_symbols)
        symbol->cells = skill_cdr(symbol->cells);
}

} // namespace skill

skill_obj* skill_get_symbol(skill_interp* interp, const char* name)
{
    return guarded(interp, [&] { return intern(*interp, name); });
}

skill_obj* skill_symbol(skill_interp* interp, const char* name)
{
    const auto found = interp->symbols.find(name);
    return found == interp->symbols.end() ? nullptr : found->second;
}

skill_obj* skill_nil(skill_interp* interp)
{
    return interp->nil;
}

skill_obj* skill_t(skill_interp* interp)
{
    return interp->t;
}

skill_obj* skill_make_number(skill_interp* interp, const char* text)
{
    return guarded(interp, [&] { return makeAtom(*interp, SKILL_NUMBER, text); });
}

skill_obj* skill_make_string(skill_interp* interp, const char* text)
{
    return guarded(interp, [&] { return makeAtom(*interp, SKILL_STRING, text); });
}

skill_obj* skill_make_list(skill_interp* interp, skill_cons* cells)
{
    return guarded(interp, [&] { return makeList(*interp, cells); });
}

skill_cons* skill_make_cons(skill_interp* interp, skill_obj* head, skill_cons* tail)
{
    return guarded(interp, [&] { return makeCons(*interp, head, tail); });
}

skill_obj* skill_make_function(skill_interp* interp, skill_cons* params, skill_cons* body)
{
    return guarded(interp, [&] { return makeProcedure(*interp, params, body); });
}

void skill_assign_value(skill_interp* interp, skill_obj* sym, skill_obj* value)
{
    guarded(interp, [&] { assign(*interp, sym, value); });
}

void skill_push_value(skill_interp* interp, skill_obj* sym, skill_obj* value)
{
    guarded(interp, [&] { push(*interp, sym, value); });
}

void skill_pop_value(skill_interp* interp, skill_obj* sym)
{
    guarded(interp, [&] {
        skill_cons*& bindings = bindingsOf(*interp, sym);
        if (!bindings)
            fail(*interp, "Symbol '%s' is unbound", sym->text);
        bindings = std::exchange(bindings->tail, nullptr);
    });
}

unsigned skill_typeof(const skill_obj* obj)
{
    return obj ? obj->kind : 0;
}

const char* skill_symbol_name(const skill_obj* obj)
{
    return is(obj, SKILL_SYMBOL) ? obj->text : "0";
}

const char* skill_number_value(const skill_obj* obj)
{
    return is(obj, SKILL_NUMBER) ? obj->text : "0";
}

const char* skill_string_value(const skill_obj* obj)
{
    return is(obj, SKILL_STRING) ? obj->text : "";
}

skill_obj* skill_symbol_value(const skill_obj* obj)
{
    return is(obj, SKILL_SYMBOL) ? skill_car(obj->cells) : nullptr;
}

const char* skill_fcall_name(const skill_obj* list)
{
    return skill_symbol_name(skill_car(skill_list_head(list)));
}

skill_cons* skill_fcall_args(const skill_obj* list)
{
    return skill_cdr(skill_list_head(list));
}

skill_cons* skill_list_head(const skill_obj* list)
{
    return is(list, SKILL_LIST) ? list->cells : nullptr;
}

unsigned skill_list_length(const skill_obj* list)
{
    unsigned length = 0;
    for (const skill_cons* cell = skill_list_head(list); cell; cell = cell->tail)
        ++length;
    return length;
}

skill_obj* skill_nthelem(int n, const skill_obj* list)
{
    const skill_cons* cell = n >= 1 ? skill_list_head(list) : nullptr;
    for (; cell && n > 1; --n)
        cell = cell->tail;
    return skill_car(cell);
}

skill_obj* skill_car(const skill_cons* cell)
{
    return cell ? cell->head : nullptr;
}

skill_cons* skill_cdr(const skill_cons* cell)
{
    return cell ? cell->tail : nullptr;
}

skill_obj* skill_cadr(const skill_cons* cell)
{
    return skill_car(skill_cdr(cell));
}

skill_cons* skill_cddr(const skill_cons* cell)
{
    return skill_cdr(skill_cdr(cell));
}

skill_obj* skill_caddr(const skill_cons* cell)
{
    return skill_car(skill_cddr(cell));
}
