/* A host written in C, as an editor's scripting layer would be: it sees the interpreter only through its
 * header and the exported functions of the library.
 *
 *     cHost FOLDER      writes a file into FOLDER and evaluates it; prints a line per check, fails on any */
#include "interpreter/skill.h"

#include <stdio.h>
#include <string.h>

static int passes = 0;
static int failures = 0;

static void check(int holds, const char* what)
{
    printf("%s: %s\n", holds ? "ok" : "FAILED", what);
    passes += holds;
    failures += !holds;
}

/* twice(x): a list of the value of x, two times. */
static void twice(void* calls, skill_interp* interp, skill_obj* call)
{
    ++*(int*)calls;
    skill_eval_obj(interp, skill_nthelem(2, call));
    if (!skill_ok(interp))
        return;
    skill_obj* value = skill_result(interp);
    skill_set_result(interp, skill_make_list(interp, skill_make_cons(interp, value,
                                                                     skill_make_cons(interp, value, NULL))));
}

static const char* errorOf(skill_interp* interp)
{
    return skill_string_value(skill_result(interp));
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: cHost FOLDER\n");
        return 2;
    }
    skill_interp* interp = skill_create_interp(NULL);
    check(interp != NULL, "an interpreter is made");

    int calls = 0;
    skill_add_func(interp, "twice", twice, &calls);
    skill_eval_script(interp, "x = 20 twice(x + 1)");
    skill_obj* result = skill_result(interp);
    check(skill_ok(interp) && skill_status(interp) == 0, "a text evaluates");
    check(skill_typeof(result) == SKILL_LIST && skill_list_length(result) == 2 && calls == 1,
          "a native function answers with a list");
    check(strcmp(skill_number_value(skill_nthelem(2, result)), "21") == 0, "its elements are the value");

    char path[4096];
    snprintf(path, sizeof path, "%s/host.il", argv[1]);
    FILE* file = fopen(path, "w");
    check(file != NULL, "the file is written");
    if (file) {
        fputs("procedure(area(w h) w * h)\narea(x 3)\n", file);
        fclose(file);
    }
    skill_eval_file(interp, path);
    check(skill_ok(interp) && strcmp(skill_number_value(skill_result(interp)), "60") == 0,
          "a file evaluates, and sees what the text defined");

    skill_eval_script(interp, "spacings((minWidth \"m1\" 0.1))");
    check(skill_status(interp) == -1 &&
              strstr(errorOf(interp), "There is no technology file to store into") != NULL,
          "without a technology file, storing into one is an ordinary error");
    skill_eval_script(interp, "1");
    check(!skill_ok(interp), "an error stays until the host clears it");
    skill_set_status(interp, 0);
    skill_eval_script(interp, "twice(");
    check(strncmp(errorOf(interp), "Syntax error at line 1", 22) == 0, "a syntax error names its line");

    skill_destroy_interp(interp);
    check(strcmp(skill_number_value(skill_nthelem(1, result)), "21") == 0, "results outlive the interpreter");

    printf("%d passed, %d failed\n", passes, failures);
    return failures != 0;
}
