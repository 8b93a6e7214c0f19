#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Reads a file, plain or gzip, through a buffer. A failed read and damaged or truncated gzip data throw a
/// `cppException`.
class cppStreamReader {
public:
    /// What `getc` and `peek` return at the end of the data.
    static constexpr int endOfData = -1;

    /// Throws when the file cannot be opened or is a directory.
    explicit cppStreamReader(const std::string& fileName);
    ~cppStreamReader();
    cppStreamReader(const cppStreamReader&) = delete;
    cppStreamReader& operator=(const cppStreamReader&) = delete;

    /// With `on`, decompresses the file; throws "Can't read file NAME: it is not gzip" when it is plain. Call
    /// it before the first read.
    void gunzip(bool on);

    /// The next byte, 0 to 255, or `endOfData`.
    int getc() { return m_next != m_end || fill(1) ? static_cast<unsigned char>(*m_next++) : endOfData; }
    int peek() { return m_next != m_end || fill(1) ? static_cast<unsigned char>(*m_next) : endOfData; }
    bool eof() { return peek() == endOfData; }

    /// The next `count` bytes, or fewer at the end of the data. They stay valid until the next read.
    std::string_view read(size_t count)
    {
        if (buffered() < count && !fill(count))
            count = buffered();
        m_next += count;
        return {m_next - count, count};
    }

    /// The next `count` bytes, or fewer at the end of the data, which a read will give again. They stay valid
    /// until the next read.
    std::string_view peek(size_t count)
    {
        if (buffered() < count && !fill(count))
            count = buffered();
        return {m_next, count};
    }

    /// The next big-endian value; throws at the end of the data.
    uint16_t readShort() { return static_cast<uint16_t>(readBigEndian(2)); }
    uint32_t readLong() { return readBigEndian(4); }

    /// Reads the next line, of any length, without its "\n" or "\r\n". False at the end of the data.
    bool readLine(std::string& line);

    /// All that is left.
    std::string readAll();

    /// From the next read on, the file is read and decompressed on a thread of its own, a few blocks ahead of
    /// what is asked for. A failure to read is thrown by the read that asks for the bytes that it kept back,
    /// as without the thread. Pays for a long read that takes the data in order.
    void readAhead();

    /// Goes back to the start; throws when the file is a pipe.
    void rewind();

    /// The number of bytes read so far, after decompression.
    uint64_t position() const { return m_delivered - buffered(); }

    /// The size of the file as stored, and how far into it the reader is: the measures of a progress bar.
    uint64_t size() const;
    uint64_t filePosition() const;

private:
    class Source;
    class Ahead;

    size_t buffered() const { return m_end - m_next; }
    /// Reads on until `count` bytes are buffered; false when the data ends first.
    bool fill(size_t count);
    void startAhead();
    bool fillAhead(size_t count);
    uint32_t readBigEndian(size_t count);

    std::unique_ptr<Source> m_source;
    bool m_readsAhead = false;
    /// Made at the first fill after `readAhead` or `rewind`; it goes before the source that it reads.
    std::unique_ptr<Ahead> m_ahead;
    std::vector<char> m_buffer;
    const char* m_next = nullptr;
    const char* m_end = nullptr;
    uint64_t m_delivered = 0;
};
