// The inside of the interpreter. Here a failure is stored in the interpreter and then thrown as a `Failure`;
// `guarded` stops it at the exported functions.
#pragma once

#include "interpreter/skill.h"
#include "libcpp/cpp_alloc.h"
#include "libcpp/cpp_hash.h"
#include "libcpp/cpp_string.h"

struct skill_interp {
    explicit skill_interp(void* clientData);

    /// Holds all objects, and outlives the interpreter.
    cppArena& arena;
    std::unordered_map<std::string_view, skill_obj*, cppHasherString> symbols;
    skill_obj* t = nullptr;
    skill_obj* nil = nullptr;
    skill_obj* defaultFunction = nullptr;
    void* clientData;
    bool debug = false;
    bool skipsIncludes = false;

    int status = 0;
    skill_obj* result = nullptr;
    skill_obj* currentCall = nullptr;
    /// The line for the next error to name in place of that of the current call, or 0.
    unsigned pendingErrorLine = 0;
    /// The levels of nesting that are in use, and whether the current error is that there were too many.
    int depth = 0;
    bool isTooDeep = false;
};

namespace skill {

// Failures

struct Failure {};

[[noreturn]] void fail(skill_interp& interp, const char* format, ...) CPP_PRINTF(2);

/// Fails once more, with `context` in front of the current error.
[[noreturn]] void failAgain(skill_interp& interp, const std::string& context);

/// Makes the exception that is being handled the interpreter's error, unless it is a `Failure`.
void absorbException(skill_interp& interp) noexcept;

/// Runs `work`, and answers with null when that fails.
template <class Work>
auto guarded(skill_interp* interp, Work work) noexcept -> decltype(work())
{
    try {
        return work();
    } catch (...) {
        absorbException(*interp);
        return decltype(work())();
    }
}

/// Takes up levels of nesting for as long as it lives, and fails when there are none left. Parsing,
/// evaluating, loading and printing draw on the same levels, as they do on the same stack.
class Nesting {
public:
    static constexpr int limit = 2000;
    static constexpr const char* message = "Nesting is too deep";

    explicit Nesting(skill_interp& interp, int levels = 1);
    ~Nesting() { m_interp.depth -= m_levels; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    skill_interp& m_interp;
    int m_levels;
};

// Objects

inline bool is(const skill_obj* obj, unsigned kind)
{
    return obj && obj->kind == kind;
}

/// A number or a string.
skill_obj* makeAtom(skill_interp& interp, unsigned kind, std::string_view text, unsigned line = 0);
skill_obj* makeList(skill_interp& interp, skill_cons* cells, unsigned line = 0);
skill_cons* makeCons(skill_interp& interp, skill_obj* head, skill_cons* tail = nullptr);
skill_obj* makeProcedure(skill_interp& interp, skill_cons* parameters, skill_cons* body);
skill_obj* makeNative(skill_interp& interp, skill_handler handler, void* clientData);
skill_obj* intern(skill_interp& interp, std::string_view name);

/// The heads of a chain.
using Objects = std::vector<skill_obj*>;
Objects elementsOf(const skill_cons* chain);
skill_cons* makeChain(skill_interp& interp, const Objects& elements);

/// The number that the text of a number or a string begins with. A suffix is no scale.
double numberOf(const skill_obj& obj);

void assign(skill_interp& interp, skill_obj* symbol, skill_obj* value);

/// Bindings that last for as long as it lives.
class Scope {
public:
    explicit Scope(skill_interp& interp) : m_interp(interp) {}
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    void bind(skill_obj* symbol, skill_obj* value);

private:
    skill_interp& m_interp;
    Objects m_symbols;
};

// Parsing, evaluating and printing

/// The program that `text` holds; null when it holds none.
skill_obj* parse(skill_interp& interp, std::string_view text);

skill_obj* evaluate(skill_interp& interp, skill_obj* obj);

/// Prints the tree of an object, with the kind of each node, as messages.
void skill_print_obj(skill_interp& interp, const skill_obj* obj, int depth = 0);

} // namespace skill
