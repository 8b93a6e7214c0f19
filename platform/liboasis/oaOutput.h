#pragma once

#include "libcpp/cpp_streamwriter.h"
#include "liboasis/oaFormat.h"

#include <deque>
#include <future>

struct libdeflate_compressor;

/// Puts the format's data types into a file, directly or through CBLOCKs. Full CBLOCKs are compressed on
/// threads of their own, two at a time, while the next is filled, and written in their order.
class oaOutput {
public:
    explicit oaOutput(const std::string& fileName);

    /// Begins a record. Only here can a CBLOCK end, since it holds whole records.
    void putRecord(oaRecord record)
    {
        if (m_pending.size() >= blockSize)
            flush();
        putCode(record);
    }

    void putByte(unsigned byte) { m_pending.push_back(static_cast<char>(byte)); }
    void putBytes(std::string_view bytes) { m_pending += bytes; }

    void putUnsigned(uint64_t value) { appendUnsigned(m_pending, value); }

    void putSigned(int64_t value) { putUnsigned(signedBits(value)); }

    template <class Code>
    void putCode(Code code)
    {
        putUnsigned(static_cast<uint64_t>(code));
    }

    void putReal(double value);
    void putString(std::string_view text);
    /// The deltas from each point to the next.
    void putPointList(size_t count, const int32_t* xs, const int32_t* ys, bool isPolygon);

    /// Says whether the records from here on go into CBLOCKs.
    void compress(bool on);

    /// The size of the file so far, outside a CBLOCK.
    uint64_t position() const { return m_file.position() + m_pending.size(); }

    void close();

private:
    /// Large enough to compress well, and small enough to stay in the cache.
    static constexpr size_t blockSize = size_t(1) << 20;
    /// A block ends with the record that takes it past its size.
    static constexpr size_t blockCapacity = blockSize + blockSize / 8;

    using Deflater = std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)>;

    /// The records of a CBLOCK, and what they are compressed to.
    struct Block {
        std::string records;
        std::unique_ptr<char[]> packed;
        size_t room = 0;
        size_t packedSize = 0;
        Deflater deflater{nullptr, nullptr};

        void makeRoom();
        void pack();
    };

    static uint64_t signedBits(int64_t value)
    {
        return value < 0 ? -uint64_t(value) << 1 | 1 : uint64_t(value) << 1;
    }

    /// Encodes into a buffer of its own and appends once, since each `push_back` would check the string's
    /// room.
    static void appendUnsigned(std::string& bytes, uint64_t value)
    {
        char encoded[10];
        size_t size = 0;
        for (; value >= 0x80; value >>= 7)
            encoded[size++] = static_cast<char>((value & 0x7f) | 0x80);
        encoded[size++] = static_cast<char>(value);
        bytes.append(encoded, size);
    }

    /// Hands on a full block of records.
    void flush();
    /// Hands on the records so far, and writes them and the blocks that are being compressed.
    void finish();
    /// Hands the pending records to a thread that compresses them.
    void packPending();
    /// A block that no thread is using, with room for a block's records.
    Block takeSpare();
    /// Writes the oldest block that is being compressed, once it is.
    void writePacked();
    /// Writes a CBLOCK, and keeps the block for the next.
    void writeBlock(Block block);
    void putDelta(oaPointListType type, oaPoint delta);

    cppStreamWriter m_file;
    std::string m_pending;
    bool m_compresses = false;
    /// Their destructors wait for the threads, should a write fail.
    std::deque<std::future<Block>> m_packing;
    std::vector<Block> m_spares;
};
