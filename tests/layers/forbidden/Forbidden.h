#pragma once
#include <vector>
#include <sqlite3.h>                      // BAD
