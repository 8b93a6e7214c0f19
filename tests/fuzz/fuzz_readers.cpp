// One libFuzzer target for every reader and the interpreter. The format is chosen by name:
//
//   fuzz_readers --format=gds [LIBFUZZER_OPTION]... [CORPUS]...
//
// Each input is written to a file, read by the format's step, and what was read is written out again, through
// the command's own steps, on a fresh database.
#include "host/host.h"
#include "libcdb/db.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

/// The steps for one format; "IN" stands for the input's file and "OUT" for an output file.
const std::map<std::string, std::vector<std::string>> formats = {
    {"gds", {"read-gds", "IN", "write-gds", "OUT"}},
    {"oasis", {"read-oasis", "IN", "write-oasis", "OUT", "write-gds", "OUT"}},
    {"dxf", {"read-dxf", "IN", "write-dxf", "OUT", "write-gds", "OUT"}},
    {"vura", {"read-vura", "IN", "write-gds", "OUT"}},
    {"lef", {"read-lef", "IN", "write-lef", "OUT"}},
    {"def", {"read-def", "IN", "write-def", "OUT", "write-gds", "OUT"}},
    {"tech", {"read-tech", "--tech", "IN", "list", "--layers", "write-lef", "OUT"}},
    {"display", {"read-tech", "--display", "IN", "list", "--layers"}},
    {"layermap", {"read-tech", "--layer-map", "IN", "list", "--layers"}},
    {"laker", {"read-laker", "--tech", "IN", "--display", "IN", "list", "--layers"}},
    {"eval", {"eval", "IN", "list", "--layers", "write-lef", "OUT"}},
    {"cdl", {"read-cdl", "IN", "write-cdl", "OUT", "write-hnl", "OUT"}},
    {"flatten-cdl", {"flatten-cdl", "IN", "OUT"}},
    {"verilog", {"read-verilog", "IN", "write-verilog", "OUT"}},
    {"eco",
     {"read-verilog", "SOURCE/tests/fuzz/eco_base.v", "eco", "IN", "--cell", "top", "write-verilog", "OUT"}},
    {"edif", {"read-edif", "IN", "write-edif", "OUT"}},
    {"dspf", {"read-dspf", "IN", "write-gds", "OUT"}},
    {"calibre", {"read-calibre", "IN", "--cell", "top", "write-gds", "OUT"}},
    {"herc", {"read-herc", "IN", "--cell", "top", "write-gds", "OUT"}},
};

std::vector<std::string> steps;
std::string inputFile;
std::string outputFile;

[[noreturn]] void usage()
{
    std::string names;
    for (const auto& [name, format] : formats)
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
    const auto found = formats.find(format);
    if (found == formats.end())
        usage();

    const std::string folder = "/tmp/layoutio-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    inputFile = folder + "/input";
    outputFile = folder + "/output";
    steps = {"--quiet", "--keep-going"};
    for (std::string word : found->second) {
        if (word == "IN")
            word = inputFile;
        else if (word == "OUT")
            word = outputFile;
        else if (word.starts_with("SOURCE/"))
            word = LAYOUTIO_SOURCE_DIR + word.substr(6);
        steps.push_back(word);
    }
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
