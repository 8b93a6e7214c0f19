#include "host/steps.h"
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
        if (dbu.value_or(1) <= 0)
            throw UsageError("--dbu must be above 0");
    }

    void run(Context& context) override
    {
        const auto path = [](const std::optional<std::string>& name) {
            return QFile::decodeName(name.value_or("/dev/null").c_str());
        };
        const cdb::library& lib = context.library();
        Reader().read(QString::fromLatin1(lib.libName()), path(display), path(tech),
                      dbu.value_or(lib.dbuPerUU()), layerMap.has_value(), path(layerMap));
    }
};

} // namespace

void addTechSteps(StepTable& table)
{
    table.add<ReadTech<io_CdsIn>>("read-tech",
                                  "Reads display, technology and layer-map files in parentheses");
    table.add<ReadTech<io_LakerIn>>("read-laker", "Reads display, technology and layer-map files in braces");
}

} // namespace host
