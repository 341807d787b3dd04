#include "camera/CameraConversation.h"

#include "platform/MessagePump.h"
#include "platform/Prompt.h"

namespace {
// The user-interface thread alone starts conversations: a plain flag is enough. The stop is
// the platform's, so that the camera's waits end on it.
bool g_inProgress = false;
}  // namespace

CCameraConversation::CCameraConversation()
{
    if (g_inProgress) {
        platform::ShowNotice(kBusyText);
        return;
    }
    g_inProgress = true;
    platform::ClearStopRequest();
    m_held = true;
}

CCameraConversation::~CCameraConversation()
{
    if (!m_held)
        return;
    g_inProgress = false;
    platform::ClearStopRequest();
}

bool CCameraConversation::InProgress() { return g_inProgress; }

void CCameraConversation::RequestStop()
{
    if (g_inProgress)
        platform::RequestStop();
}

bool CCameraConversation::StopRequested() { return platform::StopRequested(); }

std::function<void()> CameraAction(std::function<void()> action)
{
    // The guard also releases the conversation when the action throws.
    return [action = std::move(action)] {
        const CCameraConversation conversation;
        if (conversation)
            action();
    };
}
