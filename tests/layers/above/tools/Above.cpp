#include "content/courses/CourseData.h"
#include "app/CommandLine.h"                      // BAD
