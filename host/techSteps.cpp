/*
 * Turns technology-file steps into calls of two readers and an interpreter, which work on the
 * context's current library. Both read steps are one template, which fits because the reader
 * classes take the same arguments in `read`. The third step runs a file through an interpreter
 * that it creates and destroys itself, and passes a failure on as an error.
 */
#include "host/steps.h"
#include "interpreter/skill.h"
#include "libcpp/cpp_exception.h"
#include "translators/tech/io_CdsIn.h"
#include "translators/tech/io_LakerIn.h"

#include <QFile>

namespace host {
namespace {

template <class Reader>
struct ReadTech : Step {
    std::optional<std::string> display;
    std::optional<std::string> tech;
    std::optional<std::string> layerMap;
    std::optional<int> dbu;

    void declare(Arguments& arguments) override
    {
        arguments.option("--display", display, "the display file; empty when left out");
        arguments.option("--tech", tech, "the technology file; empty when left out");
        arguments.option("--layer-map", layerMap, "the layer-map file; none when left out");
        arguments.option("--dbu", dbu, "database units per micron; the library's when left out");
    }

    void check() const override
    {
        // A left-out --dbu counts as 1 here and so passes; `run` then takes the library's own
        // value.
        if (dbu.value_or(1) <= 0)
            throw UsageError("--dbu must be above 0");
    }

    void run(Context& context) override
    {
        // An absent file becomes an empty name. The temporary string from `value_or` lives until
        // the return value is built, so its pointer must not be kept beyond this expression.
        const auto path = [](const std::optional<std::string>& name) {
            return QFile::decodeName(name.value_or("").c_str());
        };
        const cdb::library& lib = context.library();
        Reader().read(QString::fromLatin1(lib.libName()), path(display), path(tech),
                      dbu.value_or(lib.dbuPerUU()), layerMap.has_value(), path(layerMap));
    }
};

struct Eval : Step {
    std::string file;
    bool debug = false;
    bool skipIncludes = false;

    void declare(Arguments& arguments) override
    {
        arguments.required("FILE", file, "a display or technology file");
        arguments.flag("--debug", debug, "print the program and its result as trees");
        arguments.flag("--skip-includes", skipIncludes, "drop each include(\"file\") without a warning");
    }

    void run(Context& context) override
    {
        // The deleter destroys the interpreter on each way out of `run`, by exception too, and not
        // before the error text below has been read.
        const std::unique_ptr<skill_interp, void (*)(skill_interp*)> interp(
            skill_create_interp(context.library().tech()), skill_destroy_interp);
        cppCheckPointer(interp.get(), "interp");
        skill_set_debug(interp.get(), debug);
        skill_set_skip_includes(interp.get(), skipIncludes);
        skill_eval_file(interp.get(), file.c_str());
        // After a failure the result holds the message. It goes through %s so that a percent sign
        // in it is not taken for a format.
        if (!skill_ok(interp.get()))
            db::error("%s\n", skill_string_value(skill_result(interp.get())));
    }
};

} // namespace

void addTechSteps(StepTable& table)
{
    table.add<ReadTech<io_CdsIn>>("read-tech",
                                  "Reads display, technology and layer-map files in parentheses");
    table.add<ReadTech<io_LakerIn>>("read-laker", "Reads display, technology and layer-map files in braces");
    table.add<Eval>("eval", "Evaluates a display or technology file into the current library");
}

} // namespace host
