// A hierarchical CDL netlist in memory, as the flattener holds it. It knows nothing of the cell database.
// Every object keeps its own copy of the names that it is given, and none can be copied.
#pragma once

#include "libcpp/cpp_hashtableimpl.h"
#include "translators/common/api.h"

#include <QList>
#include <QString>

#include <deque>

class cdlDevice;
class cdlElement;
class cdlInstPin;
class cdlNet;

enum class cdlPinDir { Input = 0, Output = 1, Both = 2 };

/// Diodes and bipolar transistors have the type of resistors.
enum class cdlElementType { Resistor = 0, Capacitor = 1, Inductor = 2, Mos = 4, Call = 7 };

/// What has a name. Renaming does not change the name under which a table finds the object.
class LAYOUTIO_API cdlNamed {
public:
    cdlNamed() = default;
    cdlNamed(const cdlNamed&) = delete;
    cdlNamed& operator=(const cdlNamed&) = delete;

    const char* name() const { return m_name.c_str(); }
    void setName(const char* name) { m_name = name; }

private:
    std::string m_name;
};

/// What has parameter words, such as "W=1u".
class LAYOUTIO_API cdlParameterised : public cdlNamed {
public:
    QList<QString> properties() const;
    void setProperties(const QList<QString>& properties);
    void addProperties(const QList<QString>& properties);

    /// The same words, as the bytes of the file.
    const std::vector<std::string>& words() const { return m_words; }
    std::vector<std::string>& words() { return m_words; }

private:
    std::vector<std::string> m_words;
};

/// Owns objects, finds them by name and walks them in the order in which they were added.
template <class T>
class cdlTable {
public:
    using Index = cppHashTable<const char*, T*>;

    T* find(const char* name) const
    {
        const auto* node = m_index.Lookup(name);
        return node ? node->value : nullptr;
    }

    /// The object of that name, which is made when there is none.
    T* add(const char* name)
    {
        T* object = find(name);
        if (!object) {
            object = &m_objects.emplace_back();
            object->setName(name);
            m_index.Add(m_keys.copy(name), object);
        }
        return object;
    }

    const Index& index() const { return m_index; }
    size_t size() const { return m_objects.size(); }
    auto begin() { return m_objects.begin(); }
    auto end() { return m_objects.end(); }
    auto begin() const { return m_objects.begin(); }
    auto end() const { return m_objects.end(); }

private:
    std::deque<T> m_objects;
    cppArena m_keys;
    Index m_index;
};

/// A pin of a master.
class LAYOUTIO_API cdlPin : public cdlNamed {
public:
    cdlPinDir direction() const { return m_direction; }
    /// Takes "I", "O" or "B"; any other text changes nothing.
    void setDirection(const char* letter);
    const char* dirAsString() const;

    /// Null while no element is connected to the pin.
    cdlNet* net() const { return m_net; }
    void setNet(cdlNet* net) { m_net = net; }

    /// The position among the pins of the .SUBCKT line, from 0.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

private:
    cdlPinDir m_direction = cdlPinDir::Both;
    int m_index = 0;
    cdlNet* m_net = nullptr;
};

/// A net of one subcircuit, or a global net.
class LAYOUTIO_API cdlNet : public cdlNamed {
public:
    /// The nodes on the net, in the order of the file.
    QList<cdlInstPin*> instPins() const { return m_instPins; }
    void addInstPin(cdlInstPin* node) { m_instPins.append(node); }

    /// The subcircuit's pin of the same name, or null.
    cdlPin* pin() const { return m_pin; }
    void setPin(cdlPin* pin) { m_pin = pin; }

private:
    QList<cdlInstPin*> m_instPins;
    cdlPin* m_pin = nullptr;
};

/// One node of an element.
class LAYOUTIO_API cdlInstPin {
public:
    cdlInstPin(cdlElement* element, cdlNet* net, int index) : m_element(element), m_net(net), m_index(index)
    {}

    cdlElement* element() const { return m_element; }
    void setElement(cdlElement* element) { m_element = element; }
    cdlNet* net() const { return m_net; }
    void setNet(cdlNet* net) { m_net = net; }
    /// The position among the element's nodes, from 0.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

private:
    cdlElement* m_element;
    cdlNet* m_net;
    int m_index;
};

/// One element line of a subcircuit.
class LAYOUTIO_API cdlElement : public cdlParameterised {
public:
    cdlElementType type() const { return m_type; }
    void setType(cdlElementType type) { m_type = type; }
    /// Despite its name, true for every element but a subcircuit call.
    bool isSubCkt() const { return m_type != cdlElementType::Call; }

    /// The model or the subcircuit that the line names; without one, the element's letter.
    const char* deviceName() const { return m_deviceName.c_str(); }
    void setDeviceName(const char* name) { m_deviceName = name; }
    /// The master of that name; null until it is bound.
    cdlDevice* device() const { return m_device; }
    void setDevice(cdlDevice* device) { m_device = device; }

    /// Appends a node, which the element then owns.
    void addInstPin(cdlInstPin* node) { m_nodes.emplace_back(node); }
    /// Null when there is no node at that position.
    cdlInstPin* instPin(int position) const;
    QList<cdlInstPin*> instPins() const;
    const std::vector<std::unique_ptr<cdlInstPin>>& nodes() const { return m_nodes; }

private:
    cdlElementType m_type = cdlElementType::Resistor;
    std::string m_deviceName;
    cdlDevice* m_device = nullptr;
    std::vector<std::unique_ptr<cdlInstPin>> m_nodes;
};

/// A master: a model, one of the primitives "R", "C", "L", "D" and "Q", or a subcircuit.
class LAYOUTIO_API cdlDevice : public cdlParameterised {
public:
    virtual ~cdlDevice() = default;
    virtual bool isSubCkt() const { return false; }

    /// Empty unless the master is a transistor model.
    const char* modelName() const { return m_modelName.c_str(); }
    void setModelName(const char* name) { m_modelName = name; }

    /// The pin of that name, which is made when there is none.
    cdlPin* addPin(const char* name) { return m_pins.add(name); }
    cdlPin* findPin(const char* name) const { return m_pins.find(name); }
    /// The names of the pins, in the order in which they were added.
    QList<const char*> pins() const;
    const cdlTable<cdlPin>::Index* pinhash() const { return &m_pins.index(); }

private:
    std::string m_modelName;
    cdlTable<cdlPin> m_pins;
};

/// A .SUBCKT. Its parameter words are those of its first line.
class LAYOUTIO_API cdlSubckt : public cdlDevice {
public:
    bool isSubCkt() const override { return true; }

    /// The `add` operations return what exists, unchanged. Global nets are not among the nets.
    cdlElement* addElem(const char* name) { return m_elements.add(name); }
    cdlElement* findElem(const char* name) const { return m_elements.find(name); }
    cdlNet* addNet(const char* name) { return m_nets.add(name); }
    cdlNet* findNet(const char* name) const { return m_nets.find(name); }

    const cdlTable<cdlElement>::Index* elements() const { return &m_elements.index(); }
    const cdlTable<cdlNet>::Index* nets() const { return &m_nets.index(); }

    /// The same, in the order of the file.
    cdlTable<cdlElement>& elementList() { return m_elements; }
    const cdlTable<cdlElement>& elementList() const { return m_elements; }
    cdlTable<cdlNet>& netList() { return m_nets; }
    const cdlTable<cdlNet>& netList() const { return m_nets; }

private:
    cdlTable<cdlNet> m_nets;
    cdlTable<cdlElement> m_elements;
};
