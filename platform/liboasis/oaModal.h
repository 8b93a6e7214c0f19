// Modal variables: a record leaves out each field whose value is that of the record before it.
#pragma once

#include "libcpp/cpp_exception.h"
#include "liboasis/oaFormat.h"

#include <string>
#include <variant>

/// A modal variable, which knows whether it is set.
template <class Value>
class oaModal {
public:
    /// `name` is the variable's name in the standard, for messages.
    explicit oaModal(const char* name) : m_name(name) {}
    oaModal(const char* name, Value initial) : m_name(name), m_value(std::move(initial)), m_isSet(true) {}

    /// Throws, naming the variable, when it is not set.
    const Value& get() const
    {
        if (!m_isSet)
            cppThrow(std::string("the modal variable ") + m_name + " is used before it is set");
        return m_value;
    }

    /// The value, to be assigned or filled in place. From now on the variable is set.
    Value& set()
    {
        m_isSet = true;
        return m_value;
    }

    /// A writer's rule: takes `value`, and gives `infoBit` when its field has to be written, or else 0.
    template <class Given>
    unsigned update(const Given& value, unsigned infoBit)
    {
        if (m_isSet && m_value == value)
            return 0;
        set() = value;
        return infoBit;
    }

private:
    const char* m_name;
    Value m_value{};
    bool m_isSet = false;
};

/// Where the copies of an element lie, relative to the first: on a lattice, or at listed offsets.
struct oaRepetition {
    uint32_t columns = 1;
    uint32_t rows = 1;
    oaPoint columnStep;
    oaPoint rowStep;
    /// Empty for a lattice.
    std::vector<oaPoint> offsets;

    uint64_t count() const { return offsets.empty() ? uint64_t(columns) * rows : offsets.size(); }
};

using oaModalSignedInt = oaModal<int32_t>;
using oaModalUnsignedInt = oaModal<uint32_t>;
using oaModalString = oaModal<std::string>;
using oaModalRepetition = oaModal<oaRepetition>;
/// The points relative to the first, which is among them.
using oaModalPointList = oaModal<std::vector<oaPoint>>;

/// The values of one property.
struct oaModalPropList {
    using Value = std::variant<const char*, uint64_t, int64_t, double>;

    /// The first string among the values if the property is called `propertyName`, or else null.
    const char* getStringProp(std::string_view propertyName) const
    {
        for (const Value& value : values) {
            if (name == propertyName && std::holds_alternative<const char*>(value))
                return std::get<const char*>(value);
        }
        return nullptr;
    }

    const char* name = "";
    std::vector<Value> values;
};

/// The modal variables that place an element and give its size, as they are when a cell begins.
struct oaModalGeometry {
    oaModalSignedInt placementX{"placement-x", 0};
    oaModalSignedInt placementY{"placement-y", 0};

    oaModalUnsignedInt textLayer{"textlayer"};
    oaModalUnsignedInt textType{"texttype"};
    oaModalSignedInt textX{"text-x", 0};
    oaModalSignedInt textY{"text-y", 0};

    oaModalUnsignedInt layer{"layer"};
    oaModalUnsignedInt datatype{"datatype"};
    oaModalSignedInt x{"geometry-x", 0};
    oaModalSignedInt y{"geometry-y", 0};
    oaModalUnsignedInt width{"geometry-w"};
    oaModalUnsignedInt height{"geometry-h"};

    oaModalUnsignedInt halfWidth{"path-halfwidth"};
    oaModalSignedInt startExtension{"path-start-extension"};
    oaModalSignedInt endExtension{"path-end-extension"};
};
