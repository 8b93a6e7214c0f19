#pragma once

#include "libcdb/geometry.h"
#include "libcpp/cpp_hash.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace cdb {

enum class ObjKind : uint8_t {
    CellView = 1,
    Net = 2,
    Pin = 3,
    Inst = 4,
    Rectangle = 5,
    Label = 6,
    Array = 7,
    Path = 8,
    Polygon = 9,
    ViaInst = 10,
    Line = 14,
    HSeg = 16,
    VSeg = 17,
    Ellipse = 18,
    Arc = 19,
    Mpp = 20,
};

/// `Choice` is a string that the editor offers from a list.
enum class PropType : uint8_t { String = 0, Bool = 1, Int = 2, Number = 3, Choice = 4 };

/// A named value. The alternatives of `value` stand in the order of `PropType`.
struct dbProp {
    std::string name;
    std::variant<std::string, bool, int, double> value;
    bool isChoice = false;
    bool visible = true;

    PropType type() const { return isChoice ? PropType::Choice : PropType(value.index()); }
};

/// What all design objects have: a kind and properties. There are no virtual functions, because a table
/// pointer in each of millions of shapes would be a sixth of their size; `kind` tells the class. Few objects
/// have properties, so they are kept apart, by object, and a bit here says whether there are any.
class dbObj;

/// The bytes that an object on a layer takes where its view keeps it: the object, the points behind it and
/// the room for its net, if it has that.
size_t recordBytes(const dbObj& object);

class dbObj {
public:
    dbObj(const dbObj&) = delete;
    dbObj& operator=(const dbObj&) = delete;

    ObjKind kind() const { return ObjKind(m_kind); }
    /// The kind as a word, for messages.
    const char* typeName() const;
    bool isInst() const { return kind() == ObjKind::Inst || kind() == ObjKind::Array; }
    /// Whether this is a `shape`: anything on a layer but an instance or array. Via instances are shapes.
    bool isShape() const { return kind() >= ObjKind::Rectangle && kind() != ObjKind::Array; }

    /// A deleted object keeps its storage, so a pointer to it can still be asked this.
    bool isDeleted() const { return m_deleted; }

    /// The layer of a shape or instance; otherwise -1.
    int layer() const { return m_layer; }

    /// The extent of a shape, instance or cell view. It is null for other objects, for an empty view and for
    /// an instance without a master.
    Rect bBox() const;

    /// Adds a property; one of the same name is replaced where it stands.
    void dbAddProp(dbProp property);
    void dbAddProp(std::string_view name, std::string_view value)
    {
        dbAddProp({std::string(name), std::string(value)});
    }
    void dbAddProp(std::string_view name, const char* value)
    {
        dbAddProp(name, std::string_view(value ? value : ""));
    }
    void dbAddProp(std::string_view name, bool value) { dbAddProp({std::string(name), value}); }
    void dbAddProp(std::string_view name, int value) { dbAddProp({std::string(name), value}); }
    void dbAddProp(std::string_view name, double value) { dbAddProp({std::string(name), value}); }

    void dbSetPropVisible(std::string_view name, bool visible);

    /// The properties in the order of their creation. These results hold until the next one is added.
    std::span<const dbProp> dbGetPropList() const;
    const dbProp* dbFindProp(std::string_view name) const;

    /// The value; null or nothing when the property is missing or has another type.
    const char* dbGetStringProp(std::string_view name) const;
    std::optional<int> dbGetIntProp(std::string_view name) const;
    /// Whether the property is there, is a boolean and is true.
    bool dbGetBoolProp(std::string_view name) const;

protected:
    explicit dbObj(ObjKind kind, int layer = -1)
        : m_kind(static_cast<uint8_t>(kind)), m_layer(static_cast<int16_t>(layer))
    {}
    ~dbObj() { dropProps(); }

    /// Objects in an arena run no destructor: their owner calls this for them.
    void dropProps()
    {
        if (m_hasProps)
            eraseProps();
    }

private:
    friend class cellView;
    friend size_t recordBytes(const dbObj& object);

    struct PropList {
        std::vector<dbProp> items;
        /// Positions by name, once the list is too long to search.
        std::unique_ptr<cppStringMap<size_t>> index;

        dbProp* find(std::string_view name);
    };

    template <class Value>
    const Value* propValue(std::string_view name) const;
    /// Null when the object has no properties.
    PropList* props() const;
    void eraseProps();
    /// Gives the properties of `from` to `to`, which has none.
    static void moveProps(dbObj& from, dbObj& to);

    // The kind, the layer and these bits take four bytes.
    uint8_t m_kind : 5;
    bool m_deleted : 1 = false;
    bool m_hasProps : 1 = false;

protected:
    // These belong to derived classes. They stand here because here they take no room.
    bool m_isBox : 1 = false;
    bool m_special : 1 = false;
    uint8_t m_shapeType : 4 = 0;
    bool m_netBehind : 1 = false;
    bool m_netApart : 1 = false;
    bool m_turnsAlongY : 1 = false;

private:
    int16_t m_layer;
};

static_assert(sizeof(dbObj) == 4);

} // namespace cdb
