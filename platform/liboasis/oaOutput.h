#pragma once

#include "libcpp/cpp_streamwriter.h"
#include "liboasis/oaFormat.h"

struct libdeflate_compressor;

/// Puts the format's data types into a file, directly or through CBLOCKs.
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

    void putUnsigned(uint64_t value)
    {
        for (; value >= 0x80; value >>= 7)
            putByte((value & 0x7f) | 0x80);
        putByte(static_cast<unsigned>(value));
    }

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

    static uint64_t signedBits(int64_t value)
    {
        return value < 0 ? -uint64_t(value) << 1 | 1 : uint64_t(value) << 1;
    }

    void flush();
    void packPending();
    void putDelta(oaPointListType type, oaPoint delta);

    cppStreamWriter m_file;
    std::string m_pending;
    std::string m_packed;
    bool m_compresses = false;
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> m_deflater;
};
