/* The interpreter of the list language in which technology and display files are written. The interface is
 * plain C.
 *
 * Nothing here throws: a failure sets the status to -1 and makes its text the result. An interpreter is used
 * by one thread at a time. Objects, cells and their texts are never freed, and outlive their interpreter. The
 * null object is false and every other one is true. */
#pragma once

#include "translators/common/api.h"

#include <stdbool.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct skill_interp skill_interp;
typedef struct skill_obj skill_obj;
typedef struct skill_cons skill_cons;

/** A native function. `call` is a list of the function's symbol and the arguments, unevaluated. It answers
 * through the interpreter's result and status. */
typedef void (*skill_handler)(void* clientData, skill_interp* interp, skill_obj* call);

enum { SKILL_NUMBER = 1, SKILL_STRING = 2, SKILL_SYMBOL = 3, SKILL_LIST = 4, SKILL_FUNCTION = 5 };

struct skill_obj {
    unsigned kind;
    /** A number as it is written, the characters of a string, or the name of a symbol. */
    const char* text;
    /** A list's elements; a symbol's bindings, the current one first; a procedure's parameters and body. */
    skill_cons* cells;
    skill_handler handler;
    void* clientData;
    /** Whether this list was written with an infix operator. */
    bool infix;
    /** The source line, or 0. A symbol has the one on which it was first met. */
    unsigned line;
};

struct skill_cons {
    skill_obj* head;
    skill_cons* tail;
};

/* Creation and set-up */

/** `clientData` is the `cdb::techFile` that the technology functions fill; without one they fail. The answer
 * is null when memory is short. */
LAYOUTIO_API skill_interp* skill_create_interp(void* clientData);
LAYOUTIO_API void skill_destroy_interp(skill_interp* interp);
/** The client data that the interpreter was created with. */
LAYOUTIO_API void* skill_get_techfile(skill_interp* interp);
/** Has each program, and its result, printed as a tree. */
LAYOUTIO_API void skill_set_debug(skill_interp* interp, bool flag);
/** Has the parser drop each include("file"). */
LAYOUTIO_API void skill_set_skip_includes(skill_interp* interp, bool flag);
/** Makes a native function the current value of `name`, which may be that of a built-in. */
LAYOUTIO_API void skill_add_func(skill_interp* interp, const char* name, skill_handler handler,
                                 void* clientData);
/** Sets, or with a null handler removes, the function that is called for names that have no value. */
LAYOUTIO_API void skill_set_default(skill_interp* interp, skill_handler handler, void* clientData);

/* Status, result and errors */

/** The status is 0 when all is well. After an error, set it to 0 before parsing anything more. */
LAYOUTIO_API void skill_set_status(skill_interp* interp, int status);
LAYOUTIO_API int skill_status(skill_interp* interp);
LAYOUTIO_API bool skill_ok(skill_interp* interp);
/** The value of the last evaluation, the program of the last parse, or a string that tells the error. */
LAYOUTIO_API skill_obj* skill_result(skill_interp* interp);
LAYOUTIO_API void skill_set_result(skill_interp* interp, skill_obj* obj);
/** Makes a copy of `text` the result, and returns the copy. */
LAYOUTIO_API const char* skill_set_string_result(skill_interp* interp, const char* text);
/** Fails with `message`, to which the line of the current call is added. */
LAYOUTIO_API void skill_set_error(skill_interp* interp, const char* message);
/** The same with a printf format. The message is cut at 16,383 characters. */
LAYOUTIO_API void skill_format_error(skill_interp* interp, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

/* Parsing and evaluation */

/** Makes the program the result, unless the status tells of an earlier error. A zero byte ends a file. */
LAYOUTIO_API void skill_parse_script(skill_interp* interp, const char* text);
LAYOUTIO_API void skill_parse_file(skill_interp* interp, const char* path);
/** Parses and, when the status is then 0, evaluates. */
LAYOUTIO_API void skill_eval_script(skill_interp* interp, const char* text);
LAYOUTIO_API void skill_eval_file(skill_interp* interp, const char* path);
/** Clears the status and makes the value of `obj` the result. */
LAYOUTIO_API void skill_eval_obj(skill_interp* interp, skill_obj* obj);
/** Writes `obj` in a form that can be parsed again; as a message when `stream` is null. */
LAYOUTIO_API void skill_dump_prog(skill_interp* interp, skill_obj* obj, FILE* stream);

/* Symbols and constructors. Texts are copied, and chains of cells are not. */

/** The symbol of that name, which is made, unbound, when it is missing. */
LAYOUTIO_API skill_obj* skill_get_symbol(skill_interp* interp, const char* name);
/** The symbol of that name, or null. */
LAYOUTIO_API skill_obj* skill_symbol(skill_interp* interp, const char* name);
/** The symbols nil, which evaluates to null but is not null itself, and t. */
LAYOUTIO_API skill_obj* skill_nil(skill_interp* interp);
LAYOUTIO_API skill_obj* skill_t(skill_interp* interp);
LAYOUTIO_API skill_obj* skill_make_number(skill_interp* interp, const char* text);
LAYOUTIO_API skill_obj* skill_make_string(skill_interp* interp, const char* text);
LAYOUTIO_API skill_obj* skill_make_list(skill_interp* interp, skill_cons* cells);
LAYOUTIO_API skill_cons* skill_make_cons(skill_interp* interp, skill_obj* head, skill_cons* tail);
/** A procedure over a chain of symbols and a chain of forms; with neither, a function that awaits a handler.
 */
LAYOUTIO_API skill_obj* skill_make_function(skill_interp* interp, skill_cons* params, skill_cons* body);

/* Bindings. Each fails for anything but a symbol. */

/** Replaces the current binding, or makes the first. */
LAYOUTIO_API void skill_assign_value(skill_interp* interp, skill_obj* sym, skill_obj* value);
/** Hides the current binding behind a new one, and brings it back. */
LAYOUTIO_API void skill_push_value(skill_interp* interp, skill_obj* sym, skill_obj* value);
LAYOUTIO_API void skill_pop_value(skill_interp* interp, skill_obj* sym);

/* Accessors */

/** The kind; 0 for null. */
LAYOUTIO_API unsigned skill_typeof(const skill_obj* obj);
/** The text; "0" for an object of another kind. */
LAYOUTIO_API const char* skill_symbol_name(const skill_obj* obj);
LAYOUTIO_API const char* skill_number_value(const skill_obj* obj);
/** The text; "" for an object of another kind. */
LAYOUTIO_API const char* skill_string_value(const skill_obj* obj);
/** The current value; null when there is none. */
LAYOUTIO_API skill_obj* skill_symbol_value(const skill_obj* obj);
/** The name of a list's first element, or "0"; and the elements after it. */
LAYOUTIO_API const char* skill_fcall_name(const skill_obj* list);
LAYOUTIO_API skill_cons* skill_fcall_args(const skill_obj* list);
/** A list's elements, and their number. */
LAYOUTIO_API skill_cons* skill_list_head(const skill_obj* list);
LAYOUTIO_API unsigned skill_list_length(const skill_obj* list);
/** Element `n`, counted from 1; null when there is none. */
LAYOUTIO_API skill_obj* skill_nthelem(int n, const skill_obj* list);
/** Heads and tails along a chain; null beyond its end. */
LAYOUTIO_API skill_obj* skill_car(const skill_cons* cell);
LAYOUTIO_API skill_cons* skill_cdr(const skill_cons* cell);
LAYOUTIO_API skill_obj* skill_cadr(const skill_cons* cell);
LAYOUTIO_API skill_cons* skill_cddr(const skill_cons* cell);
LAYOUTIO_API skill_obj* skill_caddr(const skill_cons* cell);

#ifdef __cplusplus
}
#endif
