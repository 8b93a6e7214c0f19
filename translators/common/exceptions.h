#pragma once

#include "libcpp/cpp_exception.h"

namespace io {

/// Reports the exception that is being handled as an error. Call it inside `catch (...)`.
void reportException(cppSourceLine where = {});

} // namespace io
