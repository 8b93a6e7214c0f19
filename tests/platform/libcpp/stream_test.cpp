/*
 * Runs the stream reader and writer against real files, pipes and devices, with and without gzip.
 * The fixture's two helpers write data to a file and unpack given bytes, and the tests combine
 * them into round trips. Other tests damage packed data, end a writer in different ways and
 * provoke write errors. Options such as gzip, gunzip and readAhead are set before the first byte
 * moves.
 */
#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_streamreader.h"
#include "libcpp/cpp_streamwriter.h"
#include "tests/support/support.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace test;

struct Stream : DbTest {
    std::string written(std::string_view data, bool gzip) const
    {
        cppStreamWriter writer(tempPath("written"));
        writer.gzip(gzip);
        // The first byte goes through putc and the rest through write, so data must not be empty.
        writer.putc(data[0]);
        writer.write(data.substr(1));
        // The position counts the bytes handed in, not the packed ones.
        EXPECT_EQ(writer.position(), data.size());
        writer.close();
        return readFile(tempPath("written"));
    }

    std::string gunzipped(std::string_view packed) const
    {
        cppStreamReader reader(writeFile("packed", packed));
        reader.gunzip(true);
        return reader.readAll();
    }
};

TEST_F(Stream, DataLargerThanTheBuffersComesBackAndCanBeReadTwice)
{
    const std::string data = "\x01\x02\xff\xfe\xfd\xfc" + noise(1'000'000);
    // The pairs run through plain and packed files, each read directly and with reading ahead.
    for (const auto& [gzip, readsAhead] :
         {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        cppStreamReader reader(writeFile("data", written(data, gzip)));
        reader.gunzip(gzip);
        if (readsAhead)
            reader.readAhead();
        for (int pass = 0; pass < 2; ++pass, reader.rewind()) {
            // Numbers are stored with the high byte first: 01 02 reads as 0x0102. These two reads
            // use up six bytes, hence the offsets 6 and 300'006 below.
            EXPECT_EQ(reader.readShort(), 0x0102);
            EXPECT_EQ(reader.readLong(), 0xfffefdfc);
            EXPECT_TRUE(reader.read(300'000) == data.substr(6, 300'000));
            // A request for more than is left returns the rest and does not fail.
            EXPECT_TRUE(reader.read(SIZE_MAX) == data.substr(300'006));
            EXPECT_EQ(reader.getc(), cppStreamReader::endOfData);
            EXPECT_EQ(reader.position(), data.size());
            // position counts unpacked bytes, while filePosition counts those of the file itself,
            // so in a packed file the two differ.
            EXPECT_EQ(reader.filePosition(), reader.size());
            // At the end getc returns a marker, but a number that cannot be read whole throws.
            EXPECT_THROW(reader.readShort(), cppException);
        }
    }
}

TEST_F(Stream, GzipIsThatOfOtherToolsAndDamageIsReported)
{
    const std::string packed = written("first ", true);
    EXPECT_EQ(runProgram({"gzip", "-dc", writeFile("ours.gz", packed)}).out, "first ");
    const std::string theirs = runProgram({"gzip", "-c", writeFile("plain", "second")}).out;
    // Two gzip members in a row read as one text, and zero bytes after the last are ignored.
    EXPECT_EQ(gunzipped(packed + theirs + std::string(9, '\0')), "first second");

    std::string badSum = packed;
    // A gzip member ends with a four-byte checksum and a four-byte length, so the sixth byte from
    // the end lies in the checksum.
    badSum[badSum.size() - 6] ^= 1;
    for (const std::string& bad :
         {packed.substr(0, packed.size() - 1), badSum, std::string("plain"), std::string()})
        EXPECT_THROW(gunzipped(bad), cppException);
}

TEST_F(Stream, AReadAheadFailsWhereTheReadWould)
{
    const std::string data = noise(1'000'000);
    std::string damaged = written(data, true);
    // The cut lies far behind the first 300'000 bytes, which must still arrive intact.
    damaged.resize(damaged.size() * 9 / 10);
    std::string messages[2];
    for (const bool readsAhead : {false, true}) {
        cppStreamReader reader(writeFile("damaged", damaged));
        reader.gunzip(true);
        if (readsAhead)
            reader.readAhead();
        EXPECT_TRUE(reader.read(300'000) == data.substr(0, 300'000));
        try {
            reader.readAll();
            ADD_FAILURE() << "the cut is not found";
        } catch (const cppException& failure) {
            // The flag serves as index: 0 for the direct read, 1 for the read ahead.
            messages[readsAhead] = failure.what();
        }
        // The failure stays with the reader: a further read throws again and does not report the
        // end of the data.
        EXPECT_THROW(reader.getc(), cppException);
    }
    EXPECT_THAT(messages[1], testing::HasSubstr("the gzip data is cut short"));
    EXPECT_EQ(messages[0], messages[1]);
}

TEST_F(Stream, LinesHaveAnyLengthAndEitherEnding)
{
    const Strings expected = {"a", "", std::string(400'000, 'x'), "last"};
    // The text has both line endings, an empty line, a line of 400'000 characters and a last line
    // without an ending.
    cppStreamReader reader(writeFile("lines", "a\r\n\n" + expected[2] + "\nlast"));
    Strings lines;
    for (std::string line; reader.readLine(line);)
        lines.push_back(line);
    EXPECT_TRUE(lines == expected);
}

TEST_F(Stream, TheTargetHoldsTheOldFileOrTheWholeNewOne)
{
    enum class End { Closed, Discarded, Destroyed };
    const struct {
        End end;
        bool existed;
        bool throughLink;
        std::string expected;
    } cases[] = {
        {End::Closed, true, false, "new"},      {End::Closed, false, false, "new"},
        {End::Closed, true, true, "new"},       {End::Discarded, true, false, "old"},
        {End::Destroyed, true, false, "old"},   {End::Destroyed, true, true, "old"},
        {End::Destroyed, false, false, "none"},
    };
    int row = 0;
    for (const auto& c : cases) {
        const std::string folder = tempPath("case" + std::to_string(++row));
        std::filesystem::create_directory(folder);
        const std::string real = folder + "/out";
        const std::string target = c.throughLink ? folder + "/link" : real;
        if (c.existed) {
            writeFile("case" + std::to_string(row) + "/out", "old");
            // An unusual mode makes it visible below whether the new file takes over that of the
            // old one.
            std::filesystem::permissions(real, std::filesystem::perms(0640));
        }
        if (c.throughLink)
            std::filesystem::create_symlink("out", target);
        // Any temporary file left behind would show up against this list.
        const Strings before = namesIn(folder);
        const auto contents = [&] { return std::filesystem::exists(real) ? readFile(real) : "none"; };
        {
            // The inner block destroys the writer before the contents are checked, which is what
            // the Destroyed rows test.
            cppStreamWriter writer(target);
            writer << "new";
            writer.flush();
            // Even flushed data must not show in the target before close.
            EXPECT_EQ(contents(), c.existed ? "old" : "none") << row;
            if (c.end == End::Closed)
                writer.close();
            else if (c.end == End::Discarded)
                writer.discard();
        }
        EXPECT_EQ(contents(), c.expected) << row;
        Strings after = before;
        if (c.expected == "new" && !c.existed)
            after = {"out"};
        EXPECT_EQ(namesIn(folder), after) << row;
        if (c.throughLink) {
            // The file behind the link was replaced or kept, and the link itself must still be
            // one.
            EXPECT_TRUE(std::filesystem::is_symlink(target)) << row;
        }
        if (c.existed && c.expected == "new") {
            EXPECT_EQ(int(std::filesystem::status(real).permissions()), 0640) << row;
        }
    }
}

TEST_F(Stream, AFileThatTheProcessHasOpenIsWrittenInPlace)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::filesystem::create_directory(tempPath("open"));
    const std::string regular = writeFile("open/file", "old");
    const int file = open(regular.c_str(), O_WRONLY);
    for (const int descriptor : {ends[1], file}) {
        // Such a path names an open descriptor, so the data has to arrive in that very pipe or
        // file and not in a replacement beside it.
        cppStreamWriter writer("/dev/fd/" + std::to_string(descriptor));
        writer << "new";
        writer.close();
    }
    char piped[8] = {};
    // Three bytes fit into the pipe's own buffer, so the writer could finish before anything was
    // read.
    EXPECT_EQ(read(ends[0], piped, sizeof piped), 3);
    EXPECT_STREQ(piped, "new");
    EXPECT_EQ(readFile(regular), "new");
    EXPECT_EQ(namesIn(tempPath("open")), Strings{"file"});
    for (const int descriptor : {ends[0], ends[1], file})
        close(descriptor);
}

TEST_F(Stream, FailuresReachTheCaller)
{
    EXPECT_THROW(cppStreamReader(tempPath("missing")), cppException);
    // This is the temporary folder itself, which cannot be read as a file.
    EXPECT_THROW(cppStreamReader(tempPath("")), cppException);
    EXPECT_THROW(cppStreamWriter(tempPath("missing/file")), cppException);
    for (const bool gzip : {false, true}) {
        // Every write to this device fails for lack of space. The few bytes here wait in a buffer,
        // so the error comes out at close.
        cppStreamWriter writer("/dev/full");
        writer.gzip(gzip);
        writer << "x=" << -5 << '\n';
        EXPECT_THROW(writer.close(), cppException);
    }
    // Full buffers are written while the next one fills: the failure of one reaches a later write, and stays.
    const std::string block = noise(1'000'000);
    for (const bool gzip : {false, true}) {
        cppStreamWriter writer("/dev/full");
        writer.gzip(gzip);
        std::string reason;
        try {
            for (int i = 0; i < 3; ++i)
                writer.write(block);
        } catch (const cppFileError& failure) {
            // Without an exception the reason stays empty and the comparison below fails.
            reason = failure.reason();
        }
        EXPECT_EQ(reason, std::strerror(ENOSPC)) << gzip;
        EXPECT_THROW(writer.close(), cppFileError) << gzip;
        // The first close has reported the error, and a second one does nothing more.
        EXPECT_NO_THROW(writer.close()) << gzip;
    }
}

} // namespace
