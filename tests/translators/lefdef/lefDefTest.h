#pragma once

#include "tests/support/support.h"

namespace test {

inline std::string fixture(const std::string& name)
{
    return sourcePath("tests/translators/lefdef/" + name);
}

/// A written file without the comments at its top, which hold its name and the time.
inline std::string bodyOf(const std::string& path)
{
    const std::string text = readFile(path);
    return text.substr(text.find("VERSION"));
}

inline Strings operator+(Strings first, const Strings& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class LefDefTest : public DbTest {
protected:
    Outcome readLef(const std::string& text, const Strings& flags = {})
    {
        return runSteps(Strings{"--quiet", "read-lef", writeFile("in.lef", text)} + flags);
    }

    /// Reads the design "top" with these statements, and features.lef first if the library is empty.
    Outcome readDef(const std::string& statements, const Strings& flags = {})
    {
        if (lib().cells().empty())
            runSteps({"--quiet", "read-lef", fixture("features.lef")});
        const std::string file = writeFile("in.def", "DESIGN top ;\n" + statements + "\nEND DESIGN\n");
        return runSteps(Strings{"read-def", file} + flags);
    }

    static cdb::cellView& design() { return view("top", "autoLayout"); }

    static std::string nameOf(int layer)
    {
        return std::string(tech().getLayerName(layer)) + ':' + tech().getLayerPurpose(layer);
    }

    /// Each shape as its layer, or "via", and its box.
    template <class Range>
    static Strings describe(const Range& shapes)
    {
        Strings texts;
        for (const cdb::shape* shape : shapes) {
            const cdb::Rect box = shape->bBox();
            const bool isVia = shape->kind() == cdb::ObjKind::ViaInst;
            texts.push_back(cppFormat("%s %d %d %d %d", isVia ? "via" : nameOf(shape->layer()).c_str(),
                                      box.left, box.bottom, box.right, box.top));
        }
        return texts;
    }
};

} // namespace test
