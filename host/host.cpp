/*
 * Runs a command line of steps in two phases. First all the words are parsed: the options, then
 * each step with its arguments and its check, so bad usage anywhere ends the run before any step
 * has started. Then the steps run in order on one shared Context, and flags, logged errors and
 * exceptions decide whether each succeeded. Help and version texts leave the parsing as a thrown
 * Answer, which `run` prints and counts as success.
 */
#include "host/host.h"

#include "host/console.h"
#include "host/steps.h"
#include "host/window.h"
#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_module.h"
#include "translators/layoutio.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <ostream>
#include <span>

namespace host {
namespace {

struct Options {
    bool quiet = false;
    bool keepGoing = false;
    bool window = false;
};

/// Thrown for `--help` and `--version`, which end the run with a text.
struct Answer {
    std::string text;
};

std::string overview(const StepTable& table)
{
    std::string text = "Usage: layoutio [--quiet] [--keep-going] [--window] STEP [ARGS] [STEP [ARGS]]...\n\n"
                       "Runs the steps in order on one cell database in memory.\n\n"
                       "Options:\n"
                       "  --quiet        show warnings and errors only\n"
                       "  --keep-going   go on after a step has failed\n"
                       "  --window       show the readers' progress bars and abort buttons in a window\n"
                       "  --version      show the version\n\n"
                       "Steps (layoutio STEP --help lists a step's arguments):\n";
    for (const StepTable::Entry& entry : table.entries)
        text += cppFormat("  %-14s %s\n", entry.name, entry.summary);
    return text + "\nExit status: 0; 1 when a step failed; 2 for bad usage.\n";
}

/// Takes the options that stand before the first step off `words`.
Options parseOptions(Words& words, const StepTable& table)
{
    Options options;
    // Each pass drops one word, and the first word without a leading `-` ends the options. Of
    // `--quiet list --layers`, only `--quiet` is taken here; `--layers` is left for the step.
    for (; !words.empty() && words.front().starts_with('-'); words = words.subspan(1)) {
        const std::string& word = words.front();
        if (word == "--quiet")
            options.quiet = true;
        else if (word == "--keep-going")
            options.keepGoing = true;
        else if (word == "--window")
            options.window = true;
        else if (word == "--help" || word == "-h")
            throw Answer{overview(table)};
        else if (word == "--version")
            throw Answer{cppFormat("layoutio %s\n", layoutioVersion())};
        else
            throw UsageError("unknown option " + word);
    }
    return options;
}

/// A step of the command line, with its name.
struct NamedStep {
    std::string name;
    std::unique_ptr<Step> step;
    /// The name and the fixed arguments, which the progress of the step is shown with.
    std::string activity;
};

// Turns the words into steps that are filled and checked but not yet run. `Arguments::parse` must
// take the step's arguments off `words`, since the loop then reads the front word as the name of
// the next step. A throw discards the steps collected so far.
std::vector<NamedStep> parseSteps(Words words, const StepTable& table)
{
    if (words.empty())
        throw UsageError("no step given");
    std::vector<NamedStep> steps;
    while (!words.empty()) {
        const auto entry = std::ranges::find(table.entries, words.front(), &StepTable::Entry::name);
        if (entry == table.entries.end())
            throw UsageError("unknown step " + words.front());
        // The step lives on the heap, so the references to its fields stay good when the vector
        // grows and moves its NamedStep.
        steps.push_back({entry->name, entry->make(), entry->name});
        Step& step = *steps.back().step;
        Arguments arguments(entry->name, entry->summary);
        step.declare(arguments);
        words = words.subspan(1);
        // False is no error: it ends the run with the step's help and exit status 0, and the steps
        // named before it don't run either.
        if (!arguments.parse(words))
            throw Answer{arguments.help()};
        // The fields hold the user's values only after the parse, so the check can't come earlier.
        step.check();
        for (const std::string& value : arguments.fixedValues())
            steps.back().activity += " " + value;
    }
    return steps;
}

/// The toolkit's application object and, when asked for, the main window that an editor would have.
class Application {
public:
    /// Throws cppException when the window's module can't be loaded.
    explicit Application(bool withWindow)
    {
        // With a window, no application object is made here, so the module has to provide what the
        // toolkit needs. Without one, an existing object is reused, because Qt allows only one in
        // a process.
        if (withWindow)
            m_window = openWindow();
        else if (!QCoreApplication::instance())
            m_application = std::make_unique<QCoreApplication>(m_argc, m_argv);
    }

    // `m_argv` points into `m_name` of this very object, so a copy would point into the wrong one.
    // `runSteps` builds the object in place with `emplace`.
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    /// The module lies beside the command in the build tree, and beside liblayoutio where it is installed.
    static std::unique_ptr<Window> openWindow()
    {
        const std::filesystem::path folders[] = {
            cppExecutableFolder(), cppFolderOf(reinterpret_cast<const void*>(&layoutioVersion))};
        using Open = Window* (*)();
        // The symbol is a bare address, so nothing checks that the module's function has the type
        // `Open`. The window that it returns is owned here and deleted with the Application.
        return std::unique_ptr<Window>(reinterpret_cast<Open>(
            cppModuleSymbol(folders, "liblayoutio-window.so", "layoutioOpenWindow"))());
    }

    // QCoreApplication keeps referring to argc and argv after its constructor, so they are
    // members, declared before `m_application` in order to outlive it. The 8 letters of the name
    // and the closing zero make 9.
    int m_argc = 1;
    char m_name[9] = "layoutio";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_application;
    std::unique_ptr<Window> m_window;
};

/// Whether the step succeeded.
bool runStep(const NamedStep& named, Context& context, Console& console)
{
    Step& step = *named.step;
    console.setActivity(named.activity);
    // The count runs on through all the steps, so only its growth tells about this one: 2 before
    // and 3 after means a new error, 2 and 2 means none.
    const size_t errorsBefore = console.errorCount();
    // The steps share the context, and many never touch these flags. Without the reset, one failed
    // step would make later ones fail too under `--keep-going`.
    context.failed = context.errorsAreHarmless = false;
    db::resetElapsed();
    db::limitRepeats();
    // Exceptions end here as logged errors, so a step that throws still gets the flush and the
    // reports below, and the next step can follow.
    try {
        step.run(context);
    } catch (const cppException& exception) {
        db::error("%s", exception.what());
    } catch (const std::exception& exception) {
        db::error("System exception: %s", exception.what());
    }
    // Output may be buffered, so a full disk can show only at the flush. The flag is set besides
    // the error, since a step whose errors are harmless would pass otherwise.
    if (!context.out.flush()) {
        db::error("Can't write to standard output");
        context.failed = true;
    }
    db::reportRepeats();
    console.endLine();
    return !context.failed && (context.errorsAreHarmless || console.errorCount() == errorsBefore);
}

/// Says which step stopped the run, and which did not run after it.
std::string stopReport(std::span<const NamedStep> steps, size_t failed)
{
    // Steps are counted from 1 in the text: of three steps with `failed` 0, steps 2 and 3 are
    // listed, parted by a comma. The caller makes sure that at least one step is left to list.
    std::string notRun;
    for (size_t i = failed + 1; i < steps.size(); ++i)
        notRun += cppFormat("%s%s (step %zu)", i == failed + 1 ? "" : ", ", steps[i].name.c_str(), i + 1);
    return cppFormat(
        "layoutio: %s (step %zu) failed, so the run stopped; not run: %s. --keep-going runs them.\n",
        steps[failed].name.c_str(), failed + 1, notRun.c_str());
}

ExitStatus runSteps(const std::vector<NamedStep>& steps, const Options& options, std::ostream& out,
                    std::ostream& err, int terminalColumns)
{
    // The optional lets the `try` cover the construction alone, while the object lives until all
    // steps are done. A window that can't be opened ends the run before the first step.
    std::optional<Application> application;
    try {
        application.emplace(options.window);
    } catch (const cppException& exception) {
        err << "layoutio: --window: " << exception.what() << '\n';
        return Failure;
    }
    Console console(err, options.quiet, terminalColumns);
    Context context(out);
    // The callback refers to `console`, which is declared before `context` and so outlives it.
    context.errorCount = [&console] { return console.errorCount(); };
    ExitStatus status = Success;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!runStep(steps[i], context, console))
            status = Failure;
        // `status` never goes back to Success, so under `--keep-going` one failure decides the
        // exit status whatever follows. Otherwise the loop ends here, with a report only if steps
        // were left out.
        if (status == Failure && !options.keepGoing) {
            if (i + 1 < steps.size())
                err << stopReport(steps, i) << std::flush;
            break;
        }
    }
    return status;
}

} // namespace

ExitStatus run(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
               int terminalColumns)
{
    const StepTable table = allSteps();
    Options options;
    std::vector<NamedStep> steps;
    try {
        // `rest` is a view of `words`, not a copy. `parseOptions` moves its start to the first
        // step, which is where `parseSteps` must begin.
        Words rest = words;
        options = parseOptions(rest, table);
        steps = parseSteps(rest, table);
    } catch (const Answer& answer) {
        out << answer.text;
        return Success;
    } catch (const UsageError& error) {
        err << "layoutio: " << error.what() << "\nTry 'layoutio --help' or 'layoutio STEP --help'.\n";
        return BadUsage;
    }
    return runSteps(steps, options, out, err, terminalColumns);
}

} // namespace host
