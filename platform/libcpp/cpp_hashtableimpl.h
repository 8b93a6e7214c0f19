#pragma once

#include "libcpp/cpp_alloc.h"
#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_hash.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

/// Tells whether two zero-terminated strings are equal, byte by byte.
struct db_CompareString {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
};

/// A chained hash table without removal of single entries. It owns its nodes, but not what a key or a value
/// points to: a string key must outlive the table.
template <class Key, class Value, class Hasher = cppHasherString, class Comparer = db_CompareString>
class cppHashTable : public cppObjectAlloc {
public:
    struct Node : cppObjectAlloc {
        Node(Key key, Value value) : key(std::move(key)), value(std::move(value)) {}

        Key key;
        Value value;
        Node* next = nullptr;
    };

    /// Receives the entries of a `Walk`.
    class HashVisitor {
    public:
        virtual ~HashVisitor() = default;
        /// Returns false to end the walk.
        virtual bool visit(Key key, Value& value) = 0;
    };

    /// Steps through the buckets in index order, and through each chain from its head.
    class iterator {
    public:
        iterator(Node* const* bucket, Node* const* end) : m_bucket(bucket), m_end(end) { skipEmptyBuckets(); }
        Node& operator*() const { return *m_node; }
        bool operator==(const iterator& other) const { return m_node == other.m_node; }
        iterator& operator++()
        {
            m_node = m_node->next;
            skipEmptyBuckets();
            return *this;
        }

    private:
        void skipEmptyBuckets()
        {
            while (!m_node && m_bucket != m_end)
                m_node = *m_bucket++;
        }

        Node* const* m_bucket;
        Node* const* m_end;
        Node* m_node = nullptr;
    };

    cppHashTable() { Resize(cppNextHashSize(0)); }
    ~cppHashTable() { Clear(); }
    cppHashTable(const cppHashTable&) = delete;
    cppHashTable& operator=(const cppHashTable&) = delete;

    /// The first node of the key's chain that has this key, or null.
    Node* Lookup(const Key& key) const
    {
        Node* node = m_buckets[Hasher()(key) % m_buckets.size()];
        while (node && !Comparer()(node->key, key))
            node = node->next;
        return node;
    }

    /// Adds an entry; throws, and changes nothing, when the key is present.
    void Insert(Key key, Value value)
    {
        if (Lookup(key))
            cppThrow("Duplicate hash table entry!!Lookup(key)\n");
        Add(std::move(key), std::move(value));
    }

    /// Adds an entry at the head of its chain without looking for the key.
    void Add(Key key, Value value)
    {
        if (m_count >= m_threshold)
            Resize(m_threshold);
        LinkNode(new Node(std::move(key), std::move(value)), m_buckets.data(), bucketCount());
        ++m_count;
    }

    /// Grows to `n` buckets, which reverses the order within chains. A table never shrinks.
    void Resize(uint32_t n)
    {
        if (n <= bucketCount())
            return;
        std::vector<Node*> buckets(n);
        for (Node* node : m_buckets) {
            while (node)
                LinkNode(std::exchange(node, node->next), buckets.data(), n);
        }
        m_buckets = std::move(buckets);
        m_threshold = cppNextHashSize(n + 1);
        ++m_resizeCount;
    }

    /// Puts `node` at the head of its chain among the `n` given buckets.
    static void LinkNode(Node* node, Node** buckets, uint32_t n)
    {
        node->next = std::exchange(buckets[Hasher()(node->key) % n], node);
    }

    /// Frees every node; the buckets stay.
    void Clear()
    {
        for (Node*& head : m_buckets) {
            while (head)
                delete std::exchange(head, head->next);
        }
        m_count = 0;
    }

    /// Shows the entries to `visitor` until it returns false.
    void Walk(HashVisitor& visitor) const
    {
        for (Node& node : *this) {
            if (!visitor.visit(node.key, node.value))
                return;
        }
    }

    iterator begin() const { return {m_buckets.data(), m_buckets.data() + m_buckets.size()}; }
    iterator end() const { return {nullptr, nullptr}; }

    uint32_t count() const { return m_count; }
    uint32_t bucketCount() const { return static_cast<uint32_t>(m_buckets.size()); }
    uint32_t resizeCount() const { return m_resizeCount; }

private:
    std::vector<Node*> m_buckets;
    uint32_t m_count = 0;
    uint32_t m_threshold = 0;
    uint32_t m_resizeCount = 0;
};
