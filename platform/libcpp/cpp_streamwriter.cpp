#include "libcpp/cpp_streamwriter.h"

#include "libcpp/cpp_exception.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

/// The file, and the compressor when there is one.
class cppStreamWriter::Sink {
public:
    explicit Sink(const std::string& fileName)
        : m_name(fileName), m_file(::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
    {
        if (m_file < 0)
            fail("Can't open file ");
    }

    ~Sink()
    {
        if (isGzip())
            deflateEnd(&m_zip);
        if (m_file >= 0)
            ::close(m_file);
    }

    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    bool isGzip() const { return !m_packed.empty(); }

    void startGzip()
    {
        if (deflateInit2(&m_zip, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) !=
            Z_OK)
            throw std::bad_alloc();
        m_packed.resize(capacity);
    }

    void write(char* bytes, size_t count)
    {
        if (isGzip())
            pack(bytes, count, Z_NO_FLUSH);
        else
            writeFile(bytes, count);
    }

    void close()
    {
        if (isGzip())
            pack(nullptr, 0, Z_FINISH);
        if (::close(std::exchange(m_file, -1)) != 0)
            fail("Can't write file ");
    }

private:
    [[noreturn]] void fail(const char* phrase) const
    {
        const char* reason = std::strerror(errno);
        cppThrow(phrase + m_name + ": " + reason + "\n");
    }

    void writeFile(const char* bytes, size_t count)
    {
        while (count > 0) {
            const ssize_t written = ::write(m_file, bytes, count);
            if (written >= 0) {
                bytes += written;
                count -= written;
            } else if (errno != EINTR) {
                fail("Can't write file ");
            }
        }
    }

    void pack(char* bytes, size_t count, int mode)
    {
        m_zip.next_in = reinterpret_cast<Bytef*>(bytes);
        m_zip.avail_in = static_cast<uInt>(count);
        do {
            m_zip.next_out = reinterpret_cast<Bytef*>(m_packed.data());
            m_zip.avail_out = static_cast<uInt>(m_packed.size());
            deflate(&m_zip, mode);
            writeFile(m_packed.data(), m_packed.size() - m_zip.avail_out);
        } while (m_zip.avail_out == 0);
    }

    std::string m_name;
    int m_file;
    z_stream m_zip{};
    std::vector<char> m_packed;
};

cppStreamWriter::cppStreamWriter(const std::string& fileName)
    : m_sink(std::make_unique<Sink>(fileName)), m_buffer(std::make_unique_for_overwrite<char[]>(capacity))
{}

cppStreamWriter::~cppStreamWriter()
{
    try {
        close();
    } catch (const cppException&) {
        // Whoever needs to know calls close; here another failure is usually on its way up already.
    }
}

void cppStreamWriter::gzip(bool on)
{
    cppAssert(m_sink && position() == 0, "gzip before the first write");
    if (on && !m_sink->isGzip())
        m_sink->startGzip();
}

void cppStreamWriter::printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = cppFormatList(format, arguments);
    va_end(arguments);
    write(text);
}

void cppStreamWriter::writeInPieces(std::string_view bytes)
{
    for (; !bytes.empty(); bytes.remove_prefix(m_used)) {
        flush();
        m_used = bytes.copy(m_buffer.get(), capacity);
    }
}

void cppStreamWriter::flush()
{
    cppAssert(m_sink != nullptr, "write before close");
    // After a failure the bytes stay buffered, so that `close` fails too.
    m_sink->write(m_buffer.get(), m_used);
    m_flushed += std::exchange(m_used, 0);
}

void cppStreamWriter::close()
{
    if (const std::unique_ptr<Sink> sink = std::move(m_sink)) {
        sink->write(m_buffer.get(), m_used);
        m_flushed += std::exchange(m_used, 0);
        sink->close();
    }
}
