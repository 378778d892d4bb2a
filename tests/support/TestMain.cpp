#include "platform/core/WorkerThreads.h"
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

namespace {

// Before each test is made, the process is put back as a fresh one has it,
// so that a program run whole gives each test what its own process would.
class FreshProcessEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { testsupport::resetProcessState(); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessEachTest);
    int status = RUN_ALL_TESTS();
    core::WorkerThreads::finishAtExit(2);
    return status;
}
