// The codes that a host passes to the GDSII and OASIS translators.
#pragma once

/// What becomes of a path of two points along an axis. Other paths always stay paths.
enum class gdsPathConv { ToRectangles = 0, ToSegments = 1, KeepPaths = 2 };

namespace io {

/// What a reader does to the letters of names and texts.
enum class NameCase { Keep = 0, Upper = 1, Lower = 2 };

/// What a reader does with a cell whose view exists already.
enum class Duplicates { Overwrite = 0, Ignore = 1, Merge = 2 };

/// What a writer's output layer may be besides a layer number.
inline constexpr short allLayers = -1;
inline constexpr short visibleLayers = -2;

} // namespace io
