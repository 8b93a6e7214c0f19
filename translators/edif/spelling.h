// How the writer spells names, strings and numbers.
#pragma once

#include "libcpp/cpp_hash.h"

namespace io::edif {

/// A name with the EDIF identifier that stands for it. The name's text must outlive it.
struct Identifier {
    std::string_view name;
    /// What references say.
    std::string word;

    /// What the definition says: the word, in a `rename` form when it differs from the name.
    std::string definition() const;
};

/// Gives out the identifiers of one name space. They are legal, and differ in more than case.
class NameSpace {
public:
    /// Keeps the spelling of `name`, if it is legal, from being made up for another name.
    void reserve(std::string_view name);

    /// A new identifier, also for a name that has one already.
    Identifier define(std::string_view name);

private:
    /// By the word in lower case.
    struct Use {
        bool isTaken = false;
        /// How many words have been made from this one by adding a number.
        int variants = 0;
    };
    cppStringMap<Use> m_uses;
};

/// A name space for names that are met more than once.
class NameTable {
public:
    void reserve(std::string_view name) { m_space.reserve(name); }
    /// The one identifier of `name`.
    const Identifier& operator[](std::string_view name);

private:
    NameSpace m_space;
    std::unordered_map<std::string_view, Identifier> m_identifiers;
};

/// `text` in quotes. Quotes, per cent signs, what is not printable ASCII and the characters `alsoEscaped` are
/// written as escapes.
std::string quoted(std::string_view text, std::string_view alsoEscaped = {});

/// The `E` form of a finite number, rounded to 9 digits.
std::string exponentForm(double value);

} // namespace io::edif
