#pragma once
// Include this instead of <sqlite3.h>, and only from .cpp files: the rest of the program reaches
// SQLite through db.hpp.

#include <sqlite3.h>
