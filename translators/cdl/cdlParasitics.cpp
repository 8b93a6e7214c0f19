/*
 * Decides which parasitic capacitors get no line of their own and writes their sums. absorb()
 * takes one capacitor at a time and, when lumping, adds its value to a sum kept for its pair of
 * nets; writeLumped() prints those sums, so it belongs after the last absorb(). The sums are keyed
 * by views of the net names, so the nets must outlive them.
 */
#include "translators/cdl/cdlParasitics.h"

#include "translators/common/spiceNumber.h"

namespace io {
namespace {

std::optional<double> numberIn(const cdb::dbProp& property)
{
    if (const auto* text = std::get_if<std::string>(&property.value))
        return spiceNumber(*text);
    if (const auto* integer = std::get_if<int>(&property.value))
        return *integer;
    if (const auto* number = std::get_if<double>(&property.value))
        return *number;
    return std::nullopt;
}

} // namespace

const cdb::dbProp* findParameter(const cdb::dbObj& owner, std::string_view name)
{
    for (const cdb::dbProp& property : owner.dbGetPropList()) {
        if (cppIsEqualNoCase(property.name, name))
            return &property;
    }
    return nullptr;
}

bool CdlParasitics::absorb(const cdb::inst& capacitor)
{
    const cdb::dbProp* property = findParameter(capacitor, m_options.capPropName);
    const std::optional<double> value = property ? numberIn(*property) : 0.0;
    // An expression can be neither compared nor added up.
    if (!value)
        return false;
    if (!m_options.lump)
        return property && m_options.threshold && *value < *m_options.threshold;

    const std::vector<cdb::instPin*> terminals = capacitor.instPins().snapshot();
    // A capacitor with both ends on one net has no effect, so it is taken without being added to a
    // sum.
    if (terminals.size() >= 2 && terminals[0]->getNet() != terminals[1]->getNet()) {
        const std::string_view first = terminals[0]->getNet()->name();
        const std::string_view second = terminals[1]->getNet()->name();
        // The names are put in order, so a capacitor from a to b and one from b to a share a sum.
        m_sums[std::minmax(first, second)] += *value;
    }
    return true;
}

void CdlParasitics::writeLumped(CdlText& out, std::string_view valuePrefix) const
{
    size_t number = 0;
    for (const auto& [nets, sum] : m_sums) {
        if (!m_options.threshold || sum > *m_options.threshold) {
            out << "CP" << number << ' ' << out.netName(nets.first) << ' ' << out.netName(nets.second) << ' '
                << valuePrefix << sum << '\n';
        }
        // Pairs below the threshold use up a number too, so the threshold does not change the
        // names of the others.
        ++number;
    }
}

} // namespace io
