/*
 * Feeds source text to the interpreter through its exported functions and compares what comes back
 * as a string. One fixture owns an interpreter for the length of a test; its helpers clear the
 * status, run a parse or an evaluation, and give the printed result or the error text, so many
 * tests are tables of source and expected string. Rows of a table share that interpreter, so
 * variables and procedures carry over from row to row. Output and warnings are read from the
 * messages and warnings the base fixture gathers. Later tests cover files, nesting limits, host
 * callbacks and the header as C.
 */
#include "interpreter/skill.h"
#include "tests/support/support.h"

#include <random>

using namespace test;
using testing::EndsWith;
using testing::StartsWith;

namespace {

// Prints an object the way the tables spell it, calling itself for list elements. String text is
// put between quotes without escaping, so a quote inside shows bare: the source "x\"q" appears as
// "x"q".
std::string show(const skill_obj* obj)
{
    // The type is asked before the null test, so skill_typeof() has to accept a null object and
    // must not call it a list.
    if (skill_typeof(obj) != SKILL_LIST)
        return !obj ? "null" : obj->kind == SKILL_STRING ? '"' + std::string(obj->text) + '"' : obj->text;
    std::string text;
    for (const skill_cons* cell = skill_list_head(obj); cell; cell = skill_cdr(cell))
        text += (text.empty() ? "" : " ") + show(skill_car(cell));
    return '(' + text + ')';
}

struct Language : DbTest {
    // Also runs after a test has destroyed the interpreter itself and left null here, so
    // destroying null must do nothing.
    ~Language() override { skill_destroy_interp(interp); }

    /// The result of an operation, or the text of its error.
    std::string outcomeOf(void (*operation)(skill_interp*, const char*), const std::string& argument)
    {
        // An error stays in the interpreter until the status is cleared; without this line one
        // failing row would spoil the rows after it.
        skill_set_status(interp, 0);
        operation(interp, argument.c_str());
        // Status -1 means the result is the error text, which is returned bare; a string result
        // comes back in quotes, so the two cannot be confused.
        return skill_status(interp) == -1 ? skill_string_value(skill_result(interp))
                                          : show(skill_result(interp));
    }
    std::string parse(const std::string& text) { return outcomeOf(skill_parse_script, text); }
    std::string eval(const std::string& text) { return outcomeOf(skill_eval_script, text); }

    skill_interp* interp = skill_create_interp(nullptr);
};

using Cases = std::vector<std::pair<std::string, std::string>>;

TEST_F(Language, Parses)
{
    // Programs come back in prefix form, wrapped in progn when there are several expressions.
    // Blanks matter: "2*x-1" is two expressions because -1 reads as a number, and "f (a + b)" is a
    // symbol followed by a list, not a call. Errors give line(column), both from 1, at the start
    // of the bad token: in "a\n  10um" that is 2(3). The last two rows fix the longest symbol at
    // 16383 characters.
    for (const auto& [text, program] : Cases{
             {" ; nothing", "null"},
             {"x = y + 1", "(setq x (plus y 1))"},
             {"a-b+c", "(plus (difference a b) c)"},
             {"a/b*c+d*e", "(plus (times (quotient a b) c) (times d e))"},
             {"a>b<c || !d && e:f", "(or (greaterp a (lessp b c)) (and (not d) (range e f)))"},
             {"2*x-1", "(progn (times 2 x) -1)"},
             {"-a*b", "(times (minus a) b)"},
             {"f(a, b) /* ) */ f (a + b), '(1)", "(progn (f a b) f ((plus a b)) (quote (1)))"},
             {R"((a\-b? . 1.5e-3u 10% "x\t\"\q"))", "(a-b? . 1.5e-3u 10% \"x\t\"q\")"},
             {"1.", "Syntax error at line 1(1): Invalid numeric constant (missing fractional part)"},
             {"1e+", "Syntax error at line 1(1): Invalid numeric constant (missing exponent)"},
             {"a\n  10um",
              "Syntax error at line 2(3): Invalid numeric constant (extra characters at the end)"},
             {"a \"b\\", "Syntax error at line 1(3): Unterminated string constant"},
             {"a /*/", "Syntax error at line 1(3): Unterminated comment"},
             {"(a))", "Syntax error at line 1(4): Unexpected token at the end of input"},
             {"f(a", "Syntax error at line 1(3): Unbalanced parentheses"},
             {"* a", "Syntax error at line 1(1): Bad unary operator"},
             {"- a", "Syntax error at line 1(2): Expected constant, symbol, list, or function call"},
             {"(a,)", "Syntax error at line 1(4): Expected constant, symbol, list, or function call"},
             {std::string(16383, 'a'), std::string(16383, 'a')},
             {std::string(16384, 'a'), "Syntax error at line 1(1): Symbol is too long"},
         })
        EXPECT_EQ(parse(text), program) << text;

    // With includes skipped, the calls vanish from the program even as arguments, so f keeps just
    // the 1.
    skill_set_skip_includes(interp, true);
    EXPECT_EQ(parse("f(include(\"a.tf\") 1 include(\"b.tf\"))"), "(f 1)");
}

TEST_F(Language, Evaluates)
{
    // Order of rows matters. The loop row leaves n at 0 + 5 + 10 + 20 = 35, and the fact row reads
    // that 35 back after its own n is gone. The pair row sets a to 1; in the next row seen() finds
    // 7 while hide(7) is running, since a called procedure sees its caller's bindings, and 1
    // afterwards.
    for (const auto& [text, value] : Cases{
             {"list(plus(1.5u 1 2) 1/3 minus(2) (7 - 2 + 1)*2 1:2 1e999+1)",
              "(4.5 0.333333 -2 12 (1 2) inf)"},
             {R"(list(1==1.0 "a"=="a" "a"!="b" nil==nil 1<2 2<=1 2>=2 1>2))", "(t t t t t null t null)"},
             {"list(nil && unbound, 1 || unbound, !nil, 1 && 2)", "(null t t t)"},
             {"list(if(nil 1 2 3) if(t then 1 2 else 3) if(nil then 1) if(5 then else 3))", "(3 2 null 5)"},
             {"list(unless(t 1) unless(nil 1 2) while(nil 1) progn() ())", "(null 2 t null null)"},
             {"n = 0 while(n < 5 n = n + 1) foreach(i '(10 20) n = n + i) n", "35"},
             {R"(list(strcat("a" nil "b") strcat(nil nil)))", "(\"ab\" null)"},
             {"procedure(fact(n) if(n < 2 1 n * fact(n - 1))) list(fact(5) n)", "(120 35)"},
             {"procedure(pair(a b) list(a b)) a = 1 b = 2 pair(b a)", "(2 1)"},
             {"procedure(seen() a) procedure(hide(a) return(0) seen()) list(hide(7) seen())", "(7 1)"},
             {"procedure(empty()) empty()", "null"},
             {"unknown(unbound)", "null"},
         })
        EXPECT_EQ(eval(text), value) << text;
    // One warning for the whole table. The unknown call also leaves its argument unevaluated, or
    // the unbound symbol would have been an error.
    EXPECT_THAT(warnings, testing::ElementsAre("Function unknown is unbound!\n"));
}

TEST_F(Language, Fails)
{
    // The messages are matched at their end because lines naming the failed outer calls come
    // first. The row that evaluates x follows two foreach loops over x that failed, so it also
    // shows that a failed loop leaves no binding behind.
    for (const auto& [text, message] : Cases{
             {"1/0", "Division by zero"},
             {"1*t", "Miltiplier is not a number"},
             {"1<t", "Second argument of `lessp' is not a number"},
             {"1!=\"a\"", "Arguments of `nequal' must have same type"},
             {"'a=='b", "Cannot compare values of this type"},
             {"if(t then)", "Missing \"then\" branch"},
             {"foreach(x nil 1)", "Bad value list"},
             {"not(1 2)", "Function 'not' requires one argument"},
             {"1=2", "First argument of 'setq' must be a symbol"},
             {"procedure(f(1))", "Formal arguments must be symbols"},
             {"procedure(f(a b) a) f(1)", "Incorrect number of arguments passed to 'f' function"},
             {"t(1)", "Symbol 't' is not a function"},
             {"(1 2)", "Not a function"},
             {R"(printf("%d"))", "Not enough arguments"},
             {R"(foreach(x '(1) printf("%d%s" 1 x)))", "Argument #2 must be a string"},
             {"x", "Symbol 'x' is unbound"},
             {R"(s = "a" while(t s = strcat(s s)))", "String is too long"},
             {"spacings()", "There is no technology file to store into"},
         })
        EXPECT_THAT(eval(text), EndsWith(message)) << text;

    EXPECT_EQ(eval("procedure(g()\n plus(1\n y))\ng()"),
              "Runtime error: Function 'progn' failed.\n"
              "  Runtime error at line 4: Function 'g' failed.\n"
              "  Runtime error: Function 'progn' failed.\n"
              "  Runtime error at line 2: Function 'plus' failed.\n"
              "  Runtime error at line 3: Symbol 'y' is unbound");
    // Calls the interpreter directly because eval() would clear the status first.
    skill_eval_script(interp, "1");
    EXPECT_FALSE(skill_ok(interp)) << "an error stays until the status is cleared";
}

TEST_F(Language, Prints)
{
    // %d prints the number as it was written, 1.5u. The unknown %q is printed as it stands but
    // still uses up its argument, which is not evaluated, so "b" goes to the next %s. A lone % at
    // the end is kept.
    eval(R"(printf("100%% %s %d %q %s %" "a" 1.5u unbound "b"))");
    EXPECT_EQ(std::exchange(messages, ""), "100% a 1.5u %q b %");

    // Unlike show(), the dump puts the escapes back, for the hyphen in a symbol as well as for the
    // tab and the quote in a string.
    parse(R"((a\-b "\t\"" (1)))");
    skill_dump_prog(interp, skill_result(interp), nullptr);
    EXPECT_EQ(std::exchange(messages, ""), "(\n  a\\-b\n  \"\\t\\\"\"\n  (\n    1\n  )\n)\n");

    skill_set_debug(interp, true);
    eval("list(())");
    EXPECT_EQ(messages, "LST: (\n  SYM: \"list\"\n  LST: nil\n)\n*** RESULT: LST: (\n  nil\n)\n");
}

TEST_F(Language, LoadsFiles)
{
    // The call is left without its closing parenthesis so that the cases below can close it or add
    // a second argument.
    const std::string load = "load(\"" + writeFile("a.il", "width = 3\n") + '"';
    // load() gives the value of the file's last expression, 3, and has to run before width is
    // read, since the file defines it: 3 * 3 = 9.
    EXPECT_EQ(eval(load + ") * width"), "9");
    eval(load + " \"secret\")");
    EXPECT_THAT(warnings, testing::ElementsAre(StartsWith("Cannot load password-protected file")));
    EXPECT_THAT(
        eval("load(\"/absent\")"),
        EndsWith("Cannot load external file: Runtime error at line 1: /absent: No such file or directory"));
    EXPECT_THAT(outcomeOf(skill_eval_file, tempPath("")), EndsWith("Is a directory"));
    for (const auto& [bytes, line] :
         {std::pair{std::string("\0\x01\x02", 3), 1}, std::pair{std::string("x = 1\ny = 2\0", 12), 2}}) {
        const std::string binary = writeFile("binary", bytes);
        EXPECT_EQ(outcomeOf(skill_eval_file, binary),
                  cppFormat("Runtime error: %s: a zero byte at line %d: this is not a text file",
                            binary.c_str(), line));
    }
}

TEST_F(Language, EveryKindOfRunawayNestingIsAnOrdinaryError)
{
    // A file that loads itself.
    const std::string cycle = "load(\"" + tempPath("cycle.il") + "\")";
    writeFile("cycle.il", cycle);
    std::string chain = "1";
    // Builds 1+1+1 and so on, which groups to the left into a tree 100,000 levels deep without a
    // single parenthesis.
    for (int i = 0; i < 100'000; ++i)
        chain += "+1";
    for (const std::string& text :
         {std::string(100'000, '('), chain, cycle, std::string("procedure(f(n) f(n)) f(1)")})
        EXPECT_THAT(eval(text), EndsWith("Nesting is too deep"));
    // The runaway f(n) had bound n once per level; as the error unwinds, those bindings must be
    // taken off again, leaving n without a value.
    EXPECT_EQ(skill_symbol_value(skill_symbol(interp, "n")), nullptr);
    // The limit must still leave room for ordinary recursion, here 500 calls deep.
    EXPECT_EQ(eval("procedure(down(n) if(n > 0 down(n - 1) n)) down(500)"), "0");

    // Nothing is evaluated here, so the limit has to hold without the evaluator's help.
    skill_parse_script(interp, chain.c_str());
    skill_dump_prog(interp, skill_result(interp), nullptr);
    EXPECT_THAT(skill_string_value(skill_result(interp)), EndsWith("Nesting is too deep"));

    // The fixed seed makes a failure repeatable. Three characters in four come from the 14 that
    // mean something to the parser, the rest are arbitrary bytes, and a zero byte ends the text
    // early. Results are not compared; the interpreter just has to survive.
    std::mt19937 random(1);
    for (int round = 0; round < 2000; ++round) {
        std::string noise(20, ' ');
        for (char& c : noise)
            c = random() % 4 ? "()\"\\'-+=1a. /*"[random() % 14] : char(random());
        eval(noise);
    }
}

TEST_F(Language, AHostAddsFunctionsAndNothingThatTheyThrowEscapes)
{
    // A handler receives the call unevaluated, with the function's name as element 1, so its first
    // argument is element 2 and must be evaluated here. On failure it returns at once and leaves
    // the error as the result.
    const skill_handler twice = [](void* calls, skill_interp* self, skill_obj* call) {
        ++*static_cast<int*>(calls);
        skill_eval_obj(self, skill_nthelem(2, call));
        skill_obj* value = skill_result(self);
        if (skill_ok(self))
            skill_set_result(
                self,
                skill_make_list(self, skill_make_cons(self, value, skill_make_cons(self, value, nullptr))));
    };
    int calls = 0;
    // Registering a name that is already built in replaces it.
    skill_add_func(interp, "minus", twice, &calls);
    EXPECT_EQ(eval("minus(1+1)"), "(2 2)");
    EXPECT_EQ(calls, 1);

    // The default handler is called for functions that have no definition; setting it back to null
    // below restores the unbound warning, which the next step needs.
    skill_set_default(
        interp,
        [](void*, skill_interp* self, skill_obj* call) {
            skill_format_error(self, "no %s", skill_fcall_name(call));
        },
        nullptr);
    EXPECT_THAT(eval("other()"), EndsWith("Runtime error at line 1: no other"));
    skill_set_default(interp, nullptr, nullptr);

    // The warning about the unbound function now throws from inside foreach. The exception must
    // turn into an ordinary error instead of passing through the C interface.
    const auto previous =
        db::setMessageSink([](db::Severity, std::string_view) { throw std::runtime_error("sink"); });
    EXPECT_THAT(eval("foreach(x '(1) other())"), EndsWith("sink"));
    db::setMessageSink(previous);
    // The loop's binding of x was undone when the exception passed, so there is no value left to
    // pop and the pop reports an error.
    skill_obj* x = skill_get_symbol(interp, "x");
    skill_pop_value(interp, x);
    EXPECT_STREQ(skill_string_value(skill_result(interp)), "Runtime error: Symbol 'x' is unbound");

    // A pushed value hides the assigned one until it is popped, after which x is 1 again.
    skill_assign_value(interp, x, skill_make_number(interp, "1"));
    skill_push_value(interp, x, skill_make_string(interp, "inner"));
    EXPECT_EQ(eval("x"), "\"inner\"");
    skill_pop_value(interp, x);
    // Leaves null for the fixture's destructor, which would otherwise destroy the interpreter a
    // second time.
    skill_destroy_interp(std::exchange(interp, nullptr));
    EXPECT_STREQ(skill_number_value(skill_symbol_value(x)), "1") << "objects outlive their interpreter";
}

TEST_F(Language, TheHeaderIsPlainC)
{
    // The tests include the header as C++, so C++-only syntax in it would pass unnoticed without
    // this separate check by a C compiler.
    EXPECT_THAT(runProgram({"cc", "-std=c11", "-Wall", "-Werror", "-fsyntax-only", "-I", sourcePath(""),
                            writeFile("host.c", "#include \"interpreter/skill.h\"\n")}),
                Succeeds());
}

} // namespace
