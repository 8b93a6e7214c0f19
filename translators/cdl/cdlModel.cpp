/*
 * Converts the netlist model's stored words, pins and nodes to and from the Qt lists and letters
 * that callers use. The lists of nodes and pin names hold plain pointers into the model, so they
 * are good only while their element or device exists.
 */
#include "translators/cdl/cdlModel.h"

namespace {

/// In the order of `cdlPinDir`.
constexpr const char* directionLetters[] = {"I", "O", "B"};

} // namespace

// Decodes the words as UTF-8, so bytes that are not valid UTF-8 do not survive a round trip;
// words() keeps them.
QList<QString> cdlParameterised::properties() const
{
    QList<QString> properties;
    for (const std::string& word : m_words)
        properties.append(QString::fromStdString(word));
    return properties;
}

void cdlParameterised::setProperties(const QList<QString>& properties)
{
    m_words.clear();
    addProperties(properties);
}

void cdlParameterised::addProperties(const QList<QString>& properties)
{
    for (const QString& property : properties)
        m_words.push_back(property.toStdString());
}

void cdlPin::setDirection(const char* letter)
{
    // The position found is cast to the enum value, so "B" at 2 becomes Both. Case matters, and
    // the letter must not be null.
    const auto found = std::ranges::find(directionLetters, std::string_view(letter));
    if (found != std::end(directionLetters))
        m_direction = static_cast<cdlPinDir>(found - directionLetters);
}

const char* cdlPin::dirAsString() const
{
    // The unsigned cast turns a negative value into a huge one, so one comparison covers both
    // ends.
    const auto code = static_cast<size_t>(m_direction);
    return code < std::size(directionLetters) ? directionLetters[code] : "U";
}

cdlInstPin* cdlElement::instPin(int position) const
{
    return position >= 0 && position < std::ssize(m_nodes) ? m_nodes[position].get() : nullptr;
}

QList<cdlInstPin*> cdlElement::instPins() const
{
    QList<cdlInstPin*> nodes;
    for (const auto& node : m_nodes)
        nodes.append(node.get());
    return nodes;
}

QList<const char*> cdlDevice::pins() const
{
    QList<const char*> names;
    for (const cdlPin& pin : m_pins)
        names.append(pin.name());
    return names;
}
