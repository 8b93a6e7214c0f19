// What the built-ins that fill the technology share. Their arguments are rows, which are not evaluated.
#pragma once

#include "interpreter/builtins.h"
#include "translators/common/technology.h"

namespace skill {

/// Reads a row from the front. An element of another kind than is asked for ends the row. A field that is not
/// read is left alone, and so keeps what the row before gave it.
class Row {
public:
    /// Anything but a list is an empty row.
    explicit Row(const skill_obj* list) : m_rest(skill_list_head(list)) {}

    bool atEnd() const { return !m_rest; }
    bool nextIs(unsigned kind) const { return is(skill_car(m_rest), kind); }
    Objects rest() const { return elementsOf(m_rest); }

    /// The next element, or null.
    skill_obj* take()
    {
        skill_obj* element = skill_car(m_rest);
        m_rest = skill_cdr(m_rest);
        return element;
    }
    skill_obj* take(unsigned kind)
    {
        if (!nextIs(kind))
            m_rest = nullptr;
        return take();
    }

    Row& skip(unsigned kind)
    {
        take(kind);
        return *this;
    }
    Row& symbol(std::string_view& field) { return text(SKILL_SYMBOL, field); }
    Row& string(std::string_view& field) { return text(SKILL_STRING, field); }
    Row& number(double& field)
    {
        if (const skill_obj* element = take(SKILL_NUMBER))
            field = numberOf(*element);
        return *this;
    }

private:
    Row& text(unsigned kind, std::string_view& field)
    {
        if (const skill_obj* element = take(kind))
            field = element->text;
        return *this;
    }

    const skill_cons* m_rest;
};

/// Those of the objects that are lists.
std::vector<Row> rowsOf(const Objects& objects);

/// The technology that the interpreter fills; fails when it has none.
cdb::techFile& technologyOf(const Call& call);

/// The number of a layer, which is made when it is missing; -1 without a name, or when no number is left.
int layerNamed(cdb::techFile& tech, std::string_view name, std::string_view purpose = "drawing");

skill_obj* skill_tf_standardViaDefs(const Call& call);
skill_obj* skill_tf_multipartPathTemplates(const Call& call);

} // namespace skill
