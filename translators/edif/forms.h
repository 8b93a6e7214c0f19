// The syntax of EDIF: words, strings, and forms in brackets that begin with a keyword.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace io::edif {

/// The keywords that the reader knows. They match in any case.
// clang-format off
enum class Keyword : uint8_t {
    Unknown, Annotate, Arc, Array, Author, Boolean, BoundingBox, Cell, CellRef, CellType, Circle, Color,
    CommentGraphics, ConnectLocation, Contents, Criticality, Curve, DataOrigin, Design, Direction, Display, Dot,
    E, Edif, EdifLevel, EdifVersion, External, Figure, FigureGroup, FigureGroupOverride, Float, Instance,
    InstanceRef, Integer, Interface, Joined, Justify, KeywordDisplay, KeywordMap, Library, LibraryRef, Member,
    Name, Net, Number, NumberDefinition, OpenShape, Orientation, Origin, Owner, Page, Path, PathWidth,
    PointList, Polygon, Port, PortImplementation, PortList, PortRef, Program, Property, PropertyDisplay, Pt,
    Rectangle, Rename, Scale, Shape, Status, String, StringDisplay, Symbol, Technology, TextHeight, TimeStamp,
    Transform, Unit, View, ViewRef, ViewType, Visible, Wire, Written,
};
// clang-format on

class Items;

/// A word, a string or a form of a `Document`. What is asked for but is not there is a missing item, which
/// answers every question with nothing.
class Item {
public:
    enum class Kind : uint8_t { Missing, Word, String, Form };

    Item() = default;
    Item(Kind kind, std::string_view text, Keyword keyword = Keyword::Unknown)
        : m_text(text.data()), m_size(kind == Kind::Form ? 0 : uint32_t(text.size())), m_kind(kind),
          m_keyword(keyword)
    {}
    // The arguments of a form lie behind it, so a copy would lose them.
    Item(Item&&) = default;
    Item& operator=(Item&&) = delete;

    explicit operator bool() const { return m_kind != Kind::Missing; }
    bool isForm() const { return m_kind == Kind::Form; }
    Keyword keyword() const { return m_keyword; }
    bool is(Keyword keyword) const { return m_keyword == keyword; }

    /// A word, what stands between a string's quotes, or a form's keyword, as written.
    std::string_view word() const;
    /// The same, but a string's escapes are decoded and the line ends within it left out.
    std::string text() const;
    /// A word or string that outlives the form around it.
    Item copy() const { return {m_kind, word()}; }
    /// The value of a word or of an `(e mantissa exponent)` form, if it is a finite number.
    std::optional<double> number() const;

    /// The arguments of a form, without the first `skipped`.
    Items arguments(size_t skipped = 0) const;
    const Item& operator[](size_t index) const;
    /// The first argument that is a form with this keyword.
    const Item& find(Keyword keyword) const;

private:
    friend class Document;
    friend class Items;

    const Item* next() const { return this + 1 + (isForm() ? m_size : 0); }

    const char* m_text = "";
    /// The length of the text; for a form, the number of items within it at any depth.
    uint32_t m_size = 0;
    Kind m_kind = Kind::Missing;
    Keyword m_keyword = Keyword::Unknown;
    bool m_isFolded = false;
};

/// A run of the arguments of one form. It is its own iterator.
class Items {
public:
    Items(const Item* first, const Item* end) : m_first(first), m_end(end) {}

    bool empty() const { return m_first == m_end; }
    Items begin() const { return *this; }
    Items end() const { return {m_end, m_end}; }
    const Item& operator*() const { return *m_first; }
    void operator++() { m_first = m_first->next(); }
    bool operator==(const Items&) const = default;

private:
    const Item* m_first;
    const Item* m_end;
};

inline Items Item::arguments(size_t skipped) const
{
    Items items(this + 1, next());
    for (; skipped > 0 && !items.empty(); --skipped)
        ++items;
    return items;
}

/// Whether `text` begins with an `edif` form, after blanks and a byte order mark.
bool beginsWithEdifForm(const std::string& text);

/// The first form of a file, parsed into one array. Its items point into its text.
///
/// Instances and nets are the bulk of a large file, and their items would take three times its size. So they
/// are only checked at first, and stay folded, without arguments, until their turn comes.
class Document {
public:
    /// How deep forms may nest; real files stay below 30.
    static constexpr size_t maxDepth = 1024;

    /// Reports faults of syntax as an error, and throws if `text` does not even begin with a form.
    explicit Document(std::string text);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    /// The form, or null after an error.
    const Item* top() const { return m_items.empty() ? nullptr : m_items.data(); }

    /// `form` with its arguments. If it was folded, they last until another one is unfolded.
    const Item& unfolded(const Item& form);

    /// The line on which an item of this document starts. It is quick for items that are near each other.
    size_t lineOf(const Item& item) { return lineAt(item.m_text); }

private:
    const char* firstBracket() const;
    bool checkSyntax(const char* at);
    void parse(const char* at, std::vector<Item>& items, bool folds);
    size_t lineAt(const char* position);

    std::string m_text;
    std::vector<Item> m_items;
    std::vector<Item> m_unfolded;
    /// The positions of the forms that are open while `parse` runs.
    std::vector<size_t> m_open;
    const char* m_counted;
    size_t m_countedLine = 1;
};

} // namespace io::edif
