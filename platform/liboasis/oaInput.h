#pragma once

#include "liboasis/oaModal.h"

#include <future>
#include <memory>
#include <optional>
#include <string>

struct libdeflate_decompressor;

/// Throws for a coordinate, size or distance that does not fit.
[[noreturn]] void oaThrowOutOfRange();

/// `value` as a coordinate; throws when it needs more than 32 bits.
inline int32_t oaCoordinate(int64_t value)
{
    if (value != static_cast<int32_t>(value))
        oaThrowOutOfRange();
    return static_cast<int32_t>(value);
}

/// Takes the format's data types from the bytes of a file, and from its CBLOCKs as if they were not there.
/// Whatever is malformed throws a `cppException`, and `where` tells the place. A large CBLOCK that follows
/// the one being read is unpacked ahead, on a thread of its own.
class oaInput {
public:
    explicit oaInput(std::string_view file);

    /// The type of the next record, which stays unread. PAD and CBLOCK records are dealt with here.
    oaRecord peekRecord()
    {
        if (m_next == m_end || !isOrdinary(*m_next))
            return findRecord();
        return oaRecord(*m_next);
    }

    /// Reads the type of the next record.
    oaRecord nextRecord()
    {
        const oaRecord record = peekRecord();
        m_record = here();
        readUnsigned();
        return record;
    }

    uint8_t readByte()
    {
        if (m_next == m_end)
            throwAtEnd();
        return *m_next++;
    }

    uint64_t readUnsigned()
    {
        const uint8_t first = readByte();
        return first < continues ? first : readLongUnsigned(first);
    }

    int64_t readSigned() { return signedOf(readUnsigned()); }
    /// A size, a layer or the like, which must fit 32 bits.
    uint32_t readSize();
    /// A signed distance between two coordinates.
    int64_t readDistance();
    /// One of the codes of `Code`, which run from 0 to `last`; `what` names it in the message for any other.
    template <class Code>
    Code readCode(Code last, const char* what)
    {
        const uint64_t code = readUnsigned();
        if (code > static_cast<uint64_t>(last))
            throwUnknown(what, code);
        return Code(code);
    }

    double readReal() { return readReal(readCode(oaValueType::Double, "type of real number")); }
    double readReal(oaValueType form);
    uint64_t readLittleEndian(size_t bytes);

    /// These results hold until the next record.
    std::string_view readBytes(uint64_t count);
    std::string_view readString() { return readBytes(readUnsigned()); }

    /// Nothing when the record reuses the repetition before.
    std::optional<oaRepetition> readRepetition();
    /// The points relative to the first; those of a polygon include the corner that a list may imply.
    void readPointList(std::vector<oaPoint>& points, bool isPolygon);

    /// Goes on at `offset` of the file, outside any CBLOCK.
    void seek(uint64_t offset);

    /// A place in the file, and within the unpacked data when that is a CBLOCK's.
    struct Position {
        uint64_t offset = 0;
        bool isInBlock = false;
        uint64_t offsetInBlock = 0;

        std::string text() const;
    };

    /// Where the record that was read last begins.
    const Position& where() const { return m_record; }
    /// How much of the file has been taken.
    uint64_t consumed() const { return (m_resume ? m_resume : m_next) - m_file; }

private:
    /// The bit of an integer's byte which says that another follows.
    static constexpr uint8_t continues = 0x80;

    static bool isOrdinary(uint8_t id)
    {
        return oaRecord(id) > oaRecord::Pad && oaRecord(id) < oaRecord::CBlock;
    }
    static int64_t signedOf(uint64_t bits) { return bits & 1 ? -int64_t(bits >> 1) : int64_t(bits >> 1); }

    Position here() const
    {
        return m_resume ? Position{m_blockOffset, true, uint64_t(m_next - m_block.bytes.get())}
                        : Position{uint64_t(m_next - m_file)};
    }

    /// Room for the data of a CBLOCK, and what unpacks it.
    struct Unpacked {
        std::unique_ptr<uint8_t[]> bytes;
        uint64_t capacity = 0;
        std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater{nullptr,
                                                                                              nullptr};

        /// Room for `size` bytes.
        void reserve(uint64_t size);
        void release();
    };

    oaRecord findRecord();
    void unpackBlock();
    bool takeAhead(const uint8_t* record);
    void unpackAhead();
    uint64_t readLongUnsigned(uint8_t first);
    double readDenominator();
    uint64_t readItemCount();
    uint32_t readDimension();
    oaPoint readGeneralDelta();
    void readOffsets(oaRepetitionType type, std::vector<oaPoint>& offsets);
    template <class ReadStep>
    void addOffsets(uint64_t steps, int64_t grid, std::vector<oaPoint>& offsets, ReadStep readStep);
    [[noreturn]] void throwAtEnd() const;
    [[noreturn]] static void throwUnknown(const char* what, uint64_t code);

    const uint8_t* m_file;
    const uint8_t* m_fileEnd;
    /// What is left of the file or, while there is one, of the CBLOCK.
    const uint8_t* m_next;
    const uint8_t* m_end;
    /// Where the file goes on after the CBLOCK; null outside one.
    const uint8_t* m_resume = nullptr;
    Position m_record;

    Unpacked m_block;
    uint64_t m_blockOffset = 0;
    /// The CBLOCK that is unpacked ahead, where its record begins, and whether that went well.
    Unpacked m_ahead;
    const uint8_t* m_aheadRecord = nullptr;
    /// Declared last, so that the thread is waited for before its room goes.
    std::future<bool> m_isUnpackedAhead;
};
