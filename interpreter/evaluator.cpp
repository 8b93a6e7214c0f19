/*
 * Finds the value of an object by walking its tree. A symbol gives what it is bound to, a list
 * runs as a call, and other objects give themselves or null. A call passes from `evaluate` through
 * `skill_apply` to a native handler or a procedure, which evaluate the arguments in their turn.
 * Failures travel up as exceptions, and the calls they pass through put their names in front of
 * the message.
 */
#include "interpreter/interpreter.h"
#include "libcdb/db.h"

#include <utility>

namespace skill {
namespace {

/// Makes a call the current one for as long as it lives.
class CurrentCall {
public:
    CurrentCall(skill_interp& interp, skill_obj* call)
        : m_interp(interp), m_previous(std::exchange(interp.currentCall, call))
    {}
    ~CurrentCall() { m_interp.currentCall = m_previous; }
    CurrentCall(const CurrentCall&) = delete;
    CurrentCall& operator=(const CurrentCall&) = delete;

private:
    skill_interp& m_interp;
    skill_obj* m_previous;
};

skill_obj* valueOf(skill_interp& interp, const skill_obj& symbol)
{
    // `nil` has no cells, yet it is no error: its value is null. The error names the symbol's own
    // line, as a call may spread over several.
    if (!symbol.cells && &symbol != interp.nil) {
        interp.pendingErrorLine = symbol.line;
        fail(interp, "Symbol '%s' is unbound", symbol.text);
    }
    return skill_car(symbol.cells);
}

skill_obj* callNative(skill_interp& interp, const skill_obj& function, skill_obj* call)
{
    interp.result = nullptr;
    function.handler(function.clientData, &interp, call);
    // A handler reports an error through the status; the exception makes the callers unwind.
    if (interp.status != 0)
        throw Failure();
    return interp.result;
}

skill_obj* callProcedure(skill_interp& interp, const skill_obj& procedure, const skill_obj* call)
{
    // The arguments are evaluated before the scope opens, so they see the caller's bindings even
    // where a parameter has the same name. `skill_apply` has matched the counts, so `values[i]`
    // exists.
    Objects values = elementsOf(skill_fcall_args(call));
    for (skill_obj*& value : values)
        value = evaluate(interp, value);

    Scope scope(interp);
    const Objects parameters = elementsOf(skill_list_head(skill_car(procedure.cells)));
    for (size_t i = 0; i < parameters.size(); ++i)
        scope.bind(parameters[i], values[i]);
    return evaluate(interp, skill_cadr(procedure.cells));
}

/// The call that a list stands for: in (a + b), the outer parentheses only group.
skill_obj* ungrouped(skill_interp& interp, skill_obj* list)
{
    skill_obj* first = list->cells->head;
    if (list->cells->tail || !is(first, SKILL_LIST) || !first->infix)
        return list;
    if (!first->cells)
        fail(interp, "Bad operator");
    return first;
}

skill_obj* skill_apply(skill_interp& interp, skill_obj* list)
{
    if (!list->cells)
        return nullptr;
    skill_obj* call = ungrouped(interp, list);
    const skill_obj* name = call->cells->head;
    if (!is(name, SKILL_SYMBOL))
        fail(interp, "Not a function");

    const skill_obj* function = skill_symbol_value(name) ? skill_symbol_value(name) : interp.defaultFunction;
    if (!function) {
        db::warn("Function %s is unbound!\n", name->text);
        return nullptr;
    }
    if (function->kind != SKILL_FUNCTION)
        fail(interp, "Symbol '%s' is not a function", name->text);
    // The length of the call includes the name: f(a b) has length 3 and needs two parameters.
    // Native functions check their own arguments.
    if (!function->handler && skill_list_length(call) != 1 + skill_list_length(skill_car(function->cells)))
        fail(interp, "Incorrect number of arguments passed to '%s' function", name->text);

    try {
        return function->handler ? callNative(interp, *function, call)
                                 : callProcedure(interp, *function, call);
    } catch (...) {
        absorbException(interp);
    }
    failAgain(interp, cppFormat("Function '%s' failed.\n  ", name->text));
}

} // namespace

skill_obj* evaluate(skill_interp& interp, skill_obj* obj)
{
    if (is(obj, SKILL_SYMBOL))
        return valueOf(interp, *obj);
    if (!is(obj, SKILL_LIST))
        return is(obj, SKILL_FUNCTION) ? nullptr : obj;
    // Stands before the nesting, so that the error for too many levels names the line of this
    // call.
    const CurrentCall current(interp, obj);
    const Nesting nesting(interp);
    return skill_apply(interp, obj);
}

} // namespace skill
