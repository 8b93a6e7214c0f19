#pragma once

#include "host/arguments.h"
#include "host/context.h"

namespace host {

/// One step of a command line. It constructs a translator, passes its options, calls it and destroys it.
class Step {
public:
    virtual ~Step() = default;

    /// Binds the step's arguments to its members.
    virtual void declare(Arguments& arguments) = 0;

    /// Throws a `UsageError` for values that make no sense.
    virtual void check() const {}

    /// The step has failed when it throws, reports an error or sets `context.failed`.
    virtual void run(Context& context) = 0;
};

/// The steps that there are, in the order of the help text.
struct StepTable {
    struct Entry {
        const char* name;
        const char* summary;
        std::unique_ptr<Step> (*make)();
    };

    template <class ConcreteStep>
    void add(const char* name, const char* summary)
    {
        entries.push_back(
            {name, summary, []() -> std::unique_ptr<Step> { return std::make_unique<ConcreteStep>(); }});
    }

    std::vector<Entry> entries;
};

StepTable allSteps();

// One function, in one file, for each family of translators.
void addLibrarySteps(StepTable& table);
void addGdsSteps(StepTable& table);
void addTechSteps(StepTable& table);
void addOasisSteps(StepTable& table);
void addCdlSteps(StepTable& table);
void addLefDefSteps(StepTable& table);
void addVerifySteps(StepTable& table);
void addEdifSteps(StepTable& table);
void addDrawingSteps(StepTable& table);
void addVerilogSteps(StepTable& table);
void addEcoSteps(StepTable& table);
void addDspfSteps(StepTable& table);

} // namespace host
