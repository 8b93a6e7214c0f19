#pragma once

#include "libcpp/cpp_alloc.h"

#include <algorithm>
#include <utility>
#include <vector>

/// A singly linked list of pointers to objects that it does not own. It holds no null values. Besides the
/// list's one cursor there are iterators, for walks that nest.
template <class T>
class dbObjList {
    struct Node : cppObjectAlloc {
        Node(T* value, Node* next) : value(value), next(next) {}

        T* value;
        Node* next;
    };

public:
    /// A strict order: true when the first comes before the second.
    using Comparator = bool (*)(T*, T*);

    class iterator {
    public:
        explicit iterator(const Node* node) : m_node(node) {}
        T* operator*() const { return m_node->value; }
        bool operator==(const iterator&) const = default;
        iterator& operator++()
        {
            m_node = m_node->next;
            return *this;
        }

    private:
        const Node* m_node;
    };

    dbObjList() = default;
    ~dbObjList() { clear(); }
    dbObjList(const dbObjList&) = delete;
    dbObjList& operator=(const dbObjList&) = delete;

    /// Adds `value` at the tail.
    void append(T* value)
    {
        if (!value)
            return;
        Node* node = new Node(value, nullptr);
        (m_tail ? m_tail->next : m_head) = node;
        m_tail = node;
        ++m_count;
    }

    /// Adds `value` at the head.
    void push(T* value)
    {
        if (!value)
            return;
        m_head = new Node(value, m_head);
        if (!m_tail)
            m_tail = m_head;
        ++m_count;
    }

    /// Takes out every entry of `value`, and ends the cursor's walk.
    void remove(const T* value)
    {
        m_tail = m_cursor = nullptr;
        for (Node** link = &m_head; *link;) {
            if ((*link)->value == value) {
                delete std::exchange(*link, (*link)->next);
                --m_count;
            } else {
                m_tail = *link;
                link = &m_tail->next;
            }
        }
    }

    void clear()
    {
        while (m_head)
            delete std::exchange(m_head, m_head->next);
        m_tail = m_cursor = nullptr;
        m_count = 0;
    }

    /// Puts the list in ascending order, equal values as they stood, and leaves the cursor at the head.
    void sort(Comparator less)
    {
        m_comparator = less;
        std::vector<T*> values;
        for (T* value : *this)
            values.push_back(value);
        std::stable_sort(values.begin(), values.end(), less);
        Node* node = m_cursor = m_head;
        for (T* value : values)
            std::exchange(node, node->next)->value = value;
    }

    /// Sets the cursor to the head, or moves it on, and gives its value: null at the end.
    T* first() { return moveTo(m_head); }
    T* next() { return moveTo(m_cursor ? m_cursor->next : nullptr); }

    iterator begin() const { return iterator(m_head); }
    iterator end() const { return iterator(nullptr); }

    int count() const { return m_count; }
    /// The order of the last `sort`, or null.
    Comparator comparator() const { return m_comparator; }

private:
    T* moveTo(Node* node)
    {
        m_cursor = node;
        return node ? node->value : nullptr;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_cursor = nullptr;
    int m_count = 0;
    Comparator m_comparator = nullptr;
};
