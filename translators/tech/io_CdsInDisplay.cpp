// The display file. Each row begins with the device that it is meant for.

#include "translators/tech/cdsReader.h"

namespace io::tech {
namespace {

/// The rows for the screen that start like `pattern`.
std::vector<Item> screenRows(Item section, std::string_view pattern)
{
    std::vector<Item> rows = section.rows();
    std::erase_if(rows,
                  [&](Item row) { return !row.startsLike(pattern) || row.inside().text() != "display"; });
    return rows;
}

void reportSurplusRow(int line, int count, int size)
{
    db::error("Line %d: Stipple pattern Y bits (%d) greater than  X bits (%d)\n", line, count, size);
}

} // namespace

void CdsReader::parseDisplay(Item file)
{
    parseSections(*this, file,
                  {
                      {"drDefineColor", &CdsReader::parseColours},
                      {"drDefineStipple", &CdsReader::parseStipples},
                      {"drDefineLineStyle", &CdsReader::parseLines},
                      {"drDefinePacket", &CdsReader::parsePackets},
                  });
}

// ( display name red green blue [blink] )
void CdsReader::parseColours(Item section)
{
    const std::vector<Item> rows = screenRows(section, "(wwddd");
    for (const Item row : rows)
        m_display.addColour(row.words(), 1);
    reportCount(int(rows.size()), "colors");
}

// ( display name ( ( pixels ) ... ) )
void CdsReader::parseStipples(Item section)
{
    int count = 0;
    for (const Item row : screenRows(section, "(wn"))
        count += m_display.addStipple(row, row.fields()[1], reportSurplusRow);
    reportCount(count, "stipples");
}

// ( display name width ( dashes ) )
void CdsReader::parseLines(Item section)
{
    int count = 0;
    for (const Item row : screenRows(section, "(wn")) {
        if (const Items words = row.words(); words.count() > 3)
            count += m_display.addLineStyle(words[1], words[2]);
    }
    reportCount(count, "linestyles");
}

// ( display name stipple lineStyle fillColour outlineColour [fillStyle] )
void CdsReader::parsePackets(Item section)
{
    int count = 0;
    for (const Item row : screenRows(section, "(wwwwwn")) {
        const Items words = row.words();
        const cdb::Packet names{words[2].name(), words[3].name(), words[4].name(), words[5].name()};
        count +=
            m_display.addPacket(words[1], {names, words.count() > 6 ? words[6].name() : "outlineStipple"});
    }
    reportCount(count, "packets");
    m_display.addDefaultPacket();
}

} // namespace io::tech
