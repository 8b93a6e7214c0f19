// The EDIF reader: names and properties.
#include "translators/edif/reader.h"

namespace io::edif {
namespace {

constexpr int maxArraySize = 65536;

} // namespace

/// Takes apart an identifier, or the `name`, `rename`, `array` and `member` forms around one. Other forms
/// give an empty name.
Reader::Name Reader::readName(const Item& item)
{
    if (!item.isForm())
        return {item.word(), item.text()};
    if (!item.is(Keyword::Name) && !item.is(Keyword::Rename) && !item.is(Keyword::Array) &&
        !item.is(Keyword::Member))
        return {};

    Name name = readName(item[0]);
    if (item.is(Keyword::Array)) {
        // The database numbers bits in 16 bits; a wider array is taken as one object.
        name.arraySize = cppLeadingNumber<int>(item[1].word());
        if (name.arraySize > maxArraySize) {
            malformed(item);
            name.arraySize = 0;
        }
    } else if (item.is(Keyword::Rename)) {
        const Item& text = item[1].is(Keyword::StringDisplay) ? item[1][0] : item[1];
        if (!text.isForm() && !text.word().empty()) {
            name.text = text.text();
            name.isRenamed = true;
            m_newRenames.emplace_back(name.identifier, text.copy());
        }
    }
    return name;
}

void Reader::applyFileRename(Name& name)
{
    for (; !m_newRenames.empty(); m_newRenames.pop_front())
        m_renames.insert(std::move(m_newRenames.front()));
    if (const auto found = m_renames.find(name.identifier); found != m_renames.end() && !name.isRenamed)
        name.text = found->second.text();
}

/// The port of `owner`, or the bit of one, that `item` refers to.
Reader::PortFound Reader::findPort(const Item& item, ViewNames* owner)
{
    Name name = readName(item);
    const PortNames* declared = resolve(owner ? &owner->ports : nullptr, name);
    PortFound found{std::move(name.text), declared, item.is(Keyword::Member)};
    if (found.isMember) {
        for (const Item& index : item.arguments(1))
            found.name = memberName(found.name, cppLeadingNumber<int>(index.word()),
                                    declared ? declared->arraySize : 0);
    }
    return found;
}

std::vector<std::string> Reader::bitNames(const std::string& name, int arraySize)
{
    if (arraySize <= 0)
        return {name};
    std::vector<std::string> bits;
    bits.reserve(arraySize);
    for (int member = 0; member < arraySize; ++member)
        bits.push_back(memberName(name, member, arraySize));
    return bits;
}

void Reader::keyProperty(const Item& form)
{
    std::string name = readName(form[0]).text;
    if (name.empty())
        return malformed(form);
    drawDisplays(form[0], name);

    cdb::dbObj* const owner = m_in.object;
    const Nested nested(m_in);
    // A property within this one describes it, and not its owner.
    m_in.object = nullptr;
    for (const Item& argument : form.arguments(1)) {
        auto value = propertyValue(argument);
        if (!value)
            parse(argument);
        else if (owner)
            owner->dbAddProp({name, std::move(*value)});
    }
}

/// Nothing for a form that is empty or holds no value.
std::optional<Reader::PropertyValue> Reader::propertyValue(const Item& form)
{
    // A value that is shown stands first in a stringDisplay, integerDisplay or the like.
    const bool isShown = form[0].isForm() && !form[0].is(Keyword::E) && form[0][0];
    const Item& value = isShown ? form[0][0] : form[0];
    if (!value)
        return std::nullopt;

    switch (form.keyword()) {
    case Keyword::String:
        drawDisplays(form, value.text());
        return value.text();
    case Keyword::Boolean:
        return isTrue(value);
    case Keyword::Integer:
        if (const double number = value.number().value_or(0); dbFits(number))
            return static_cast<int>(number);
        [[fallthrough]];
    case Keyword::Float:
    case Keyword::Number:
        return value.number().value_or(0);
    default:
        return std::nullopt;
    }
}

} // namespace io::edif
