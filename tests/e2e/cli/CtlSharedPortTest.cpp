// Several morvenctl runs at one camsim port at once, as a production station's scripts may
// start them: the one that gets the port is answered in full, the others are refused.
#include <gtest/gtest.h>

#include "CtlFixture.h"

namespace {

constexpr int kOpeners = 8;
constexpr int kBatches = 20;

TEST_F(CtlTest, TheHolderOfAPortIsAnsweredWhileOthersAreRefusedIt)
{
    const std::string port = "COM" + std::to_string(m_sim->ComNumber());
    for (int batch = 0; batch < kBatches; ++batch) {
        std::vector<std::unique_ptr<CtlProcess>> runs;
        for (int k = 0; k < kOpeners; ++k)
            runs.push_back(m_runner->Start({"--port", port, "params"}));
        int answered = 0;
        for (auto& run : runs) {
            const CtlResult r = run->Wait(60000);
            if (r.exitCode == 0) {
                ++answered;
                continue;
            }
            // Refused the port; never one that held it and went without its reply.
            ASSERT_EQ(r.exitCode, 3) << "batch " << batch << "\n" << Describe(r) << m_sim->LogText();
            ASSERT_NE(r.err.find("已被其他程序占用"), std::string::npos) << "batch " << batch << "\n"
                                                                         << Describe(r) << m_sim->LogText();
        }
        // Each run may come after the last one let go, so more than one can be answered.
        EXPECT_GE(answered, 1) << "batch " << batch;
    }
    EXPECT_EQ(m_sim->LogText().find("reply dropped"), std::string::npos) << m_sim->LogText();
}

}  // namespace
