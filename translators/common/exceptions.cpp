#include "translators/common/exceptions.h"

#include "libcdb/db.h"

#include <memory>

namespace io {
namespace {

void reportOwn(const cppException& exception)
{
    const std::string_view text = exception.what();
    db::error("%s%s", exception.what(), text.ends_with('\n') ? "" : "\n");
}

void reportForeign(const char* text)
{
    db::error("System exception: %s\n", text);
}

} // namespace

void reportException(cppSourceLine where)
{
    // Our own code throws by value; an editor's may throw an object made with new, which is then ours to
    // delete.
    try {
        throw;
    } catch (const cppException& exception) {
        reportOwn(exception);
    } catch (const cppException* exception) {
        reportOwn(*std::unique_ptr<const cppException>(exception));
    } catch (const std::exception& exception) {
        reportForeign(exception.what());
    } catch (const std::exception* exception) {
        reportForeign(std::unique_ptr<const std::exception>(exception)->what());
    } catch (const std::string& text) {
        reportForeign(text.c_str());
    } catch (const char* text) {
        reportForeign(text);
    } catch (...) {
        db::error("Unknown exception (file: %s line: %d)!\n", std::string(where.stem()).c_str(), where.line);
    }
}

} // namespace io
