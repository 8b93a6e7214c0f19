/*
 * Turns each PINS record into a pin on its net, with one rectangle port for each rectangle of its
 * PORT statements. The record's name first loses any ".extra" suffix, so several records can feed
 * one pin; each rectangle then goes through its port's placement before it becomes a shape. In ECO
 * mode the set of cleared pins lasts across records, so only the first record of a pin removes old
 * ports and later ones add to the new.
 */
#include "translators/lefdef/io_DefInPin.h"

#include "translators/lefdef/words.h"

using namespace LefDefParser;

namespace {

/// Without PORT statements, DEF gives the further shapes of pin A as the pins A.extra1, A.extra2 and so on.
std::string baseName(const defiPin& record)
{
    constexpr std::string_view mark = ".extra";
    const std::string& name = record.pinName;
    // A name equal to the net's is taken as it stands, so pin A.extra1 on net A.extra1 keeps its
    // suffix.
    if (name == record.netName)
        return name;
    for (size_t at = name.find(mark); at != std::string::npos; at = name.find(mark, at + 1)) {
        // The mark counts only with text before it and a digit after it: "A.extra12" gives "A",
        // while ".extra1" and "A.extras" stay whole.
        if (at > 0 && cppIsDigit(name[at + mark.size()]))
            return name.substr(0, at);
    }
    return name;
}

} // namespace

void io_DefInPin::parse(const defiPin& record)
{
    cdb::pin* pin = findOrCreatePin(record);
    if (!pin)
        return;
    // A word that names no direction leaves the pin's present one; the use below follows the same
    // rule.
    pin->setDirection(io::directionNamed(record.direction).value_or(pin->direction()));
    pin->setUse(io::useNamed(record.use).value_or(pin->use()));
    if (record.special)
        pin->setSpecial(true);
    for (const defiPin::Port& port : record.ports) {
        const cdb::transform placement(io::orientOf(port.placement.orient),
                                       io_DefIn::toDbu(port.placement.point));
        for (const defiShape& rect : port.rects)
            createPort(*pin, rect.layer,
                       io_DefIn::placed(io_DefIn::toDbu(rect.points[0], rect.points[1]), placement));
    }
}

cdb::pin* io_DefInPin::findOrCreatePin(const defiPin& record)
{
    cdb::cellView& design = m_reader.design();
    const std::string name = baseName(record);
    if (!m_reader.isEcoPlaceMode())
        return design.dbCreatePin(name, design.dbCreateNet(record.netName), db_PinDirection::Input);

    // The net is only looked up here, not created, and a null pin is reported as a missing net.
    cdb::pin* pin = design.dbCreatePin(name, design.dbFindNetByName(record.netName), db_PinDirection::Input);
    if (!pin) {
        m_missingNets([&] {
            db::errorNoPrompt("Net %s does not exist for pin %s!\n", record.netName.c_str(), name.c_str());
        });
    } else if (m_cleared.insert(pin).second) {
        for (cdb::shape* port : pin->ports())
            design.dbDeleteObj(port);
    }
    return pin;
}

void io_DefInPin::createPort(cdb::pin& pin, const std::string& layerName, const cdb::Rect& box) const
{
    cdb::cellView& design = m_reader.design();
    const io_DefIn::Options& options = m_reader.m_options;
    design.dbCreatePort(&pin, design.dbCreateRect(box, m_reader.layerOf(layerName, "pin")));

    if (options.additionalPurpose &&
        !design.dbCreateRect(box, m_reader.tech().getLayerNum(layerName, options.purpose)))
        db::error("Can't find additional purpose %s for layer %s\n", m_reader.purpose(), layerName.c_str());

    if (options.genLabels) {
        const int layer = options.metLayers ? m_reader.layerOf(layerName, "text") : cdb::Layer::Text;
        design.dbCreateLabel(box.centre(), pin.name(), R0, options.labelSize, db_TextAlign::Centre, layer);
    }
}
