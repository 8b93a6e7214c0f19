#pragma once

#include "libcdb/db.h"

#include <algorithm>

namespace io {

/// A file's count of rows or columns as an array holds it: at least 1, and cut with an error when it is too
/// large.
inline uint16_t arrayCount(int count, const std::string& masterName)
{
    if (count > UINT16_MAX)
        db::error("Array count %d of instance %s is above %d!\n", count, masterName.c_str(), UINT16_MAX);
    return static_cast<uint16_t>(std::clamp(count, 1, UINT16_MAX));
}

} // namespace io
