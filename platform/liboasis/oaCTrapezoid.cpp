/*
 * Turns the type of a compact trapezoid into its corners by a table, within a box whose lower left
 * corner is (0, 0). Slanting sides run at 45 degrees, which is why a corner is shifted by the
 * whole of the other dimension.
 */
#include "liboasis/oaFormat.h"

std::vector<oaPoint> oaCTrapezoidCorners(unsigned type, int64_t width, int64_t height)
{
    const int64_t w = width;
    const int64_t h = height;
    // clang-format off
    switch (type) {
    // The horizontal sides are parallel.
    case 0:  return {{0, 0}, {w, 0},     {w - h, h}, {0, h}};
    case 1:  return {{0, 0}, {w - h, 0}, {w, h},     {0, h}};
    case 2:  return {{0, 0}, {w, 0},     {w, h},     {h, h}};
    case 3:  return {{h, 0}, {w, 0},     {w, h},     {0, h}};
    // Both ends slant, so this type and the next need w to be at least 2 * h: a box of 10 by 4
    // leaves a top from 4 to 6.
    case 4:  return {{0, 0}, {w, 0},     {w - h, h}, {h, h}};
    case 5:  return {{h, 0}, {w - h, 0}, {w, h},     {0, h}};
    case 6:  return {{0, 0}, {w - h, 0}, {w, h},     {h, h}};
    case 7:  return {{h, 0}, {w, 0},     {w - h, h}, {0, h}};
    // The vertical sides are parallel.
    case 8:  return {{0, 0}, {w, 0}, {w, h - w}, {0, h}};
    case 9:  return {{0, 0}, {w, 0}, {w, h},     {0, h - w}};
    case 10: return {{0, 0}, {w, w}, {w, h},     {0, h}};
    case 11: return {{0, w}, {w, 0}, {w, h},     {0, h}};
    case 12: return {{0, 0}, {w, w}, {w, h - w}, {0, h}};
    case 13: return {{0, w}, {w, 0}, {w, h},     {0, h - w}};
    case 14: return {{0, 0}, {w, w}, {w, h},     {0, h - w}};
    case 15: return {{0, w}, {w, 0}, {w, h - w}, {0, h}};
    // Halves of a square.
    case 16: return {{0, 0}, {w, 0}, {0, w}};
    case 17: return {{0, 0}, {w, w}, {0, w}};
    case 18: return {{0, 0}, {w, 0}, {w, w}};
    case 19: return {{w, 0}, {w, w}, {0, w}};
    // Triangles that point up, down, right and left.
    case 20: return {{0, 0}, {2 * h, 0}, {h, h}};
    // Types 20 and 21 are 2 * h wide whatever width is given, and 22 and 23 are 2 * w high.
    case 21: return {{h, 0}, {2 * h, h}, {0, h}};
    case 22: return {{0, 0}, {w, w},     {0, 2 * w}};
    case 23: return {{w, 0}, {w, 2 * w}, {0, w}};
    // A rectangle and a square.
    case 24: return {{0, 0}, {w, 0}, {w, h}, {0, h}};
    case 25: return {{0, 0}, {w, 0}, {w, w}, {0, w}};
    default: return {};
    }
    // clang-format on
}
