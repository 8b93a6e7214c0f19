// The formats of the fuzz target, and the command's steps for each.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fuzz {

/// The steps for one format; "IN" stands for the input's file, "OUT" for an output file and "SOURCE/" for
/// the source tree.
inline const std::map<std::string, std::vector<std::string>> formats = {
    {"gds", {"read-gds", "IN", "write-gds", "OUT", "write-gds", "OUT", "--max-vertices", "50"}},
    {"oasis", {"read-oasis", "IN", "write-oasis", "OUT", "write-gds", "OUT", "--max-vertices", "50"}},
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
    {"flatten-cdl", {"flatten-cdl", "IN", "OUT", "--top", "top"}},
    {"verilog", {"read-verilog", "IN", "write-verilog", "OUT"}},
    {"eco",
     {"read-verilog", "SOURCE/tests/fuzz/eco_base.v", "eco", "IN", "--cell", "top", "write-verilog", "OUT"}},
    {"edif", {"read-edif", "IN", "write-edif", "OUT"}},
    {"dspf", {"read-dspf", "IN", "write-gds", "OUT"}},
    {"calibre", {"read-calibre", "IN", "--cell", "top", "write-gds", "OUT"}},
    {"herc", {"read-herc", "IN", "--cell", "top", "write-gds", "OUT"}},
};

/// The command line of a format, quiet and going on after a failed step, with the placeholders filled in.
inline std::vector<std::string> stepsOf(const std::vector<std::string>& format, const std::string& input,
                                        const std::string& output, const std::string& sourceFolder)
{
    std::vector<std::string> steps = {"--quiet", "--keep-going"};
    for (std::string word : format) {
        if (word == "IN")
            word = input;
        else if (word == "OUT")
            word = output;
        else if (word.starts_with("SOURCE/"))
            word = sourceFolder + word.substr(6);
        steps.push_back(word);
    }
    return steps;
}

} // namespace fuzz
