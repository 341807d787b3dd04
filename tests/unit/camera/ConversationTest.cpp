// One camera conversation at a time: who holds it, what a second one gets, and the stop that
// only the conversation in progress hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraConversation.h"
#include "platform/Prompt.h"

namespace {

class NoticePrompter final : public platform::IPrompter {
public:
    NoticePrompter() { platform::InstallPrompter(this); }
    ~NoticePrompter() override { platform::InstallPrompter(nullptr); }

    void ShowMessage(const std::string& text, const std::string&) override { messages.push_back(text); }
    std::string ChooseFile(const std::string&) override { return {}; }
    void ShowNotice(const std::string& text) override { notices.push_back(text); }

    std::vector<std::string> messages;
    std::vector<std::string> notices;
};

TEST(Conversation, SecondOneHoldsNothingAndSaysSoWithoutAModalBox)
{
    NoticePrompter prompter;
    {
        const CCameraConversation first;
        ASSERT_TRUE(first);
        EXPECT_TRUE(CCameraConversation::InProgress());
        {
            const CCameraConversation second;
            EXPECT_FALSE(second);
        }
        // The refused one gives nothing back: the first still holds it.
        EXPECT_TRUE(CCameraConversation::InProgress());
    }
    EXPECT_FALSE(CCameraConversation::InProgress());
    EXPECT_EQ(prompter.notices, std::vector<std::string>{CCameraConversation::kBusyText});
    EXPECT_TRUE(prompter.messages.empty());
    const CCameraConversation again;
    EXPECT_TRUE(again);
}

TEST(Conversation, StopIsHeardByTheConversationInProgressOnly)
{
    NoticePrompter prompter;
    CCameraConversation::RequestStop();  // nothing runs: forgotten
    {
        const CCameraConversation run;
        EXPECT_FALSE(CCameraConversation::StopRequested());
        CCameraConversation::RequestStop();
        EXPECT_TRUE(CCameraConversation::StopRequested());
        {
            // A refused action does not take the stop away from the run.
            const CCameraConversation refused;
        }
        EXPECT_TRUE(CCameraConversation::StopRequested());
    }
    EXPECT_FALSE(CCameraConversation::StopRequested());
    const CCameraConversation next;
    EXPECT_FALSE(CCameraConversation::StopRequested());
}

TEST(Conversation, CameraActionRunsOnlyWhenTheCameraIsFree)
{
    NoticePrompter prompter;
    int runs = 0;
    const auto action = CameraAction([&] {
        ++runs;
        EXPECT_TRUE(CCameraConversation::InProgress());
    });
    action();
    EXPECT_EQ(runs, 1);
    {
        const CCameraConversation run;
        action();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(prompter.notices.size(), 1u);
}

}  // namespace
