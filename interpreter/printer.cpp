// The two ways to print an object: as a tree for debugging, and as a text that can be parsed again.

#include "interpreter/lexer.h"
#include "libcdb/db.h"

#include <cerrno>
#include <cstring>

namespace skill {
namespace {

std::string skill_escape_string(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        const size_t escape = escapedCharacters.find(c);
        if (escape != std::string_view::npos || c == '"' || c == '\\')
            escaped += '\\';
        escaped += escape != std::string_view::npos ? escapeLetters[escape] : c;
    }
    return escaped;
}

std::string escapeSymbol(std::string_view name)
{
    std::string escaped;
    for (const char c : name) {
        if (!isSymbolCharacter(c))
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

void dumpLine(skill_interp& interp, FILE* stream, int depth, const std::string& text)
{
    if (!stream)
        db::msgNoPrompt("%*s%s\n", 2 * depth, "", text.c_str());
    else if (std::fprintf(stream, "%*s%s\n", 2 * depth, "", text.c_str()) < 0)
        fail(interp, "Cannot write the program: %s", std::strerror(errno));
}

void skill_dump_obj(skill_interp& interp, const skill_obj* obj, FILE* stream, int depth)
{
    const Nesting nesting(interp);
    switch (skill_typeof(obj)) {
    case SKILL_NUMBER:
        return dumpLine(interp, stream, depth, obj->text);
    case SKILL_STRING:
        return dumpLine(interp, stream, depth, '"' + skill_escape_string(obj->text) + '"');
    case SKILL_SYMBOL:
        return dumpLine(interp, stream, depth, escapeSymbol(obj->text));
    case SKILL_LIST:
        dumpLine(interp, stream, depth, "(");
        for (const skill_obj* element : elementsOf(obj->cells))
            skill_dump_obj(interp, element, stream, depth + 1);
        return dumpLine(interp, stream, depth, ")");
    default:
        return;
    }
}

} // namespace

void skill_print_obj(skill_interp& interp, const skill_obj* obj, int depth)
{
    const Nesting nesting(interp);
    db::msgNoPrompt("%*s", 2 * depth, "");
    if (!obj)
        return db::msgNoPrompt("nil\n");
    switch (obj->kind) {
    case SKILL_NUMBER:
        return db::msgNoPrompt("NUM: \"%s\"\n", obj->text);
    case SKILL_STRING:
        return db::msgNoPrompt("STR: \"%s\"\n", obj->text);
    case SKILL_SYMBOL:
        return db::msgNoPrompt("SYM: \"%s\"\n", obj->text);
    case SKILL_LIST:
        if (!obj->cells)
            return db::msgNoPrompt("LST: nil\n");
        db::msgNoPrompt("LST: (\n");
        for (const skill_obj* element : elementsOf(obj->cells))
            skill_print_obj(interp, element, depth + 1);
        return db::msgNoPrompt("%*s)\n", 2 * depth, "");
    default:
        return;
    }
}

} // namespace skill

void skill_dump_prog(skill_interp* interp, skill_obj* obj, FILE* stream)
{
    skill::guarded(interp, [&] { skill::skill_dump_obj(*interp, obj, stream, 0); });
}
