// The main of every test program: each test starts, and leaves, a fresh run.
#include <gtest/gtest.h>

#include "tests/support/RunWide.h"

namespace {

class FreshRun : public ::testing::EmptyTestEventListener {
    // Before the fixture is made and after it is gone, so no runtime is alive.
    void OnTestStart(const ::testing::TestInfo&) override { ts::test::resetRunWide(); }
    void OnTestEnd(const ::testing::TestInfo&) override { ts::test::resetRunWide(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRun);
    return RUN_ALL_TESTS();
}
