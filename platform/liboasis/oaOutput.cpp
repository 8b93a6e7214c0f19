#include "liboasis/oaOutput.h"

#include <bit>
#include <cmath>

#include <libdeflate.h>

namespace {

constexpr int compressionLevel = 6;

/// Compression is slower than encoding; two blocks at once keep up with it.
constexpr size_t blocksAtOnce = 2;

bool isOctangular(oaPoint delta)
{
    return delta.x == 0 || delta.y == 0 || std::abs(delta.x) == std::abs(delta.y);
}

/// An octangular delta as its length above the code of its direction.
uint64_t directedBits(oaPoint delta, int directionBits)
{
    const oaPoint direction{(delta.x > 0) - (delta.x < 0), (delta.y > 0) - (delta.y < 0)};
    const uint64_t length = std::max(std::abs(delta.x), std::abs(delta.y));
    return length == 0
               ? 0
               : length << directionBits | (std::ranges::find(oaDirections, direction) - oaDirections);
}

/// The edges of a run of points. The last leads back to the first point.
struct Edges {
    oaPoint operator[](size_t i) const
    {
        const size_t next = i + 1 < points ? i + 1 : 0;
        return {int64_t(xs[next]) - xs[i], int64_t(ys[next]) - ys[i]};
    }

    /// The most compact type of list for the first `count` edges.
    oaPointListType listType(size_t count) const
    {
        using enum oaPointListType;
        const bool startsHorizontal = (*this)[0].y == 0;
        oaPointListType type = startsHorizontal ? HorizontalFirst : VerticalFirst;
        for (size_t i = 0; i < count; ++i) {
            const oaPoint edge = (*this)[i];
            const bool isHorizontalTurn = (i % 2 == 0) == startsHorizontal;
            if (!isOctangular(edge))
                return AnyAngle;
            if (edge.x != 0 && edge.y != 0)
                type = Octangular;
            else if ((isHorizontalTurn ? edge.x : edge.y) == 0)
                type = std::max(type, Manhattan);
        }
        return type;
    }

    size_t points;
    const int32_t* xs;
    const int32_t* ys;
};

} // namespace

oaOutput::oaOutput(const std::string& fileName) : m_file(fileName)
{
    // Grown step by step, the records would leave the smaller steps behind in memory.
    m_pending.reserve(blockCapacity);
}

void oaOutput::putReal(double value)
{
    if (value >= 0 && value <= UINT32_MAX && value == std::floor(value)) {
        putCode(oaValueType::Whole);
        putUnsigned(static_cast<uint64_t>(value));
        return;
    }
    putCode(oaValueType::Double);
    for (int shift = 0; shift < 64; shift += 8)
        putByte(std::bit_cast<uint64_t>(value) >> shift & 0xff);
}

void oaOutput::putString(std::string_view text)
{
    putUnsigned(text.size());
    putBytes(text);
}

void oaOutput::putPointList(size_t count, const int32_t* xs, const int32_t* ys, bool isPolygon)
{
    using enum oaPointListType;
    const Edges edges{count, xs, ys};
    // A polygon's closing edge is not listed, but must be of the list's kind. Of alternating edges, the one
    // before it is implied too.
    oaPointListType type = edges.listType(isPolygon ? count : count - 1);
    if (isPolygon && count % 2 != 0)
        type = std::max(type, Manhattan);
    const size_t listed = isPolygon && type <= VerticalFirst ? count - 2 : count - 1;
    putCode(type);
    putUnsigned(listed);
    for (size_t i = 0; i < listed; ++i)
        putDelta(type, edges[i]);
}

void oaOutput::putDelta(oaPointListType type, oaPoint delta)
{
    using enum oaPointListType;
    if (type <= VerticalFirst) {
        putSigned(delta.x + delta.y);
    } else if (type <= Octangular) {
        putUnsigned(directedBits(delta, type == Manhattan ? 2 : 3));
    } else if (isOctangular(delta)) {
        putUnsigned(directedBits(delta, 3) << 1);
    } else {
        putUnsigned(signedBits(delta.x) << 1 | 1);
        putSigned(delta.y);
    }
}

void oaOutput::compress(bool on)
{
    finish();
    m_compresses = on;
}

void oaOutput::close()
{
    finish();
    m_file.close();
}

void oaOutput::flush()
{
    if (m_compresses)
        return packPending();
    m_file.write(m_pending);
    m_pending.clear();
}

void oaOutput::finish()
{
    while (!m_packing.empty())
        writePacked();
    if (m_compresses && !m_pending.empty()) {
        // The last block is compressed here: most cells fill no more than one.
        Block block = takeSpare();
        std::swap(block.records, m_pending);
        block.pack();
        writeBlock(std::move(block));
    }
    m_file.write(m_pending);
    m_pending.clear();
}

void oaOutput::packPending()
{
    if (m_packing.size() >= blocksAtOnce)
        writePacked();
    Block block = takeSpare();
    std::swap(block.records, m_pending);
    m_packing.push_back(std::async(std::launch::async, [block = std::move(block)]() mutable {
        block.pack();
        return std::move(block);
    }));
}

void oaOutput::Block::pack()
{
    makeRoom();
    packedSize =
        libdeflate_deflate_compress(deflater.get(), records.data(), records.size(), packed.get(), room);
}

/// Room for what the records that the block can hold compress to. The room is made once, on the thread that
/// fills the blocks: what a thread of its own allocates and frees stays with that thread's memory.
void oaOutput::Block::makeRoom()
{
    // Left uninitialised, the room that the result does not take costs no memory.
    if (const size_t bound = libdeflate_deflate_compress_bound(deflater.get(), records.capacity());
        bound > room) {
        packed = std::make_unique_for_overwrite<char[]>(bound);
        room = bound;
    }
}

oaOutput::Block oaOutput::takeSpare()
{
    if (!m_spares.empty()) {
        Block block = std::move(m_spares.back());
        m_spares.pop_back();
        return block;
    }
    Block block;
    block.deflater = {libdeflate_alloc_compressor(compressionLevel), libdeflate_free_compressor};
    if (!block.deflater)
        throw std::bad_alloc();
    block.records.reserve(blockCapacity);
    block.makeRoom();
    return block;
}

void oaOutput::writePacked()
{
    Block block = m_packing.front().get();
    m_packing.pop_front();
    writeBlock(std::move(block));
}

void oaOutput::writeBlock(Block block)
{
    std::string header;
    appendUnsigned(header, static_cast<uint64_t>(oaRecord::CBlock));
    appendUnsigned(header, static_cast<uint64_t>(oaDeflate));
    appendUnsigned(header, block.records.size());
    appendUnsigned(header, block.packedSize);
    m_file.write(header);
    m_file.write({block.packed.get(), block.packedSize});
    block.records.clear();
    m_spares.push_back(std::move(block));
}
