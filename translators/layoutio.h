#pragma once

#include "translators/common/api.h"

/// The version of the loaded library, such as "1.0.0".
LAYOUTIO_API const char* layoutioVersion();
