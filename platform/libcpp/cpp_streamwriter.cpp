#include "libcpp/cpp_streamwriter.h"

#include "libcpp/cpp_background.h"
#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_system.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

/// The new files that are being written, so that a signal handler can remove them. A slot holds a name or
/// null; a writer that finds no free slot still writes, unlisted.
std::atomic<const char*> partialFiles[16];

void listPartial(const char* name)
{
    for (std::atomic<const char*>& slot : partialFiles) {
        const char* free = nullptr;
        if (slot.compare_exchange_strong(free, name))
            return;
    }
}

void unlistPartial(const char* name)
{
    for (std::atomic<const char*>& slot : partialFiles) {
        const char* listed = name;
        if (slot.compare_exchange_strong(listed, nullptr))
            return;
    }
}

/// How much of a new file is handed to the system to be stored at a time.
constexpr off_t storeStep = off_t(4) << 20;

/// Has the system start storing a piece of a file that has been written, on a thread that may wait for it.
/// Replacing a file with a new one makes some file systems store all of the new one at once, which would
/// otherwise keep the writer waiting at the end; pieces that are stored already are not stored again.
void storeBehind(int file, off_t from)
{
#ifdef SYNC_FILE_RANGE_WRITE
    // The task has a file descriptor of its own, which stays valid when the writer closes its own.
    static cppBackgroundThread& thread = cppBackgroundThread::start();
    const int copy = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0 && !thread.post([copy, from] {
            ::sync_file_range(copy, from, storeStep, SYNC_FILE_RANGE_WRITE);
            ::close(copy);
        }))
        ::close(copy);
#else
    (void)file;
    (void)from;
#endif
}

/// Has the system drop from memory its copy of a file that a new one is about to replace, on a thread that
/// may wait for it. The contents stay as they are, so the file is whole until the new one takes its name.
/// When the last name of a file goes, the system frees its cached pages before the rename returns: a
/// hundred milliseconds for a few hundred megabytes, which are better spent while the new file is written.
void evictBehind(const std::string& target)
{
#ifdef POSIX_FADV_DONTNEED
    static cppBackgroundThread& thread = cppBackgroundThread::start();
    const int file = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (file < 0)
        return;
    struct stat status {};
    // A file with other names stays, so its copy is worth keeping.
    const bool goes = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1;
    if (!goes || !thread.post([file] {
            ::posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
            ::close(file);
        }))
        ::close(file);
#else
    (void)target;
#endif
}

/// The file that a write to `name` replaces: a symbolic link is followed, so that the link stays. Nothing for
/// a name that stands for a file that the process has open, such as /dev/stdout, which is written in place.
std::optional<std::string> finalTarget(const std::string& name)
{
    std::string target = name;
    for (int links = 0; links < 40; ++links) {
        if (target.starts_with("/proc/") || target.starts_with("/dev/fd/"))
            return std::nullopt;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0)
            break;
        link.resize(size_t(length));
        const size_t slash = target.rfind('/');
        target =
            link.starts_with('/') || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
    }
    return target;
}

} // namespace

void cppRemovePartialFiles() noexcept
{
    for (std::atomic<const char*>& slot : partialFiles) {
        if (const char* name = slot.exchange(nullptr))
            ::unlink(name);
    }
}

/// The file, and the compressor when there is one. A regular file is written under a new name beside the
/// target, which `close` renames to the target.
class cppStreamWriter::Sink {
public:
    explicit Sink(const std::string& fileName) : m_name(fileName)
    {
        struct stat existing {};
        const bool exists = ::stat(fileName.c_str(), &existing) == 0;
        const std::optional<std::string> target = finalTarget(fileName);
        if ((exists && !S_ISREG(existing.st_mode)) || !target) {
            // A device, a pipe or an open file cannot be replaced.
            m_file = ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        } else if (!exists || ::access(target->c_str(), W_OK) == 0) {
            // A file that may not be written is not replaced either; then errno says why.
            m_target = *target;
            createPartial(exists ? std::optional<mode_t>(existing.st_mode & 07777) : std::nullopt);
            if (exists && m_file >= 0)
                evictBehind(m_target);
        }
        if (m_file < 0)
            fail("Can't open file ");
    }

    ~Sink()
    {
        if (isGzip())
            deflateEnd(&m_zip);
        if (m_file >= 0)
            ::close(m_file);
        removePartial();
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
        if (!m_partial.empty()) {
            if (::rename(m_partial.c_str(), m_target.c_str()) != 0)
                fail("Can't write file ");
            unlistPartial(m_partial.c_str());
            m_partial.clear();
        }
    }

private:
    /// Opens a new file in the target's folder, named after the target, with the permissions of the file that
    /// it replaces if any.
    void createPartial(std::optional<mode_t> permissions)
    {
        const size_t slash = m_target.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : m_target.substr(0, slash + 1);
        const std::string base = m_target.substr(folder.size());
        static std::atomic<unsigned> serial;
        for (int attempt = 0; attempt < 100 && m_file < 0; ++attempt) {
            m_partial =
                cppFormat("%s.%s.%d-%u.partial", folder.c_str(), base.c_str(), int(::getpid()), serial++);
            // A signal between making the file and listing it would leave the file behind.
            const cppSignalsHeld held;
            m_file = ::open(m_partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_file >= 0)
                listPartial(m_partial.c_str());
            else if (errno != EEXIST)
                break;
        }
        if (m_file < 0) {
            m_partial.clear();
            return;
        }
        if (permissions)
            ::fchmod(m_file, *permissions);
    }

    void removePartial() noexcept
    {
        if (m_partial.empty())
            return;
        unlistPartial(m_partial.c_str());
        ::unlink(m_partial.c_str());
        m_partial.clear();
    }

    [[noreturn]] void fail(const char* phrase) const
    {
        const std::string reason = std::strerror(errno);
        throw cppFileError(phrase + m_name + ": " + reason + "\n", reason);
    }

    void writeFile(const char* bytes, size_t count)
    {
        while (count > 0) {
            const ssize_t written = ::write(m_file, bytes, count);
            if (written >= 0) {
                bytes += written;
                count -= written;
                m_written += written;
                for (; !m_partial.empty() && m_written - m_stored >= storeStep; m_stored += storeStep)
                    storeBehind(m_file, m_stored);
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
    /// The file that `m_partial` becomes; both are empty for a file written in place.
    std::string m_target;
    std::string m_partial;
    int m_file = -1;
    /// How much has been written, and how much of that handed on to be stored.
    off_t m_written = 0;
    off_t m_stored = 0;
    z_stream m_zip{};
    std::vector<char> m_packed;
};

/// Writes one buffer at a time to the sink on a thread that all writers share, so that the system's work of
/// storing the bytes overlaps the work of making the next ones. The owner waits for each buffer before it
/// hands on the next, and before it uses the sink itself. A failure stays, and every later wait throws it.
class cppStreamWriter::Sender {
public:
    Sender() : m_spare(std::make_unique_for_overwrite<char[]>(capacity)) {}

    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    ~Sender() { wait(); }

    /// Starts writing `count` bytes of `buffer`, which becomes the buffer to fill meanwhile. Writes on the
    /// caller's thread when the thread has no room for the task. Throws, with `buffer` as it was, when an
    /// earlier write failed.
    void send(Sink& sink, std::unique_ptr<char[]>& buffer, size_t count)
    {
        finish();
        std::swap(m_spare, buffer);
        m_sending = count;
        {
            const std::lock_guard lock(m_mutex);
            m_busy = true;
        }
        static cppBackgroundThread& thread = cppBackgroundThread::start();
        if (!thread.post([this, &sink] { run(sink); }))
            run(sink);
    }

    /// Waits for the buffer that was sent last.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return !m_busy; });
    }

    /// Waits for the buffer that was sent last, and throws the first failure of any.
    void finish()
    {
        wait();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    void run(Sink& sink)
    {
        std::exception_ptr failure;
        try {
            sink.write(m_spare.get(), m_sending);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(m_mutex);
        if (failure && !m_failure)
            m_failure = failure;
        m_busy = false;
        // Notified under the lock: the owner may destroy this as soon as it sees that the write is done.
        m_done.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_busy = false;
    std::exception_ptr m_failure;
    /// The buffer being written, or the one to be filled next.
    std::unique_ptr<char[]> m_spare;
    size_t m_sending = 0;
};

cppStreamWriter::cppStreamWriter(const std::string& fileName)
    : m_sink(std::make_unique<Sink>(fileName)), m_sender(std::make_unique<Sender>()),
      m_buffer(std::make_unique_for_overwrite<char[]>(capacity))
{}

cppStreamWriter::~cppStreamWriter()
{
    // The write under way uses the sink.
    m_sender->wait();
}

void cppStreamWriter::discard() noexcept
{
    m_sender->wait();
    m_sink.reset();
    m_used = 0;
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
        handOn();
        m_used = bytes.copy(m_buffer.get(), capacity);
    }
}

void cppStreamWriter::handOn()
{
    cppAssert(m_sink != nullptr, "write before close");
    // After a failure the bytes stay buffered, so that `close` fails too.
    m_sender->send(*m_sink, m_buffer, m_used);
    m_flushed += std::exchange(m_used, 0);
}

void cppStreamWriter::writeHere(Sink& sink)
{
    m_sender->finish();
    sink.write(m_buffer.get(), m_used);
    m_flushed += std::exchange(m_used, 0);
}

void cppStreamWriter::flush()
{
    cppAssert(m_sink != nullptr, "write before close");
    writeHere(*m_sink);
}

void cppStreamWriter::close()
{
    if (!m_sink)
        return;
    const std::unique_ptr<Sink> sink = std::move(m_sink);
    writeHere(*sink);
    sink->close();
}
