// An interpreter's life, its status and errors, and the way from a text to a result.

#include "interpreter/builtins.h"
#include "libcdb/db.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

using namespace skill;

namespace {

constexpr size_t longestMessage = 16383;

/// An arena that lasts as long as the process.
cppArena& newArena()
{
    // The deque is never destroyed, and growth at its end moves no arena, so references given out
    // earlier stay good. The lock lets several threads make interpreters.
    static auto& arenas = *new std::deque<cppArena>;
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    return arenas.emplace_back();
}

void setError(skill_interp& interp, std::string_view message) noexcept
{
    // Reading the pending line also clears it, so it counts for one error.
    unsigned line = std::exchange(interp.pendingErrorLine, 0);
    if (line == 0 && interp.currentCall)
        line = interp.currentCall->line;
    interp.status = -1;
    interp.isTooDeep = false;
    try {
        std::string text = line > 0 ? cppFormat("Runtime error at line %u: ", line) : "Runtime error: ";
        interp.result = makeAtom(interp, SKILL_STRING, text.append(message));
    } catch (const std::bad_alloc&) {
        // When there is no memory for a string, a static object carries the message, so the result
        // is a string object even then.
        static skill_obj outOfMemory{SKILL_STRING, "Runtime error: Out of memory", {}, {}, {}, false, 0};
        interp.result = &outOfMemory;
    }
}

void formatError(skill_interp& interp, const char* format, va_list arguments) noexcept
{
    // If the formatting itself runs out of memory, `guarded` stores that as the error instead.
    guarded(&interp, [&] { setError(interp, cppFormatList(format, arguments).substr(0, longestMessage)); });
}

/// The text of the file. A zero byte, which no text holds, fails it as a binary file, which would otherwise
/// end the text there and leave a program that does nothing.
std::string readFile(skill_interp& interp, const char* path)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "r"), std::fclose);
    std::string text;
    // The loop ends at a zero byte as well as at the end of the file or a read error, as EOF is
    // negative. The checks below tell the three apart.
    for (int c = 0; file && (c = getc_unlocked(file.get())) > 0;)
        text += char(c);
    if (!file || std::ferror(file.get()))
        fail(interp, "%s: %s", path, std::strerror(errno));
    if (!std::feof(file.get())) {
        const auto line = std::ranges::count(text, '\n') + 1;
        fail(interp, "%s: a zero byte at line %td: this is not a text file", path, line);
    }
    return text;
}

void storeProgram(skill_interp& interp, std::string_view text)
{
    skill_obj* program = parse(interp, text);
    if (interp.status == 0)
        interp.result = program;
}

/// Evaluates the program that a parse has left as the result.
void runProgram(skill_interp& interp)
{
    if (interp.status != 0)
        return;
    if (interp.debug)
        skill_print_obj(interp, interp.result);
    skill_eval_obj(&interp, interp.result);
    if (interp.debug) {
        db::msgNoPrompt("*** RESULT: ");
        skill_print_obj(interp, interp.result);
    }
}

} // namespace

namespace skill {

void fail(skill_interp& interp, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    formatError(interp, format, arguments);
    va_end(arguments);
    throw Failure();
}

void failAgain(skill_interp& interp, const std::string& context)
{
    // The thousands of levels of a runaway recursion would push its cause off the end of the message.
    constexpr int levelsShown = 10;
    // While such an error unwinds, calls deeper than ten levels pass it on unchanged, and those
    // from depth 10 outwards add their context. `fail` then clears the flag, but by that time the
    // depth is within the ten.
    if (interp.isTooDeep && interp.depth > levelsShown)
        throw Failure();
    fail(interp, "%s%s", context.c_str(), skill_string_value(interp.result));
}

// Must be called from a catch block, as a bare `throw` with no exception in hand ends the process.
// A `Failure` means that the error is stored already.
void absorbException(skill_interp& interp) noexcept
{
    try {
        throw;
    } catch (const Failure&) {
        return;
    } catch (const std::exception& exception) {
        setError(interp, exception.what());
    } catch (...) {
        setError(interp, "Unknown exception");
    }
}

Nesting::Nesting(skill_interp& interp, int levels) : m_interp(interp), m_levels(levels)
{
    // Tested before the depth is raised: the destructor does not run for a constructor that
    // throws, so nothing may be taken by then. At depth 1960, 50 more levels make 2010 and fail.
    if (interp.depth + levels > limit) {
        setError(interp, message);
        // Must follow `setError`, which clears the flag.
        interp.isTooDeep = true;
        throw Failure();
    }
    interp.depth += levels;
}

} // namespace skill

skill_interp::skill_interp(void* clientData) : arena(newArena()), clientData(clientData)
{
    addLanguageBuiltins(*this);
    addTechnologyBuiltins(*this);
    nil = intern(*this, "nil");
    t = intern(*this, "t");
    // These evaluate to themselves, while `nil` is left without a value and `valueOf` makes an
    // exception for it.
    for (skill_obj* symbol : {t, intern(*this, "then"), intern(*this, "else")})
        assign(*this, symbol, symbol);
}

skill_interp* skill_create_interp(void* clientData)
{
    // No exception may reach the caller, and there is no interpreter yet to hold an error, so a
    // failure gives null.
    try {
        return new skill_interp(clientData);
    } catch (...) {
        return nullptr;
    }
}

void skill_destroy_interp(skill_interp* interp)
{
    delete interp;
}

void* skill_get_techfile(skill_interp* interp)
{
    return interp->clientData;
}

void skill_set_debug(skill_interp* interp, bool flag)
{
    interp->debug = flag;
}

void skill_set_skip_includes(skill_interp* interp, bool flag)
{
    interp->skipsIncludes = flag;
}

void skill_add_func(skill_interp* interp, const char* name, skill_handler handler, void* clientData)
{
    guarded(interp,
            [&] { assign(*interp, intern(*interp, name), makeNative(*interp, handler, clientData)); });
}

// A null handler takes the default away again; calls of unbound functions then warn and give null.
void skill_set_default(skill_interp* interp, skill_handler handler, void* clientData)
{
    guarded(interp,
            [&] { interp->defaultFunction = handler ? makeNative(*interp, handler, clientData) : nullptr; });
}

void skill_set_status(skill_interp* interp, int status)
{
    interp->status = status;
    // The flag belongs to the error that is being replaced, and would make `failAgain` drop the
    // context of a later one.
    interp->isTooDeep = false;
}

int skill_status(skill_interp* interp)
{
    return interp->status;
}

bool skill_ok(skill_interp* interp)
{
    return interp->status == 0;
}

skill_obj* skill_result(skill_interp* interp)
{
    return interp->result;
}

void skill_set_result(skill_interp* interp, skill_obj* obj)
{
    interp->result = obj;
}

const char* skill_set_string_result(skill_interp* interp, const char* text)
{
    guarded(interp, [&] { interp->result = makeAtom(*interp, SKILL_STRING, text); });
    // If the string could not be made, this is the text of the error that took its place.
    return interp->result->text;
}

void skill_set_error(skill_interp* interp, const char* message)
{
    setError(*interp, message);
}

void skill_format_error(skill_interp* interp, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    formatError(*interp, format, arguments);
    va_end(arguments);
}

void skill_parse_script(skill_interp* interp, const char* text)
{
    guarded(interp, [&] { storeProgram(*interp, text); });
}

void skill_parse_file(skill_interp* interp, const char* path)
{
    guarded(interp, [&] { storeProgram(*interp, readFile(*interp, path)); });
}

void skill_eval_script(skill_interp* interp, const char* text)
{
    skill_parse_script(interp, text);
    // The parse stops its own exceptions, so `runProgram` goes by the status to learn whether
    // there is a program to run.
    guarded(interp, [&] { runProgram(*interp); });
}

void skill_eval_file(skill_interp* interp, const char* path)
{
    skill_parse_file(interp, path);
    guarded(interp, [&] { runProgram(*interp); });
}

void skill_eval_obj(skill_interp* interp, skill_obj* obj)
{
    // An error left from before would make the next native call look failed, since `callNative`
    // goes by the status.
    skill_set_status(interp, 0);
    guarded(interp, [&] { interp->result = evaluate(*interp, obj); });
}
