// The whole cell database.
//
// The database owns every object and copies every name that it is given. Pointers to objects, and the strings
// that it returns, stay valid until their cell view is emptied or deleted. It is not safe for concurrent
// changes, but any thread may use it while the caller keeps the others out.
#pragma once

#include "libcdb/busbits.h"
#include "libcdb/cellView.h"
#include "libcdb/db.h"
#include "libcdb/hierarchy.h"
#include "libcdb/inst.h"
#include "libcdb/library.h"
#include "libcdb/mpp.h"
#include "libcdb/net.h"
#include "libcdb/nlpFormat.h"
#include "libcdb/shapes.h"
#include "libcdb/techFile.h"
#include "libcdb/via.h"
