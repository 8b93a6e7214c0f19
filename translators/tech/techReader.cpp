/*
 * Runs an import as one fixed sequence: library and units first, then the display file, the
 * technology file and, on request, the layer map. Derived readers supply the parsing of the first
 * two files, the splitting of a layer-map line and the choice of its layer, while the code here
 * checks numbers, stores stream pairs and words the messages. The steps share m_tech, which must
 * be set before a parser or a helper such as findLayer runs. A bad layer-map row is reported with
 * its line number and skipped, but a file that can't be opened ends the import with an exception.
 */
#include "translators/tech/techReader.h"

#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_streamreader.h"

#include <QFile>

#include <limits>

namespace io::tech {
namespace {

/// Announces a file and returns its text. An empty name stands for a file that was left out, which reads as
/// empty without a word.
std::string load(const char* kind, const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    const std::string name = QFile::encodeName(fileName).toStdString();
    std::optional<cppStreamReader> input;
    try {
        // The optional lets the stream be built inside the try block and still be there for
        // readAll below. Only a failure to open is reworded.
        input.emplace(name);
    } catch (const cppException&) {
        cppThrow("Can't open file " + name + "\n");
    }
    db::msg("Reading %s file %s\n", kind, name.c_str());

    std::string text = input->readAll();
    constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";
    // Left in place, the mark would become part of the first word, and a keyword at the very start
    // of the file would not be recognised.
    if (text.starts_with(byteOrderMark))
        text.erase(0, byteOrderMark.size());
    return text;
}

} // namespace

void TechReader::read(const QString& libName, const QString& displayFile, const QString& techFile,
                      unsigned int dbuPerUU, bool readLayerMap, const QString& layerMapFile)
{
    cdb::library& lib = *db::createLib(libName.toLatin1().toStdString());
    // Set before the files are parsed, so that a value stated in the technology file can replace
    // it.
    lib.setDbuPerUU(dbClamp(dbuPerUU));
    m_tech = lib.tech();
    m_displayFile = QFile::encodeName(displayFile).toStdString();

    const std::string display = load("display", displayFile);
    // The tokens view `display`, and the Item views a temporary vector that lives only until
    // parseDisplay returns, so a parser must copy whatever it keeps.
    parseDisplay(Item(tokenize(display, m_syntax)));
    const std::string technology = load("technology", techFile);
    const std::vector<Token> tokens = tokenize(technology, m_syntax);
    // A file left out is empty; one that holds something else, such as a file of another kind, is worth a
    // word.
    if (!parseTech(Item(tokens)) && !tokens.empty())
        db::warn("Technology file %s holds no section of a technology; nothing was read from it\n",
                 QFile::encodeName(techFile).constData());
    // Comes last, when m_tech already holds what the technology file gave and layers can be looked
    // up in it.
    if (readLayerMap)
        parseLayerMap(load("layer map", layerMapFile));
    db::msg("Done.\n");
}

void TechReader::parseLayerMap(std::string_view text)
{
    int count = 0;
    for (int line = 1; !text.empty(); ++line) {
        // The length includes the newline. For "ab\ncd" it is 3, then min(npos, 1) + 1 = 2 for the
        // last line, which has no newline. It is at least 1, so the loop ends.
        const size_t length = std::min(text.find('\n'), text.size() - 1) + 1;
        const auto fields = layerMapFields(text.substr(0, length));
        text.remove_prefix(length);
        if (fields.empty())
            continue;
        if (fields.size() != 4) {
            db::error("Line %d: Expecting %d tokens for stream layer, %d found\n", line, 4,
                      int(fields.size()));
            continue;
        }
        const LayerName layer{std::string(fields[0]), std::string(fields[1])};
        if (const auto mapping = parseMapping(line, layer, fields[2], fields[3])) {
            applyMapping(*mapping, layerMapLayer(*mapping));
            ++count;
        }
    }
    reportCount(count, "layer mappings");
}

std::optional<StreamMapping> TechReader::parseMapping(int line, LayerName layer, std::string_view stream,
                                                      std::string_view datatype)
{
    const auto streamNumber = cppToNumber<int>(stream);
    const auto datatypeNumber = cppToNumber<int>(datatype);
    if (!streamNumber || !datatypeNumber) {
        db::error("Line %d: Expecting a number for stream layer, %s found\n", line,
                  std::string(streamNumber ? datatype : stream).c_str());
        return std::nullopt;
    }
    // A stream number is 16 bits without a sign; one beyond them would land on another layer.
    const auto fits = [](int number) {
        return number >= 0 && number <= std::numeric_limits<uint16_t>::max();
    };
    if (!fits(*streamNumber) || !fits(*datatypeNumber)) {
        db::error("Line %d: Stream number %d is out of range 0 to 65535\n", line,
                  fits(*streamNumber) ? *datatypeNumber : *streamNumber);
        return std::nullopt;
    }
    // The cast keeps the 16 bits: 40000 is stored as -25536, and applyMapping casts it back to
    // uint16_t to print 40000.
    return StreamMapping{line, std::move(layer), {int16_t(*streamNumber), int16_t(*datatypeNumber)}};
}

void TechReader::applyMapping(const StreamMapping& mapping, int layer)
{
    if (layer >= 0)
        return m_tech->addLayerGDSPair(layer, mapping.pair);
    db::warn("Line %d: Invalid layer %s purpose %s for stream layer %u datatype %u, ignored!\n", mapping.line,
             mapping.layer.name.c_str(), mapping.layer.purpose.c_str(), uint16_t(mapping.pair.layer),
             uint16_t(mapping.pair.datatype));
}

std::string TechReader::inDisplayFile() const
{
    return m_displayFile.empty() ? "in the display file, which was left out" : "in " + m_displayFile;
}

int TechReader::findLayer(const LayerName& layer, int line) const
{
    const int number = m_tech->getLayerNum(layer.name, layer.purpose);
    if (number < 0) {
        db::warn("Line %d: Invalid layer %s purpose %s, ignored!\n", line, layer.name.c_str(),
                 layer.purpose.c_str());
    }
    return number;
}

int TechReader::createLayer(const LayerName& layer, int line)
{
    const int number = m_tech->createLayer(layer.name, layer.purpose);
    if (number < 0) {
        db::error("Line %d: No room for layer %s purpose %s\n", line, layer.name.c_str(),
                  layer.purpose.c_str());
    }
    return number;
}

void TechReader::reportCount(int count, const char* what)
{
    if (count > 0)
        db::info("Read %d %s\n", count, what);
}

} // namespace io::tech
