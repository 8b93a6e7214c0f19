// The functions of the language itself. Numbers are held as text, with six significant digits once computed.

#include "interpreter/builtins.h"
#include "libcdb/db.h"

#include <algorithm>
#include <cstring>

namespace skill {
namespace {

struct Arity {
    size_t least;
    size_t most;
    const char* complaint;
};

constexpr Arity one{1, 1, "one argument"};
constexpr Arity two{2, 2, "two arguments"};
constexpr Arity oneOrTwo{1, 2, "one or two arguments"};
constexpr Arity oneOrMore{1, SIZE_MAX, "at least one argument"};
constexpr Arity twoOrMore{2, SIZE_MAX, "at least two arguments"};

// Counts the unevaluated arguments, so a call with the wrong number fails before any of them has
// had an effect.
void require(const Call& call, const Arity& arity)
{
    if (call.arguments.size() < arity.least || call.arguments.size() > arity.most)
        fail(call.interp, "Function '%s' requires %s", call.name, arity.complaint);
}

std::pair<skill_obj*, skill_obj*> bothValues(const Call& call)
{
    require(call, two);
    skill_obj* first = call.value(0);
    return {first, call.value(1)};
}

// Arithmetic

skill_obj* makeNumber(const Call& call, double value)
{
    // The rounding happens in the text: 1234567 becomes "1.23457e+06", and a later calculation
    // reads that back as 1234570.
    return makeAtom(call.interp, SKILL_NUMBER, cppFormat("%g", value));
}

// Evaluates the argument at every use, so it must be used once for an argument that has effects. A
// null value fails too.
double numberAt(const Call& call, size_t index, const char* role)
{
    const skill_obj* value = call.value(index);
    if (!is(value, SKILL_NUMBER))
        fail(call.interp, "%s is not a number", role);
    return numberOf(*value);
}

std::pair<double, double> bothNumbers(const Call& call)
{
    const auto [first, second] = bothValues(call);
    if (!is(first, SKILL_NUMBER))
        fail(call.interp, "First argument of `%s' is not a number", call.name);
    if (!is(second, SKILL_NUMBER))
        fail(call.interp, "Second argument of `%s' is not a number", call.name);
    return {numberOf(*first), numberOf(*second)};
}

skill_obj* skill_fn_plus(const Call& call)
{
    require(call, twoOrMore);
    // The sum is rounded once, at the end: plus(1000000 4 4) gives 1.00001e+06, where two nested
    // calls would round to 1e+06 both times.
    double sum = 0;
    for (size_t i = 0; i < call.arguments.size(); ++i)
        sum += numberAt(call, i, "Addend");
    return makeNumber(call, sum);
}

skill_obj* skill_fn_minus(const Call& call)
{
    require(call, one);
    return makeNumber(call, -numberAt(call, 0, "Addend"));
}

skill_obj* skill_fn_difference(const Call& call)
{
    const auto [first, second] = bothNumbers(call);
    return makeNumber(call, first - second);
}

skill_obj* skill_fn_times(const Call& call)
{
    require(call, twoOrMore);
    double product = 1;
    for (size_t i = 0; i < call.arguments.size(); ++i)
        product *= numberAt(call, i, "Miltiplier");
    return makeNumber(call, product);
}

skill_obj* skill_fn_quotient(const Call& call)
{
    require(call, twoOrMore);
    double quotient = numberAt(call, 0, "Divisor");
    for (size_t i = 1; i < call.arguments.size(); ++i) {
        const double divisor = numberAt(call, i, "Divisor");
        // A zero divisor ends in an error and not in an infinity. The first argument may be zero,
        // and the rest divide from left to right: quotient(12 3 2) is 12 / 3 / 2 = 2.
        if (divisor == 0)
            fail(call.interp, "Division by zero");
        quotient /= divisor;
    }
    return makeNumber(call, quotient);
}

// Comparisons and logic

template <class Order>
skill_obj* skill_fn_compare(const Call& call)
{
    const auto [first, second] = bothNumbers(call);
    return call.truth(Order()(first, second));
}

skill_obj* skill_fn_equal(const Call& call)
{
    const auto [first, second] = bothValues(call);
    // Covers two nulls, the same symbol and the same list, ahead of the type check. Beyond this,
    // numbers compare by value, so 1.0 equals 1, and two different lists or symbols fail.
    if (first == second)
        return call.interp.t;
    if (skill_typeof(first) != skill_typeof(second))
        fail(call.interp, "Arguments of `%s' must have same type", call.name);
    if (is(first, SKILL_NUMBER))
        return call.truth(numberOf(*first) == numberOf(*second));
    if (!is(first, SKILL_STRING))
        fail(call.interp, "Cannot compare values of this type");
    return call.truth(cppIsEqual(first->text, second->text));
}

skill_obj* skill_fn_nequal(const Call& call)
{
    // Errors of the comparison pass through and name this function, since `call.name` comes from
    // the call itself.
    return call.truth(!skill_fn_equal(call));
}

skill_obj* skill_fn_and(const Call& call)
{
    require(call, two);
    // The second argument is not evaluated when the first is null. The answer is `t`, not the
    // value that decided; `or` works alike, and skips the second when the first holds.
    return call.truth(call.value(0) && call.value(1));
}

skill_obj* skill_fn_or(const Call& call)
{
    require(call, two);
    return call.truth(call.value(0) || call.value(1));
}

skill_obj* skill_fn_not(const Call& call)
{
    require(call, one);
    return call.truth(!call.value(0));
}

// Control

skill_obj* skill_fn_progn(const Call& call)
{
    return call.run(call.arguments);
}

// if(condition form forms...), or if(condition then forms... [else forms...])
skill_obj* skill_fn_if(const Call& call)
{
    require(call, twoOrMore);
    // Without "then", one form is the branch for a condition that holds, and all forms after it
    // are the other branch.
    auto thenForms = call.from(1).first(1);
    auto elseForms = call.from(2);
    // The comparison by address relies on `intern` giving one object for a name.
    if (call.arguments[1] == intern(call.interp, "then")) {
        const auto forms = call.from(2);
        if (forms.empty())
            fail(call.interp, "Missing \"then\" branch");
        // In if(c then a b else d) the forms are a b else d: `elseAt` is 2, which leaves a b on
        // one side and d on the other. Without "else" it is the number of forms, and `min` keeps
        // the start of the empty rest in range.
        const size_t elseAt = std::ranges::find(forms, intern(call.interp, "else")) - forms.begin();
        thenForms = forms.first(elseAt);
        elseForms = forms.subspan(std::min(elseAt + 1, forms.size()));
    }
    skill_obj* condition = call.value(0);
    const auto branch = condition ? thenForms : elseForms;
    // An empty branch gives the value of the condition, which is null when it does not hold.
    return branch.empty() ? condition : call.run(branch);
}

skill_obj* skill_fn_unless(const Call& call)
{
    require(call, twoOrMore);
    return call.value(0) ? nullptr : call.run(call.from(1));
}

skill_obj* skill_fn_while(const Call& call)
{
    require(call, twoOrMore);
    // The condition is evaluated again before every round.
    while (call.value(0))
        call.run(call.from(1));
    return call.interp.t;
}

skill_obj* skill_fn_foreach(const Call& call)
{
    require(call, twoOrMore);
    if (!is(call.arguments[0], SKILL_SYMBOL))
        fail(call.interp, "Loop variable is not a symbol");
    skill_obj* list = call.value(1);
    if (!is(list, SKILL_LIST))
        fail(call.interp, "Bad value list");
    // `elementsOf` collects the heads beforehand, so the forms can change the list without
    // disturbing the loop. A scope for every round takes the binding back, also when a form fails.
    for (skill_obj* element : elementsOf(list->cells)) {
        Scope scope(call.interp);
        scope.bind(call.arguments[0], element);
        call.run(call.from(2));
    }
    return list;
}

/// Gives a value, but leaves nothing early.
skill_obj* skill_fn_return(const Call& call)
{
    return call.arguments.empty() ? nullptr : call.value(0);
}

skill_obj* skill_fn_load(const Call& call)
{
    require(call, oneOrTwo);
    skill_obj* path = call.value(0);
    if (!is(path, SKILL_STRING))
        fail(call.interp, "File path must be a string");
    // With a second argument no file is read: that argument stays unevaluated, and the answer is
    // the path.
    if (call.arguments.size() == 2) {
        db::warn("Cannot load password-protected file '%s'.\n", path->text);
        return path;
    }
    // Every round of a cycle of files keeps a whole program, so the cycle must end much sooner than a
    // recursion.
    const Nesting nesting(call.interp, 50);
    // The file runs in this interpreter, so its definitions stay. `skill_eval_file` stops
    // exceptions itself, so the status has to be checked and the failure thrown on. At 50 of the
    // 2000 levels for a load, no more than 40 can be nested.
    skill_eval_file(&call.interp, path->text);
    if (call.interp.status != 0)
        failAgain(call.interp, "Cannot load external file: ");
    return call.interp.result;
}

// Definitions and data

skill_obj* skill_fn_setq(const Call& call)
{
    require(call, two);
    if (!is(call.arguments[0], SKILL_SYMBOL))
        fail(call.interp, "First argument of '%s' must be a symbol", call.name);
    // Evaluated before the assignment, so x = x + 1 reads the old value, and a failure leaves x as
    // it was.
    skill_obj* value = call.value(1);
    assign(call.interp, call.arguments[0], value);
    return value;
}

// In procedure(f(a b) form) the first argument is the list f a b: its head is the name, its tail
// the parameters. Nothing is evaluated, and the assignment follows all the checks, so a bad
// definition leaves an earlier one in place.
skill_obj* skill_fn_procedure(const Call& call)
{
    require(call, oneOrMore);
    const skill_cons* signature = skill_list_head(call.arguments[0]);
    if (!signature)
        fail(call.interp, "Invalid function signature");
    if (!is(signature->head, SKILL_SYMBOL))
        fail(call.interp, "Function name must be a symbol");
    for (const skill_obj* parameter : elementsOf(signature->tail)) {
        if (!is(parameter, SKILL_SYMBOL))
            fail(call.interp, "Formal arguments must be symbols");
    }
    // The chain is made of all arguments, and its tail leaves out the signature.
    skill_cons* body = makeChain(call.interp, call.arguments)->tail;
    assign(call.interp, signature->head, makeProcedure(call.interp, signature->tail, body));
    return signature->head;
}

skill_obj* skill_fn_quote(const Call& call)
{
    require(call, one);
    return call.arguments[0];
}

skill_obj* skill_fn_list(const Call& call)
{
    Objects values;
    for (size_t i = 0; i < call.arguments.size(); ++i)
        values.push_back(call.value(i));
    return makeList(call.interp, makeChain(call.interp, values));
}

skill_obj* skill_fn_range(const Call& call)
{
    const auto [first, second] = bothValues(call);
    if (!is(first, SKILL_NUMBER) || !is(second, SKILL_NUMBER))
        fail(call.interp, "Arguments of '%s' must be numbers", call.name);
    // range(1 5) is a list of the two ends, not of the numbers between them. The number objects go
    // in as they are, without rounding.
    return makeList(call.interp, makeChain(call.interp, {first, second}));
}

// Text

skill_obj* skill_fn_strcat(const Call& call)
{
    // A few dozen doublings of a string would use up any memory.
    constexpr size_t longestString = size_t(1) << 20;
    require(call, twoOrMore);
    // Stays empty until a string turns up: nulls alone give null, while an empty string gives an
    // empty string. Nulls beside strings are skipped.
    std::optional<std::string> joined;
    for (size_t i = 0; i < call.arguments.size(); ++i) {
        const skill_obj* value = call.value(i);
        if (!value)
            continue;
        if (!is(value, SKILL_STRING))
            fail(call.interp, "Argument is not a string");
        if ((joined ? *joined : joined.emplace()).append(value->text).size() > longestString)
            fail(call.interp, "String is too long");
    }
    return joined ? makeAtom(call.interp, SKILL_STRING, *joined) : nullptr;
}

/// The text of the argument that a directive takes. A number is printed as it is written.
const char* directiveText(const Call& call, size_t index, char directive)
{
    // The index is the position in the call, where the format is 0, so the messages number the
    // other arguments from 1.
    if (index >= call.arguments.size())
        fail(call.interp, "Not enough arguments");
    const skill_obj* value = call.value(index);
    if (directive == 's' && !is(value, SKILL_STRING))
        fail(call.interp, "Argument #%d must be a string", int(index));
    if (directive != 's' && !is(value, SKILL_NUMBER))
        fail(call.interp, "Argument #%d must be a number", int(index));
    return value->text;
}

skill_obj* skill_fn_printf(const Call& call)
{
    constexpr size_t longestOutput = 4096;
    // The format is looked at unevaluated, so it has to be a literal string; for anything else
    // nothing is printed.
    if (call.arguments.empty() || !is(call.arguments[0], SKILL_STRING))
        return call.interp.t;

    const std::string_view format = call.arguments[0]->text;
    std::string output;
    size_t argument = 1;
    // With "%d%%" and 5, `++at` steps from the first sign to the d and "5" is added; the next pair
    // adds a single "%". A sign at the very end is printed as it is.
    for (size_t at = 0; at < format.size() && output.size() < longestOutput; ++at) {
        // A "%%" goes on to its second character.
        if (format[at] != '%' || at + 1 == format.size() || format[++at] == '%') {
            output += format[at];
        } else if (std::strchr("defgs", format[at])) {
            output += directiveText(call, argument++, format[at]);
        } else {
            // Another directive is printed as written, yet uses up its argument unevaluated, so
            // that later ones keep theirs: "%x %d" with 1 and 2 prints "%x 2".
            output += format.substr(at - 1, 2);
            ++argument;
        }
    }
    // The last piece may run past the limit, hence the cut. Passing the output through "%s" keeps
    // its percent signs from being read as directives. As printing comes last, a directive that
    // fails prints nothing.
    db::msgNoPrompt("%s", output.substr(0, longestOutput).c_str());
    return call.interp.t;
}

} // namespace

// The names in the lexer's table of operators, such as "leqp" for "<=", are among these, so a
// rename has to be made in both places.
void addLanguageBuiltins(skill_interp& interp)
{
    define<skill_fn_and>(interp, "and");
    define<skill_fn_difference>(interp, "difference");
    define<skill_fn_equal>(interp, "equal");
    define<skill_fn_foreach>(interp, "foreach");
    define<skill_fn_compare<std::greater_equal<>>>(interp, "geqp");
    define<skill_fn_compare<std::greater<>>>(interp, "greaterp");
    define<skill_fn_if>(interp, "if");
    define<skill_fn_compare<std::less_equal<>>>(interp, "leqp");
    define<skill_fn_compare<std::less<>>>(interp, "lessp");
    define<skill_fn_list>(interp, "list");
    define<skill_fn_load>(interp, "load");
    define<skill_fn_minus>(interp, "minus");
    define<skill_fn_nequal>(interp, "nequal");
    define<skill_fn_not>(interp, "not");
    define<skill_fn_or>(interp, "or");
    define<skill_fn_plus>(interp, "plus");
    define<skill_fn_printf>(interp, "printf");
    define<skill_fn_procedure>(interp, "procedure");
    define<skill_fn_progn>(interp, "progn");
    define<skill_fn_quote>(interp, "quote");
    define<skill_fn_quotient>(interp, "quotient");
    define<skill_fn_range>(interp, "range");
    define<skill_fn_return>(interp, "return");
    define<skill_fn_setq>(interp, "setq");
    define<skill_fn_strcat>(interp, "strcat");
    define<skill_fn_times>(interp, "times");
    define<skill_fn_unless>(interp, "unless");
    define<skill_fn_while>(interp, "while");
}

} // namespace skill
