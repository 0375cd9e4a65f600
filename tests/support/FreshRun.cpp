#include "tests/support/FreshRun.h"

#include <gtest/gtest.h>

#include "engine/core/LogCapture.h"
#include "platform/Log.h"

namespace ts::test {

namespace {

class FreshRun : public ::testing::EmptyTestEventListener {
public:
    explicit FreshRun(void (*reset)()) : reset_(reset) {}

private:
    // Before the fixture is made and after it is gone, so no runtime is alive.
    void OnTestStart(const ::testing::TestInfo&) override { reset_(); }
    void OnTestEnd(const ::testing::TestInfo&) override { reset_(); }
    void (*reset_)();
};

}  // namespace

int runTests(int argc, char** argv, void (*reset)()) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRun(reset));
    return RUN_ALL_TESTS();
}

void resetLog() {
    Log::setEnabled(true);
    LogCapture::setEchoLevel(1);
    LogCapture::take();
}

}  // namespace ts::test
