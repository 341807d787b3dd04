// One camera conversation at a time, console-wide. Every wait pumps events, so an action
// started during another's wait would run inside it and each would read the other's replies.
#pragma once

#include <functional>

class CCameraConversation {
public:
    static constexpr const char* kBusyText = "机芯正忙：请等待当前操作完成或先停止";

    // Takes the conversation when none is in progress. Otherwise holds nothing and says so
    // with a notice that does not wait for the user, so that the conversation in progress
    // goes on meanwhile.
    CCameraConversation();
    ~CCameraConversation();
    CCameraConversation(const CCameraConversation&) = delete;
    CCameraConversation& operator=(const CCameraConversation&) = delete;

    explicit operator bool() const { return m_held; }

    static bool InProgress();
    // Asks the run holding the conversation to end: the wait in progress ends at once, the run
    // at its next step. Nothing when no conversation is in progress.
    static void RequestStop();
    // A stop was asked since the conversation in progress began.
    static bool StopRequested();

private:
    bool m_held = false;
};

// `action` wrapped so that it runs only while it holds the conversation: the form every
// button that talks to the camera is registered in.
std::function<void()> CameraAction(std::function<void()> action);
