#pragma once

/// Marks what liblayoutio exports. Everything else in it is hidden.
#define LAYOUTIO_API __attribute__((visibility("default")))
