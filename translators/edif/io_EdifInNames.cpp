// The EDIF reader: names and properties.
#include "translators/edif/reader.h"

namespace io::edif {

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
        name.arraySize = cppLeadingNumber<int>(item[1].word());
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

/// The name of the port of `owner`, or of the bit of one, that `item` refers to.
std::string Reader::portName(const Item& item, ViewNames* owner)
{
    Name name = readName(item);
    resolve(owner ? &owner->ports : nullptr, name);
    if (item.is(Keyword::Member)) {
        for (const Item& index : item.arguments(1))
            name.text = memberName(name.text, cppLeadingNumber<int>(index.word()));
    }
    return std::move(name.text);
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
