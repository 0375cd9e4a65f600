// The main of the game's test programs: a fresh run of the whole game around each test.
#include "tests/support/FreshRun.h"
#include "tests/support/RunWide.h"

int main(int argc, char** argv) { return ts::test::runTests(argc, argv, ts::test::resetRunWide); }
