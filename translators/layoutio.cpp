/*
 * Hands callers the `LAYOUTIO_VERSION` string that this library was built with.
 */
#include "translators/layoutio.h"

const char* layoutioVersion()
{
    return LAYOUTIO_VERSION;
}
