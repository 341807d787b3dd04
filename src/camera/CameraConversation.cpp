/*
 * Guards the camera line with two flags shared by the whole process. The first object built takes
 * the conversation; one built meanwhile stays empty. RequestStop only sets a flag, which the
 * running action has to poll through StopRequested.
 */
#include "camera/CameraConversation.h"

#include "platform/Prompt.h"

namespace {
// The user-interface thread alone starts conversations: plain flags are enough.
bool g_inProgress = false;
bool g_stopRequested = false;
}  // namespace

CCameraConversation::CCameraConversation()
{
    if (g_inProgress) {
        platform::ShowNotice(kBusyText);
        return;
    }
    g_inProgress = true;
    g_stopRequested = false;
    m_held = true;
}

CCameraConversation::~CCameraConversation()
{
    // A refused object must not end the conversation that another one holds.
    if (!m_held)
        return;
    g_inProgress = false;
    g_stopRequested = false;
}

bool CCameraConversation::InProgress() { return g_inProgress; }

void CCameraConversation::RequestStop()
{
    if (g_inProgress)
        g_stopRequested = true;
}

bool CCameraConversation::StopRequested() { return g_stopRequested; }

std::function<void()> CameraAction(std::function<void()> action)
{
    // The guard also releases the conversation when the action throws.
    return [action = std::move(action)] {
        const CCameraConversation conversation;
        if (conversation)
            action();
    };
}
