// Multi-part path templates. After its name, a template has one part a line:
//
//     master path         layer width choppable endType beginExtension endExtension justification offset
//     offset subpath      layer width choppable separation justification begin end
//     enclosure subpath   layer enclosure choppable begin end
//     sub-rectangles      layer width length choppable separation justification space begin end gap
//
// The last three come in groups, in this order; nil stands for an empty group. Files differ in how they put
// parts and groups in parentheses, so the kind of a part is told from which of its fields are numbers.

#include "translators/tech/cdsReader.h"

namespace io::tech {
namespace {

enum class Group { OffsetSubpaths, EnclosureSubpaths, SubRectangles };

struct Part {
    int line = 0;
    LayerName layer;
    /// What follows the layer.
    Items fields;
    /// Whether a field refers to a parameter, in whatever form: techParam("w"), (techParam "w"), or within an
    /// expression.
    bool hasParameter = false;

    bool isEmptyGroup() const { return layer.name == "nil"; }
    double value(size_t index) const { return fields[index].number().value_or(0); }
};

/// The word or the list that begins at `at`, as far as the tokens go.
Item itemOf(std::span<const Token> tokens, size_t at)
{
    return Item(tokens.subspan(at, std::min(tokens[at].extent, tokens.size() - at)));
}

/// Reads the part whose layer is at `at`, up to the end of its list or its line.
Part takePart(std::span<const Token> tokens, size_t& at)
{
    const auto wordAt = [tokens](size_t index) { return Item(tokens.subspan(index, 1)); };
    Part part{tokens[at].line, {wordAt(at).name()}, {}};
    const Token& before = tokens[at - 1];
    ++at;
    if (part.isEmptyGroup())
        return part;
    if (before.isClosed && before.extent == 4 && tokens[at].kind == Token::Word && !wordAt(at).number()) {
        part.layer.purpose = wordAt(at).name();
        at += 2;
    }
    const auto isParameter = [](const Token& token) {
        return token.kind == Token::Parameter ||
               cppToLower(token.text).find("techparam") != std::string::npos;
    };
    for (; at < tokens.size() && !tokens[at].startsLine && tokens[at].kind != Token::Close;
         at += tokens[at].extent) {
        part.fields.add(wordAt(at));
        part.hasParameter |= std::ranges::any_of(itemOf(tokens, at).tokens(), isParameter);
    }
    return part;
}

std::vector<Part> partsOf(Item row)
{
    const auto tokens = row.inside().tokens();
    std::vector<Part> parts;
    for (size_t at = 1; at < tokens.size();) {
        if (tokens[at].kind == Token::Word)
            parts.push_back(takePart(tokens, at));
        else
            ++at;
    }
    return parts;
}

bool isSupported(const Part& part)
{
    if (part.hasParameter)
        db::error("MPP techParams not supported yet!\n");
    return !part.hasParameter;
}

/// The record of a part other than the master, still without its layer. Moves `group` on to the part's.
cdb::mppLayer subpartRecord(const Part& part, Group& group, int masterWidth, const Units& units)
{
    const bool hasLength = part.fields[1].number().has_value();
    const size_t choppable = hasLength ? 2 : 1;
    const bool isEnclosure = part.fields[choppable + 2].number().has_value();
    if (isEnclosure)
        group = Group::EnclosureSubpaths;
    else if (hasLength)
        group = Group::SubRectangles;

    cdb::mppLayer record{.width = units.truncated(part.value(0))};
    int reach = 0;
    if (group == Group::SubRectangles) {
        record.length = hasLength ? units.truncated(part.value(1)) : 0;
        record.space = units.truncated(part.value(choppable + 3));
        reach = -(record.length / 2);
    } else {
        record.width = dbClamp(int64_t(masterWidth) - record.width);
        reach = record.width / 2;
    }

    const bool hasOffsets = isEnclosure || group != Group::EnclosureSubpaths;
    const size_t offsets = choppable + (isEnclosure ? 1 : group == Group::OffsetSubpaths ? 3 : 4);
    record.begin = dbTruncate(units.exact(hasOffsets ? part.value(offsets) : 0) + reach);
    record.end = dbTruncate(units.exact(hasOffsets ? part.value(offsets + 1) : 0) + reach);
    return record;
}

} // namespace

/// A template that refers to a parameter ends the section; those before it stay.
void CdsReader::parseMPPs(Item section)
{
    int count = 0;
    for (const Item row : section.rows()) {
        const TemplateRead read = row.inside().isList() ? TemplateRead::Skipped : parseMPP(row);
        if (read == TemplateRead::Refused)
            return;
        count += read == TemplateRead::Created;
    }
    reportCount(count, "multipart paths");
}

CdsReader::TemplateRead CdsReader::parseMPP(Item row)
{
    const std::vector<Part> parts = partsOf(row);
    if (parts.empty())
        return TemplateRead::Skipped;
    if (!isSupported(parts.front()))
        return TemplateRead::Refused;
    const std::string_view name = row.inside().text();
    const auto add = [&](const Part& part, cdb::mppLayer record) {
        record.layer = findLayer(part.layer, part.line);
        if (record.layer >= 0)
            m_tech->lib()->addMPPLayer(name, record);
    };

    const Units units(*m_tech);
    const Part& master = parts.front();
    const int masterWidth = units.truncated(master.value(0));
    m_tech->lib()->createMPPRule(name);
    add(master, templateWire(-1, masterWidth, master.fields[2].name(), units.truncated(master.value(3)),
                             units.truncated(master.value(4))));

    Group group = Group::OffsetSubpaths;
    for (const Part& part : std::span(parts).subspan(1)) {
        if (part.isEmptyGroup())
            group = group == Group::OffsetSubpaths ? Group::EnclosureSubpaths : Group::SubRectangles;
        else if (!isSupported(part))
            return TemplateRead::Refused;
        else
            add(part, subpartRecord(part, group, masterWidth, units));
    }
    return TemplateRead::Created;
}

} // namespace io::tech
