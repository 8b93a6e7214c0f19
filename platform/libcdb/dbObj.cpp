#include "libcdb/dbObj.h"

#include "libcdb/cdb.h"
#include "libcdb/sideTable.h"

namespace cdb {

const char* dbObj::typeName() const
{
    static constexpr const char* names[] = {
        "", "cellView", "net", "pin",  "inst", "rectangle", "label", "array",   "path", "polygon", "viaInst",
        "", "",         "",    "line", "",     "HSeg",      "VSeg",  "ellipse", "arc",  "mpp"};
    return names[m_kind];
}

Rect dbObj::bBox() const
{
    switch (kind()) {
    case ObjKind::CellView:
        return static_cast<const cellView*>(this)->bBox();
    case ObjKind::Inst:
    case ObjKind::Array:
        return static_cast<const inst*>(this)->bBox();
    case ObjKind::Rectangle:
        return static_cast<const rectangle*>(this)->bBox();
    case ObjKind::Label:
        return static_cast<const label*>(this)->bBox();
    case ObjKind::Path:
        return static_cast<const path*>(this)->bBox();
    case ObjKind::Polygon:
        return static_cast<const polygon*>(this)->bBox();
    case ObjKind::ViaInst:
        return static_cast<const viaInst*>(this)->bBox();
    case ObjKind::Line:
        return static_cast<const line*>(this)->bBox();
    case ObjKind::HSeg:
    case ObjKind::VSeg:
        return static_cast<const segment*>(this)->bBox();
    case ObjKind::Ellipse:
        return static_cast<const ellipse*>(this)->bBox();
    case ObjKind::Arc:
        return static_cast<const arc*>(this)->bBox();
    case ObjKind::Mpp:
        return static_cast<const mpp*>(this)->bBox();
    case ObjKind::Net:
    case ObjKind::Pin:
        break;
    }
    return {};
}

dbProp* dbObj::PropList::find(std::string_view name)
{
    if (index) {
        const auto found = index->find(name);
        return found == index->end() ? nullptr : &items[found->second];
    }
    const auto found = std::ranges::find(items, name, &dbProp::name);
    return found == items.end() ? nullptr : &*found;
}

dbObj::PropList* dbObj::props() const
{
    return m_hasProps ? sideTable<PropList>::instance().find(this) : nullptr;
}

void dbObj::eraseProps()
{
    sideTable<PropList>::instance().erase(this);
    m_hasProps = false;
}

void dbObj::moveProps(dbObj& from, dbObj& to)
{
    if (!from.m_hasProps)
        return;
    sideTable<PropList>::instance().move(&from, &to);
    from.m_hasProps = false;
    to.m_hasProps = true;
}

void dbObj::dbAddProp(dbProp property)
{
    constexpr size_t searchedLinearly = 32;

    PropList& list = sideTable<PropList>::instance().of(this);
    m_hasProps = true;
    if (dbProp* existing = list.find(property.name)) {
        *existing = std::move(property);
        return;
    }
    auto& [items, index] = list;
    items.push_back(std::move(property));
    if (!index && items.size() > searchedLinearly)
        index = std::make_unique<cppStringMap<size_t>>();
    while (index && index->size() < items.size())
        index->emplace(items[index->size()].name, index->size());
}

void dbObj::dbSetPropVisible(std::string_view name, bool visible)
{
    PropList* list = props();
    if (dbProp* property = list ? list->find(name) : nullptr)
        property->visible = visible;
}

std::span<const dbProp> dbObj::dbGetPropList() const
{
    const PropList* list = props();
    return list ? list->items : std::span<const dbProp>();
}

const dbProp* dbObj::dbFindProp(std::string_view name) const
{
    PropList* list = props();
    return list ? list->find(name) : nullptr;
}

template <class Value>
const Value* dbObj::propValue(std::string_view name) const
{
    const dbProp* property = dbFindProp(name);
    return property ? std::get_if<Value>(&property->value) : nullptr;
}

const char* dbObj::dbGetStringProp(std::string_view name) const
{
    const auto* value = propValue<std::string>(name);
    return value ? value->c_str() : nullptr;
}

std::optional<int> dbObj::dbGetIntProp(std::string_view name) const
{
    const int* value = propValue<int>(name);
    return value ? std::optional(*value) : std::nullopt;
}

bool dbObj::dbGetBoolProp(std::string_view name) const
{
    const bool* value = propValue<bool>(name);
    return value && *value;
}

} // namespace cdb
