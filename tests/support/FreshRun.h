#pragma once
// The main of a test program: each test starts, and leaves, a fresh run.
namespace ts::test {

// Runs the program's tests, calling `reset` before each test's fixture is made and after
// it is gone.
int runTests(int argc, char** argv, void (*reset)());

// The log as a new process has it: on, echoing warnings and errors, nothing captured.
// Enough for a program that links no runtime (BaseMain.cpp); resetRunWide() ends with it.
void resetLog();

}  // namespace ts::test
