/*
 * Declares the arguments of a step in a CLI11 app and parses that step's share of a longer command
 * line. Each declaration binds a caller's variable by reference, so the variable must live until
 * parsing is over. `parse` asks `extent` how many leading words belong to the step, cuts them off
 * the shared span and hands them to CLI11, so that the next step finds its own words in front. All
 * declarations must come before `parse`, because `extent` counts by them.
 */
#include "host/arguments.h"

#include "libcpp/cpp_string.h"

#include <CLI/CLI.hpp>

#include <cmath>

namespace host {
namespace {

// Values are converted here, because CLI11 would follow the process's locale and read 010 as octal.
template <class Value>
struct Converter {
    static constexpr const char* typeName = std::is_integral_v<Value> ? "INT" : "NUMBER";

    static std::optional<Value> read(const std::string& text)
    {
        const auto value = cppToNumber<Value>(text);
        return value && std::isfinite(*value) ? value : std::nullopt;
    }
    // Ten significant digits print the largest 32-bit unsigned value, 4294967295, in full, and
    // 0.001 as 0.001.
    static std::string show(Value value) { return cppFormat("%.10g", double(value)); }
};

template <>
struct Converter<std::string> {
    static constexpr const char* typeName = "TEXT";
    static std::optional<std::string> read(const std::string& text) { return text; }
    static std::string show(const std::string& value) { return value; }
};

template <>
struct Converter<char> {
    static constexpr const char* typeName = "CHAR";
    static std::optional<char> read(const std::string& text)
    {
        return text.size() == 1 ? std::optional(text[0]) : std::nullopt;
    }
    static std::string show(char value) { return {value}; }
};

// Reading and the type name come from the plain type; only the default differs, since an unset
// value has none to show.
template <class Value>
struct Converter<std::optional<Value>> : Converter<Value> {
    static std::string show(const std::optional<Value>&) { return {}; }
};

} // namespace

Arguments::Arguments(const char* stepName, const char* summary)
    : m_app(std::make_unique<CLI::App>(summary, std::string("layoutio ") + stepName))
{
    m_app->get_formatter()->column_width(38);
}

// Defined here because `unique_ptr` needs the complete `CLI::App` to delete it, and the header
// only declares that class.
Arguments::~Arguments() = default;

void Arguments::required(const char* name, std::string& value, const char* help)
{
    m_app->add_option(name, value, help)->required();
}

template <class Value>
void Arguments::option(const char* name, Value& value, const char* help)
{
    // Returning false makes CLI11 raise a conversion error, which `parse` turns into a
    // `UsageError`; the bound variable then keeps its default.
    const auto store = [&value](const CLI::results_t& texts) {
        const auto converted = Converter<Value>::read(texts.back());
        if (converted)
            value = *converted;
        return converted.has_value();
    };
    m_app->add_option(name, CLI::callback_t(store), help)
        ->type_name(Converter<Value>::typeName)
        ->default_str(Converter<Value>::show(value));
}

// The template's body is visible only in this file, so a value type that is not listed here fails
// to link.
template void Arguments::option(const char*, std::string&, const char*);
template void Arguments::option(const char*, char&, const char*);
template void Arguments::option(const char*, short&, const char*);
template void Arguments::option(const char*, int&, const char*);
template void Arguments::option(const char*, unsigned&, const char*);
template void Arguments::option(const char*, double&, const char*);
template void Arguments::option(const char*, std::optional<std::string>&, const char*);
template void Arguments::option(const char*, std::optional<int>&, const char*);
template void Arguments::option(const char*, std::optional<double>&, const char*);

void Arguments::repeated(const char* name, std::vector<std::string>& values, const char* help)
{
    // Without this, a vector option would swallow the words after its first value. One value per
    // occurrence also matches the two words that `extent` counts.
    m_app->add_option(name, values, help)->allow_extra_args(false);
}

void Arguments::flag(const char* name, bool& value, const char* help)
{
    // Skips the leading dashes, which the name must have: "--labels" gives "--no-labels".
    const std::string opposite = std::string("--no-") + (name + 2);
    const std::string text = help + (value ? " (default; " + opposite + " turns it off)" : " (default: off)");
    m_app->add_flag_callback(
        name, [&value] { value = true; }, text);
    m_app->add_flag_callback(opposite, [&value] { value = false; })->group("");
}

void Arguments::addChoice(const char* name, const std::vector<std::string>& words, const std::string& current,
                          const std::function<void(size_t)>& choose, const char* help)
{
    // The words and the function are copied because the callback runs in `parse`, long after the
    // caller's vector is gone. `IsMember` has refused unknown words by then, so the search
    // succeeds and the index is valid.
    const auto store = [words, choose](const std::string& word) {
        choose(std::ranges::find(words, word) - words.begin());
    };
    CLI::Option* option =
        m_app->add_option_function<std::string>(name, store, help)->check(CLI::IsMember(words));
    if (option->get_positional())
        option->required();
    else
        option->default_str(current);
}

std::vector<std::string> Arguments::fixedValues() const
{
    std::vector<std::string> values;
    for (const CLI::Option* option :
         m_app->get_options([](const CLI::Option* option) { return option->get_positional(); })) {
        values.insert(values.end(), option->results().begin(), option->results().end());
    }
    return values;
}

// A file or a cell may be called like a step, so the declarations decide where the next step begins.
size_t Arguments::extent(Words words) const
{
    size_t fixedLeft =
        m_app->get_options([](CLI::Option* option) { return option->get_positional(); }).size();
    size_t count = 0;
    while (count < words.size()) {
        const std::string& word = words[count];
        // A lone "-" is not an option and counts as a fixed argument.
        if (word.size() > 1 && word[0] == '-') {
            const CLI::Option* option = m_app->get_option_no_throw(word);
            // An option that takes a value covers two words, so a value that looks like a step or
            // starts with a dash is not examined by itself. After write-cdl, the words "a.cdl
            // --cell top read-cdl b.cdl" give 1, then 3, and stop at read-cdl. A flag, an unknown
            // option or the joined form --cell=top counts 1.
            count += option && option->get_items_expected_max() > 0 ? 2 : 1;
        } else if (fixedLeft > 0) {
            --fixedLeft;
            ++count;
        } else {
            break;
        }
    }
    // An option at the very end counts a value that is not there; the limit keeps `first` within
    // the span and leaves the complaint to CLI11.
    return std::min(count, words.size());
}

bool Arguments::parse(Words& words)
{
    const Words own = words.first(extent(words));
    words = words.subspan(own.size());
    try {
        // CLI11 expects a vector of words in reverse order, last word first.
        m_app->parse(std::vector<std::string>(own.rbegin(), own.rend()));
    } catch (const CLI::CallForHelp&) {
        return false;
    } catch (const CLI::ParseError& error) {
        // The app is named "layoutio read-cdl", for instance; cutting after the first blank leaves
        // "read-cdl" to begin the message.
        throw UsageError(m_app->get_name().substr(m_app->get_name().find(' ') + 1) + ": " + error.what());
    }
    return true;
}

std::string Arguments::help() const
{
    return m_app->help();
}

} // namespace host
