#pragma once

#include "translators/tech/displayTables.h"

#include <QString>

namespace io::tech {

/// A layer and the stream pair that a row gives it.
struct StreamMapping {
    int line = 0;
    LayerName layer;
    cdb::GdsPair pair;
};

/// What the readers of both tools' files have in common: the order of the three files, the tables of the
/// display file, and the layer-map file.
class TechReader {
public:
    virtual ~TechReader() = default;

    /// An empty file name leaves that file out.
    void read(const QString& libName, const QString& displayFile, const QString& techFile,
              unsigned int dbuPerUU, bool readLayerMap, const QString& layerMapFile);

protected:
    explicit TechReader(const Syntax& syntax) : m_syntax(syntax) {}

    virtual void parseDisplay(Item file) = 0;
    /// Reads the technology file. False when it holds no section that the reader knows.
    virtual bool parseTech(Item file) = 0;
    /// The fields of a line of the layer-map file, without its comment.
    virtual std::vector<std::string_view> layerMapFields(std::string_view line) const = 0;
    /// The layer that a line of the layer-map file is meant for, or -1.
    virtual int layerMapLayer(const StreamMapping& mapping) = 0;

    /// Reads layer, purpose, stream layer and datatype; reports a number that is none.
    static std::optional<StreamMapping> parseMapping(int line, LayerName layer, std::string_view stream,
                                                     std::string_view datatype);
    /// Gives `layer` the stream pair, or warns that it is negative.
    void applyMapping(const StreamMapping& mapping, int layer);

    /// The number of a layer, or -1 with a warning for the row at `line`.
    int findLayer(const LayerName& layer, int line) const;
    /// The number of a layer, which is made when it is missing; -1, with an error, when no number is left.
    int createLayer(const LayerName& layer, int line);

    /// Where the display file's entries are looked for, as a message says it: "in" and the file's name.
    std::string inDisplayFile() const;

    /// Tells how many entries a section had, if any.
    static void reportCount(int count, const char* what);

    cdb::techFile* m_tech = nullptr;
    DisplayTables m_display;

private:
    void parseLayerMap(std::string_view text);

    std::string m_displayFile;

    Syntax m_syntax;
};

} // namespace io::tech
