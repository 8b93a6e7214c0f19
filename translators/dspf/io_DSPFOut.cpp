/*
 * Opens and at once closes a stream writer on the named file, turning a `cppException` into an
 * error message.
 */
#include "translators/dspf/io_DSPFOut.h"

#include "libcpp/cpp_exception.h"
#include "libcpp/cpp_streamwriter.h"

io_DSPFOut::io_DSPFOut(const char* fileName)
{
    cppCheckPointer(fileName, "fileName");
    try {
        cppStreamWriter(fileName).close();
    } catch (const cppException& failure) {
        db::error("%s", failure.what());
    }
}

void io_DSPFOut::write(cdb::cellView*) {}
