#include "libcpp/cpp_streamreader.h"

#include "libcpp/cpp_exception.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {
constexpr size_t blockSize = size_t(128) * 1024;
}

/// The file, and the decompressor when there is one.
class cppStreamReader::Source {
public:
    explicit Source(const std::string& fileName)
        : m_name(fileName), m_file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (m_file < 0)
            fail("Can't open file ", std::strerror(errno));
        struct stat status {};
        if (::fstat(m_file, &status) == 0 && S_ISDIR(status.st_mode)) {
            ::close(m_file);
            fail("Can't open file ", std::strerror(EISDIR));
        }
        m_size = status.st_size;
    }

    ~Source()
    {
        if (isGzip())
            inflateEnd(&m_zip);
        ::close(m_file);
    }

    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    void startGzip()
    {
        if (inflateInit2(&m_zip, MAX_WBITS + 16) != Z_OK)
            throw std::bad_alloc();
        m_packed.resize(blockSize);
        if (!fetchPacked() || m_packed[0] != gzipMagic[0] ||
            (m_zip.avail_in > 1 && m_packed[1] != gzipMagic[1]))
            fail("Can't read file ", "it is not gzip");
    }

    /// Delivers up to `capacity` bytes; 0 at the end.
    size_t read(char* to, size_t capacity)
    {
        return isGzip() ? unpack(to, capacity) : readFile(to, capacity);
    }

    void rewind()
    {
        if (::lseek(m_file, 0, SEEK_SET) < 0)
            fail("Can't rewind file ", std::strerror(errno));
        m_offset = 0;
        m_zip.avail_in = 0;
        m_memberEnded = isGzip();
    }

    bool isGzip() const { return !m_packed.empty(); }
    uint64_t size() const { return m_size; }
    uint64_t offset() const { return m_offset - m_zip.avail_in; }

    [[noreturn]] void fail(const char* phrase, const char* reason) const
    {
        cppThrow(phrase + m_name + ": " + reason + "\n");
    }

private:
    static constexpr Bytef gzipMagic[] = {0x1f, 0x8b};

    size_t readFile(void* to, size_t capacity)
    {
        ssize_t count = 0;
        while ((count = ::read(m_file, to, capacity)) < 0) {
            if (errno != EINTR)
                fail("Can't read file ", std::strerror(errno));
        }
        m_offset += count;
        return count;
    }

    /// Makes sure that the decompressor has input; false at the end of the file.
    bool fetchPacked()
    {
        if (m_zip.avail_in == 0) {
            m_zip.next_in = m_packed.data();
            m_zip.avail_in = static_cast<uInt>(readFile(m_packed.data(), m_packed.size()));
        }
        return m_zip.avail_in > 0;
    }

    size_t unpack(char* to, size_t capacity)
    {
        const auto room = static_cast<uInt>(std::min<size_t>(capacity, UINT_MAX));
        m_zip.next_out = reinterpret_cast<Bytef*>(to);
        m_zip.avail_out = room;
        while (m_zip.avail_out == room) {
            const bool hasInput = fetchPacked();
            if (m_memberEnded) {
                // A gzip file is a series of members, perhaps followed by padding.
                if (!hasInput || *m_zip.next_in != gzipMagic[0])
                    return 0;
                inflateReset(&m_zip);
            }
            const int status = inflate(&m_zip, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                fail("Can't read file ",
                     hasInput ? "the gzip data is damaged" : "the gzip data is cut short");
            m_memberEnded = status == Z_STREAM_END;
        }
        return room - m_zip.avail_out;
    }

    std::string m_name;
    int m_file;
    uint64_t m_size = 0;
    uint64_t m_offset = 0;
    z_stream m_zip{};
    std::vector<Bytef> m_packed;
    bool m_memberEnded = false;
};

/// Reads a source on a thread of its own, up to `depth` blocks ahead of the reader, and hands the blocks over
/// in order, with the failure of a read in the place of its block.
class cppStreamReader::Ahead {
public:
    /// Each block has this much room before its data, for what the reader holds of the block before.
    static constexpr size_t room = size_t(64) * 1024;

    explicit Ahead(Source& source) : m_source(source), m_thread([this] { run(); }) {}

    ~Ahead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_hasRoom.notify_one();
        m_thread.join();
    }

    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    /// The next block, its data behind `room`; empty at the end. Throws what the read of it threw.
    std::vector<char> next()
    {
        std::unique_lock lock(m_mutex);
        if (m_blocks.empty()) {
            m_readerWaits = true;
            m_hasBlock.wait(lock, [this] { return !m_blocks.empty(); });
            m_readerWaits = false;
        }
        Block& block = m_blocks.front();
        m_offset = block.offset;
        if (block.failure)
            std::rethrow_exception(block.failure);
        // The end stays, to be found again.
        if (block.bytes.empty())
            return {};
        std::vector<char> bytes = std::move(block.bytes);
        m_blocks.pop_front();
        // Most blocks are taken while the thread reads the next, and need no wake-up.
        const bool wakes = m_threadWaits;
        lock.unlock();
        if (wakes)
            m_hasRoom.notify_one();
        return bytes;
    }

    /// Storage for a later block. A few blocks go round, so that none has to be allocated and cleared again.
    void recycle(std::vector<char> bytes)
    {
        const std::lock_guard lock(m_mutex);
        m_spares.push_back(std::move(bytes));
    }

    /// `Source::offset` after the block that was handed over last.
    uint64_t offset() const { return m_offset; }

private:
    static constexpr size_t depth = 2;

    struct Block {
        std::vector<char> bytes;
        uint64_t offset = 0;
        std::exception_ptr failure;
    };

    void run()
    {
        for (bool ended = false; !ended;) {
            Block block;
            {
                std::unique_lock lock(m_mutex);
                if (!m_stopping && m_blocks.size() == depth) {
                    m_threadWaits = true;
                    m_hasRoom.wait(lock, [this] { return m_stopping || m_blocks.size() < depth; });
                    m_threadWaits = false;
                }
                if (m_stopping)
                    return;
                if (!m_spares.empty()) {
                    block.bytes = std::move(m_spares.back());
                    m_spares.pop_back();
                }
            }
            try {
                block.bytes.resize(room + blockSize);
                const size_t count = m_source.read(block.bytes.data() + room, blockSize);
                block.bytes.resize(count > 0 ? room + count : 0);
            } catch (...) {
                block.failure = std::current_exception();
                block.bytes.clear();
            }
            block.offset = m_source.offset();
            ended = block.bytes.empty();
            bool wakes = false;
            {
                const std::lock_guard lock(m_mutex);
                m_blocks.push_back(std::move(block));
                wakes = m_readerWaits;
            }
            if (wakes)
                m_hasBlock.notify_one();
        }
    }

    Source& m_source;
    std::mutex m_mutex;
    std::condition_variable m_hasBlock;
    std::condition_variable m_hasRoom;
    bool m_readerWaits = false;
    bool m_threadWaits = false;
    std::deque<Block> m_blocks;
    std::vector<std::vector<char>> m_spares;
    bool m_stopping = false;
    uint64_t m_offset = 0;
    /// Last, so that it starts when the rest is ready.
    std::thread m_thread;
};

cppStreamReader::cppStreamReader(const std::string& fileName) : m_source(std::make_unique<Source>(fileName))
{}

cppStreamReader::~cppStreamReader() = default;

void cppStreamReader::gunzip(bool on)
{
    cppAssert(m_delivered == 0, "gunzip before the first read");
    if (on && !m_source->isGzip())
        m_source->startGzip();
}

bool cppStreamReader::fill(size_t count)
{
    if (m_readsAhead && !m_ahead)
        startAhead();
    if (m_ahead)
        return fillAhead(count);
    const auto holdFromStart = [this](size_t held) {
        m_next = m_buffer.data();
        m_end = m_next + held;
    };
    if (buffered() > 0)
        std::memmove(m_buffer.data(), m_next, buffered());
    holdFromStart(buffered());

    while (buffered() < count) {
        const size_t held = buffered();
        // The buffer grows with what the file delivers, not with `count`, which may come from a damaged file.
        if (held == m_buffer.size()) {
            m_buffer.resize(std::max(blockSize, 2 * held));
            holdFromStart(held);
        }
        const size_t added = m_source->read(m_buffer.data() + held, m_buffer.size() - held);
        if (added == 0)
            return false;
        m_delivered += added;
        m_end += added;
    }
    return true;
}

bool cppStreamReader::fillAhead(size_t count)
{
    while (buffered() < count) {
        std::vector<char> block = m_ahead->next();
        if (block.empty())
            return false;
        const size_t held = buffered();
        const size_t added = block.size() - Ahead::room;
        m_delivered += added;
        if (held <= Ahead::room) {
            // What is held goes in front of the block's data, which stays where it was read.
            char* const start = block.data() + Ahead::room - held;
            if (held > 0)
                std::memcpy(start, m_next, held);
            m_ahead->recycle(std::exchange(m_buffer, std::move(block)));
            m_next = start;
        } else {
            // A long request gathers blocks in a buffer of its own.
            std::vector<char> gathered;
            gathered.reserve(held + added);
            gathered.insert(gathered.end(), m_next, m_end);
            gathered.insert(gathered.end(), block.begin() + Ahead::room, block.end());
            m_ahead->recycle(std::move(block));
            m_buffer = std::move(gathered);
            m_next = m_buffer.data();
        }
        m_end = m_buffer.data() + m_buffer.size();
    }
    return true;
}

uint32_t cppStreamReader::readBigEndian(size_t count)
{
    const std::string_view bytes = read(count);
    if (bytes.size() < count)
        m_source->fail("Can't read file ", "unexpected end of data");
    uint32_t value = 0;
    for (const unsigned char byte : bytes)
        value = value << 8 | byte;
    return value;
}

bool cppStreamReader::readLine(std::string& line)
{
    line.clear();
    if (eof())
        return false;
    while (!eof()) {
        const auto* lineEnd = static_cast<const char*>(std::memchr(m_next, '\n', buffered()));
        line.append(m_next, lineEnd ? lineEnd : m_end);
        m_next = lineEnd ? lineEnd + 1 : m_end;
        if (lineEnd)
            break;
    }
    if (line.ends_with('\r'))
        line.pop_back();
    return true;
}

std::string cppStreamReader::readAll()
{
    std::string data;
    data.reserve(size() - std::min(size(), filePosition()));
    while (!eof())
        data += read(buffered());
    return data;
}

void cppStreamReader::readAhead()
{
    m_readsAhead = true;
}

void cppStreamReader::startAhead()
{
    try {
        m_ahead = std::make_unique<Ahead>(*m_source);
    } catch (const std::system_error&) {
        // Without a thread the reads are made here, as before.
        m_readsAhead = false;
    }
}

void cppStreamReader::rewind()
{
    m_ahead.reset();
    m_source->rewind();
    m_next = m_end;
    m_delivered = 0;
}

uint64_t cppStreamReader::size() const
{
    return m_source->size();
}

uint64_t cppStreamReader::filePosition() const
{
    if (!m_source->isGzip())
        return position();
    return m_ahead ? m_ahead->offset() : m_source->offset();
}
