#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace host {

using Words = std::span<const std::string>;

/// A command line that makes no sense. It is found before any step runs.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The arguments of one step. Each is bound to a variable, whose value at that time is the default. This is
/// the only place that includes CLI11, which is slow to compile.
class Arguments {
public:
    Arguments(const char* stepName, const char* summary);
    ~Arguments();
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    /// An argument that must be given: a fixed one such as "FILE", or an option such as "--cell".
    void required(const char* name, std::string& value, const char* help);

    /// An option with one value. `Value` is std::string, char, short, int, unsigned or double, or an optional
    /// std::string, int or double, which has no default.
    template <class Value>
    void option(const char* name, Value& value, const char* help);

    /// An option that may be given any number of times.
    void repeated(const char* name, std::vector<std::string>& values, const char* help);

    /// "--name" sets the value and "--no-name" clears it.
    void flag(const char* name, bool& value, const char* help);

    /// An option, or a fixed argument, whose value is one of a few words.
    template <class Value>
    void choice(const char* name, Value& value, std::vector<std::pair<std::string, Value>> choices,
                const char* help)
    {
        std::vector<std::string> words;
        std::string current;
        for (const auto& [word, meaning] : choices) {
            words.push_back(word);
            if (meaning == value)
                current = word;
        }
        addChoice(
            name, words, current, [&value, choices](size_t index) { value = choices[index].second; }, help);
    }

    /// Takes the step's arguments off the front of `words` and stores their values. False when help was asked
    /// for; throws a `UsageError`.
    bool parse(Words& words);

    std::string help() const;

    /// The values of the fixed arguments, such as a file, once `parse` has taken them.
    std::vector<std::string> fixedValues() const;

private:
    void addChoice(const char* name, const std::vector<std::string>& words, const std::string& current,
                   const std::function<void(size_t)>& choose, const char* help);
    /// How many of `words` are this step's.
    size_t extent(Words words) const;

    std::unique_ptr<CLI::App> m_app;
};

} // namespace host
