// The main of test programs that link no game: a fresh log around each test.
#include "tests/support/FreshRun.h"

int main(int argc, char** argv) { return ts::test::runTests(argc, argv, ts::test::resetLog); }
