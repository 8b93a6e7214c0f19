/*
 * Decodes the values of an OASIS file held in memory, from integers and reals up to repetitions
 * and point lists, and throws on what is malformed or out of range. Reading moves m_next towards
 * m_end. findRecord() points both into the unpacked data when it meets a CBLOCK, and back into the
 * file at m_resume when that data is used up, so a set m_resume means that a block is being read.
 * Meanwhile the next block may be unpacked on another thread into m_ahead, which takeAhead() swaps
 * with m_block once the thread is done.
 */
#include "liboasis/oaInput.h"

#include "libcpp/cpp_string.h"

#include <bit>
#include <cinttypes>
#include <system_error>
#include <utility>

#include <libdeflate.h>

namespace {

/// DEFLATE packs no data more tightly than this.
constexpr uint64_t bestCompression = 1032;

/// A CBLOCK that unpacks to this many bytes takes longer than a thread takes to start.
constexpr uint64_t worthAThread = 128 * 1024;

bool inflate(libdeflate_decompressor* inflater, std::string_view packed, uint8_t* bytes, uint64_t size)
{
    // With a null pointer for the actual size, libdeflate demands exactly `size` bytes of output,
    // so a block that unpacks to fewer fails too.
    return libdeflate_deflate_decompress(inflater, packed.data(), packed.size(), bytes, size, nullptr) ==
           LIBDEFLATE_SUCCESS;
}

/// `value`, which must be a distance that two coordinates can have. Sums of a few of them cannot overflow.
int64_t distance(int64_t value)
{
    if (value > UINT32_MAX || value < -int64_t(UINT32_MAX))
        oaThrowOutOfRange();
    return value;
}

oaPoint distance(oaPoint delta)
{
    return {distance(delta.x), distance(delta.y)};
}

oaPoint times(oaPoint delta, int64_t factor)
{
    if (__builtin_mul_overflow(delta.x, factor, &delta.x) ||
        __builtin_mul_overflow(delta.y, factor, &delta.y))
        oaThrowOutOfRange();
    return distance(delta);
}

/// The delta whose lowest bits are its direction, and the others its length.
oaPoint directed(uint64_t bits, int directionBits)
{
    // With three direction bits, 20 is direction 4, (1, 1), and length 2, which gives (2, 2). With
    // two bits it is direction 0 and length 5, which gives (5, 0).
    const oaPoint direction = oaDirections[bits & ((1U << directionBits) - 1)];
    const int64_t length = distance(int64_t(bits >> directionBits));
    return {direction.x * length, direction.y * length};
}

} // namespace

void oaThrowOutOfRange()
{
    cppThrow("a coordinate or size does not fit in 32 bits");
}

std::string oaInput::Position::text() const
{
    const std::string inFile = cppFormat("byte offset %" PRIu64, offset);
    return isInBlock ? cppFormat("%s (byte %" PRIu64 " of the CBLOCK there)", inFile.c_str(), offsetInBlock)
                     : inFile;
}

oaInput::oaInput(std::string_view file)
    : m_file(reinterpret_cast<const uint8_t*>(file.data())), m_fileEnd(m_file + file.size()), m_next(m_file),
      m_end(m_fileEnd)
{}

void oaInput::seek(uint64_t offset)
{
    if (offset > uint64_t(m_fileEnd - m_file))
        cppThrow("an offset lies beyond the end of the file");
    // Leaves any CBLOCK. A block being unpacked ahead may stay as it is, because takeAhead()
    // compares the address of its record.
    m_resume = nullptr;
    m_next = m_file + offset;
    m_end = m_fileEnd;
}

void oaInput::throwAtEnd() const
{
    cppThrow(m_resume ? "a record runs past the end of its CBLOCK" : "unexpected end of file");
}

void oaInput::throwUnknown(const char* what, uint64_t code)
{
    cppThrow(cppFormat("unknown %s %" PRIu64, what, code));
}

oaRecord oaInput::findRecord()
{
    // m_record moves along during the search, so that unpackBlock() and errors have the offset of
    // the record at hand. It is put back when an ordinary record is found; after a throw it stays
    // on the record that failed.
    const Position last = m_record;
    for (;;) {
        if (m_next == m_end && m_resume) {
            m_next = std::exchange(m_resume, nullptr);
            m_end = m_fileEnd;
        }
        m_record = here();
        const uint8_t* start = m_next;
        const oaRecord record = readCode(oaRecord::CBlock, "record type");
        if (record == oaRecord::CBlock) {
            unpackBlock();
        } else if (record != oaRecord::Pad) {
            m_next = start;
            m_record = last;
            return record;
        }
    }
}

void oaInput::unpackBlock()
{
    if (m_resume)
        cppThrow("a CBLOCK within a CBLOCK");
    const uint8_t* record = m_file + m_record.offset;
    readCode(oaDeflate, "compression type");
    const uint64_t size = readUnsigned();
    const std::string_view packed = readString();
    // Checked before any memory is reserved: 10 packed bytes may claim up to 11351, as 11352 /
    // 1032 is already 11.
    if (size / bestCompression > packed.size())
        cppThrow("a CBLOCK cannot hold as many bytes as it claims");
    if (!takeAhead(record)) {
        m_block.reserve(size);
        if (!inflate(m_block.inflater.get(), packed, m_block.bytes.get(), size))
            cppThrow("the data of a CBLOCK is damaged");
    }
    // The place of this call matters: after takeAhead(), which has waited for the thread and left
    // m_ahead free, and before m_next leaves the file, where the next CBLOCK is looked for.
    unpackAhead();

    m_blockOffset = m_record.offset;
    m_resume = m_next;
    m_next = m_block.bytes.get();
    m_end = m_next + size;
}

void oaInput::Unpacked::reserve(uint64_t size)
{
    if (!inflater) {
        inflater = {libdeflate_alloc_decompressor(), libdeflate_free_decompressor};
        if (!inflater)
            throw std::bad_alloc();
    }
    if (size >= capacity) {
        capacity = size + 1;
        bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    }
}

void oaInput::Unpacked::release()
{
    bytes.reset();
    capacity = 0;
}

/// Whether the CBLOCK whose record begins at `record` has been unpacked ahead; then its data is the block's.
bool oaInput::takeAhead(const uint8_t* record)
{
    if (!m_isUnpackedAhead.valid())
        return false;
    // get() comes first because it waits for the thread, which must be done with m_ahead before
    // that is swapped, grown or released. A block that failed is unpacked again by unpackBlock(),
    // which then reports the damage.
    if (!m_isUnpackedAhead.get() || record != m_aheadRecord)
        return false;
    std::swap(m_block, m_ahead);
    return true;
}

/// Starts to unpack the CBLOCK that follows in the file, if one does and it is large. Whatever is wrong with
/// it is left for the read to meet.
void oaInput::unpackAhead()
{
    const uint8_t* record = m_next;
    uint64_t size = 0;
    std::string_view packed;
    try {
        const bool isBlock = m_next != m_end && readByte() == static_cast<uint8_t>(oaRecord::CBlock) &&
                             readUnsigned() == oaDeflate;
        if (isBlock) {
            size = readUnsigned();
            packed = readString();
        }
    } catch (const cppException&) {
        size = 0;
    }
    m_next = record;
    if (size < worthAThread || size / bestCompression > packed.size()) {
        // Kept idle, the room would add to what the read holds at its largest.
        m_ahead.release();
        return;
    }

    m_ahead.reserve(size);
    m_aheadRecord = record;
    try {
        // The thread gets plain pointers and touches no member, so the room must be reserved
        // before it starts, and m_ahead left alone until get() returns.
        m_isUnpackedAhead = std::async(
            std::launch::async, [inflater = m_ahead.inflater.get(), packed, bytes = m_ahead.bytes.get(),
                                 size] { return inflate(inflater, packed, bytes, size); });
    } catch (const std::system_error&) {
        // Without a thread, the block is unpacked when it is reached.
    }
}

uint64_t oaInput::readLongUnsigned(uint8_t first)
{
    // Each byte adds seven bits, lowest first: 44 and then 2 make 44 + 2 * 128 = 300.
    uint64_t value = first & ~continues;
    // Nine bytes hold 63 bits, which always fit.
    uint64_t shift = 7;
    for (; shift < 63; shift += 7) {
        const uint8_t byte = readByte();
        value |= uint64_t(byte & ~continues) << shift;
        if (byte < continues)
            return value;
    }
    // An integer may be padded with any number of empty bytes.
    for (;; shift += 7) {
        const uint8_t byte = readByte();
        const uint64_t bits = byte & ~continues;
        // At a shift of 63 one bit is left, so 1 fits and 2 does not. Testing the shift first also
        // avoids shifts by a negative count, which are undefined.
        if (shift < 64 && bits >> (64 - shift) == 0)
            value |= bits << shift;
        else if (bits != 0)
            cppThrow("an integer does not fit in 64 bits");
        if (byte < continues)
            return value;
    }
}

uint32_t oaInput::readSize()
{
    const uint64_t value = readUnsigned();
    if (value > UINT32_MAX)
        oaThrowOutOfRange();
    return static_cast<uint32_t>(value);
}

int64_t oaInput::readDistance()
{
    return distance(readSigned());
}

double oaInput::readDenominator()
{
    const uint64_t denominator = readUnsigned();
    if (denominator == 0)
        cppThrow("a real number has the denominator 0");
    return static_cast<double>(denominator);
}

double oaInput::readReal(oaValueType form)
{
    using enum oaValueType;
    if (form == Float)
        return std::bit_cast<float>(static_cast<uint32_t>(readLittleEndian(sizeof(float))));
    if (form == Double)
        return std::bit_cast<double>(readLittleEndian(sizeof(double)));

    const bool isNegative = form == NegativeWhole || form == NegativeReciprocal || form == NegativeRatio;
    double value = form == Reciprocal || form == NegativeReciprocal ? 1 : static_cast<double>(readUnsigned());
    // Relies on the order of oaValueType: of the forms left here, those from Reciprocal on have a
    // denominator. The form must not lie beyond Double. NegativeRatio with 3 and 4 gives -0.75.
    if (form >= Reciprocal)
        value /= readDenominator();
    return isNegative ? -value : value;
}

uint64_t oaInput::readLittleEndian(size_t bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value |= uint64_t(readByte()) << (8 * i);
    return value;
}

std::string_view oaInput::readBytes(uint64_t count)
{
    // Compares with the room left, because m_next + count could overflow for a huge count.
    if (count > uint64_t(m_end - m_next))
        throwAtEnd();
    // The view points into the file or into the unpacked block, and in the latter case must not be
    // used once the next CBLOCK is unpacked.
    return {reinterpret_cast<const char*>(std::exchange(m_next, m_next + count)), count};
}

/// The number of items that follow, each of which takes a byte at least.
uint64_t oaInput::readItemCount()
{
    const uint64_t count = readUnsigned();
    if (count > uint64_t(m_end - m_next))
        throwAtEnd();
    return count;
}

/// A repetition has two copies at least, and counts only the further ones.
uint32_t oaInput::readDimension()
{
    const uint64_t further = readUnsigned();
    if (further > UINT32_MAX - 2)
        cppThrow("a repetition is too large to hold");
    return static_cast<uint32_t>(further + 2);
}

inline oaPoint oaInput::readGeneralDelta()
{
    const uint64_t bits = readUnsigned();
    // An even integer is a whole delta in one of eight directions: 40 becomes 20, which is (2, 2).
    // An odd one holds x, and y follows as a second integer.
    if (!(bits & 1))
        return directed(bits >> 1, 3);
    return {distance(signedOf(bits >> 1)), readDistance()};
}

std::optional<oaRepetition> oaInput::readRepetition()
{
    using enum oaRepetitionType;
    const oaRepetitionType type = readCode(ScatteredOnGrid, "repetition type");
    if (type == Reuse)
        return std::nullopt;

    oaRepetition repetition;
    if (type == Matrix || type == Row || type == Lattice || type == Line)
        repetition.columns = readDimension();
    if (type == Matrix || type == Column || type == Lattice)
        repetition.rows = readDimension();

    const bool isOblique = type == Lattice || type == Line;
    if (repetition.columns > 1)
        repetition.columnStep = isOblique ? readGeneralDelta() : oaPoint{readSize(), 0};
    if (repetition.rows > 1)
        repetition.rowStep = isOblique ? readGeneralDelta() : oaPoint{0, readSize()};
    // A dimension that is read is at least 2, so a count of 1 marks the types that list their
    // offsets one by one.
    if (repetition.count() == 1)
        readOffsets(type, repetition.offsets);
    return repetition;
}

void oaInput::readOffsets(oaRepetitionType type, std::vector<oaPoint>& offsets)
{
    using enum oaRepetitionType;
    // The stored count leaves out two copies, the first at (0, 0) and one more: a count of 0 means
    // one step and two offsets.
    const uint64_t steps = readItemCount() + 1;
    const bool hasGrid = type == UnevenRowOnGrid || type == UnevenColumnOnGrid || type == ScatteredOnGrid;
    const int64_t grid = hasGrid ? readSize() : 1;

    offsets.clear();
    offsets.reserve(steps + 1);
    offsets.emplace_back();
    if (type >= Scattered)
        addOffsets(steps, grid, offsets, [this] { return readGeneralDelta(); });
    else if (type >= UnevenColumn)
        addOffsets(steps, grid, offsets, [this] { return oaPoint{0, readSize()}; });
    else
        addOffsets(steps, grid, offsets, [this] { return oaPoint{readSize(), 0}; });
}

/// Each step is a distance already, so only a grid can take it out of range.
template <class ReadStep>
void oaInput::addOffsets(uint64_t steps, int64_t grid, std::vector<oaPoint>& offsets, ReadStep readStep)
{
    oaPoint at;
    for (uint64_t i = 0; i < steps; ++i) {
        const oaPoint step = readStep();
        // Steps add up: 3 and 5 on a grid of 10 give offsets of 30 and 80.
        at = distance(at + (grid == 1 ? step : times(step, grid)));
        offsets.push_back(at);
    }
}

void oaInput::readPointList(std::vector<oaPoint>& points, bool isPolygon)
{
    using enum oaPointListType;
    const oaPointListType type = readCode(DoubleDelta, "point list type");
    const uint64_t count = readItemCount();

    points.assign(1, {});
    oaPoint at;
    // Kept across rounds for DoubleDelta, where each delta changes the step: (1, 0) twice gives
    // steps of 1 and 2, and so points at x = 1 and x = 3.
    oaPoint step;
    for (uint64_t i = 0; i < count; ++i) {
        if (type <= VerticalFirst)
            step = (i % 2 == 0) == (type == HorizontalFirst) ? oaPoint{readDistance(), 0}
                                                             : oaPoint{0, readDistance()};
        else if (type <= Octangular)
            step = directed(readUnsigned(), type == Manhattan ? 2 : 3);
        else
            step = type == DoubleDelta ? step + readGeneralDelta() : readGeneralDelta();
        at = distance(at + step);
        points.push_back(at);
    }

    // Edges that alternate between the axes leave only one way to close a polygon.
    if (isPolygon && type <= VerticalFirst) {
        if (count % 2 != 0)
            cppThrow("a polygon's point list of alternating edges has an odd length");
        // For HorizontalFirst the added corner shares y with the last point and x with the first:
        // (0, 0), (4, 0), (4, 3) gets (0, 3). For VerticalFirst the axes change places.
        points.push_back(type == HorizontalFirst ? oaPoint{0, at.y} : oaPoint{at.x, 0});
    }
}
