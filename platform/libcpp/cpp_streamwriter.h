#pragma once

#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_string.h"

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

/// A file that cannot be opened or written.
class cppFileError : public cppException {
public:
    cppFileError(const std::string& message, std::string reason, cppSourceLine where = {})
        : cppException(message, where), m_reason(std::move(reason))
    {}

    /// The system's words for the cause, such as "No such file or directory".
    const std::string& reason() const { return m_reason; }

private:
    std::string m_reason;
};

/// Removes the new files of every writer that has not closed yet. Safe in a signal handler, after which the
/// writers must not be used.
void cppRemovePartialFiles() noexcept;

/// Writes a file, plain or gzip, through a buffer. A failed open, write or close throws a `cppFileError` that
/// names the file and the reason.
///
/// The bytes go to a new file beside the target, which takes the target's name when `close` succeeds: the
/// target holds the old file or the whole new one, never a part. A target that exists and is no regular file,
/// such as a device or a pipe, is written in place.
class cppStreamWriter {
public:
    /// Opens the new file, or a target that is no regular file.
    explicit cppStreamWriter(const std::string& fileName);
    /// Unless `close` has succeeded, removes the new file and leaves the target as it was.
    ~cppStreamWriter();
    cppStreamWriter(const cppStreamWriter&) = delete;
    cppStreamWriter& operator=(const cppStreamWriter&) = delete;

    /// With `on`, compresses the file. Call it before the first write.
    void gzip(bool on);

    void putc(int byte)
    {
        if (m_used == capacity)
            handOn();
        m_buffer[m_used++] = static_cast<char>(byte);
    }

    void write(std::string_view bytes)
    {
        if (bytes.size() > capacity - m_used)
            return writeInPieces(bytes);
        std::copy(bytes.begin(), bytes.end(), m_buffer.get() + m_used);
        m_used += bytes.size();
    }

    /// Formats in the C locale.
    void printf(const char* format, ...) CPP_PRINTF(2);

    /// Text, characters and decimal integers; several times faster than `printf`.
    cppStreamWriter& operator<<(std::string_view text)
    {
        write(text);
        return *this;
    }
    template <std::integral Integer>
    cppStreamWriter& operator<<(Integer value)
    {
        if constexpr (std::same_as<Integer, char>) {
            putc(value);
        } else {
            char digits[24];
            write({digits, std::to_chars(digits, std::end(digits), value).ptr});
        }
        return *this;
    }

    /// The number of bytes written so far, before compression.
    uint64_t position() const { return m_flushed + m_used; }

    /// Hands the buffered bytes on and waits until they are written, or throws.
    void flush();

    /// Completes and closes the file and gives it the target's name. Further calls do nothing.
    void close();

    /// Gives up the write: the new file is removed and the target left as it was. Further calls do nothing.
    void discard() noexcept;

private:
    class Sink;
    class Sender;
    static constexpr size_t capacity = size_t(256) * 1024;

    void writeInPieces(std::string_view bytes);
    /// Hands a full buffer on to be written on a thread of its own, and goes on in the other one.
    void handOn();
    /// Writes the buffered bytes on this thread, after those that were handed on; throws the first failure.
    void writeHere(Sink& sink);

    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<Sender> m_sender;
    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
    uint64_t m_flushed = 0;
};
