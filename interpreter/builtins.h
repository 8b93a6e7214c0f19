// What a built-in function is, and what it is given.
#pragma once

#include "interpreter/interpreter.h"

#include <span>

namespace skill {

/// A call of a built-in.
struct Call {
    skill_interp& interp;
    const char* name;
    /// Unevaluated.
    Objects arguments;

    /// The value of an argument.
    skill_obj* value(size_t index) const { return evaluate(interp, arguments[index]); }

    /// The arguments from `first` on.
    std::span<skill_obj* const> from(size_t first) const { return std::span(arguments).subspan(first); }

    /// Evaluates forms in order; the answer is the value of the last.
    skill_obj* run(std::span<skill_obj* const> forms) const
    {
        skill_obj* last = nullptr;
        for (skill_obj* form : forms)
            last = evaluate(interp, form);
        return last;
    }

    skill_obj* truth(bool holds) const { return holds ? interp.t : nullptr; }
};

/// Answers with the value of the call, or fails.
using Builtin = skill_obj* (*)(const Call&);

/// A built-in in the form of any other native function.
template <Builtin builtin>
void handlerOf(void* /*clientData*/, skill_interp* interp, skill_obj* call)
{
    guarded(interp, [&] {
        interp->result = builtin({*interp, skill_fcall_name(call), elementsOf(skill_fcall_args(call))});
    });
}

template <Builtin builtin, class... Names>
void define(skill_interp& interp, Names... names)
{
    for (const char* name : {names...})
        assign(interp, intern(interp, name), makeNative(interp, handlerOf<builtin>, nullptr));
}

void addLanguageBuiltins(skill_interp& interp);
void addTechnologyBuiltins(skill_interp& interp);

} // namespace skill
