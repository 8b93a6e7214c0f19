// One libFuzzer target for every reader and the interpreter. The format is chosen by name:
//
//   fuzz_readers --format=gds [LIBFUZZER_OPTION]... [CORPUS]...
//
// Each input is written to a file, read by the format's step, and what was read is written out again, through
// the command's own steps, on a fresh database.
#include "host/host.h"
#include "libcdb/db.h"
#include "tests/fuzz/fuzzFormats.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> steps;
std::string inputFile;
std::string outputFile;

[[noreturn]] void usage()
{
    std::string names;
    for (const auto& [name, format] : fuzz::formats)
        names += " " + name;
    std::fprintf(stderr, "fuzz_readers: give --format=NAME, one of%s\n", names.c_str());
    std::exit(2);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::string format;
    int kept = 0;
    for (int i = 0; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "--format=", 9) == 0)
            format = (*argv)[i] + 9;
        else
            (*argv)[kept++] = (*argv)[i];
    }
    *argc = kept;
    // Workers that libFuzzer starts for -jobs or -fork see only its own options.
    if (format.empty() && std::getenv("LAYOUTIO_FUZZ_FORMAT"))
        format = std::getenv("LAYOUTIO_FUZZ_FORMAT");
    setenv("LAYOUTIO_FUZZ_FORMAT", format.c_str(), 1);
    const auto found = fuzz::formats.find(format);
    if (found == fuzz::formats.end())
        usage();

    const std::string folder = "/tmp/layoutio-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    inputFile = folder + "/input";
    outputFile = folder + "/output";
    steps = fuzz::stepsOf(found->second, inputFile, outputFile, LAYOUTIO_SOURCE_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(inputFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::ostringstream out;
    std::ostringstream err;
    host::run(steps, out, err);
    db::closeLibs();
    return 0;
}
