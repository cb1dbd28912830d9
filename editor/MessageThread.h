#pragma once

#include <juce_events/juce_events.h>

/** True on the message thread, or on a thread that holds the message manager's lock: either way
    nothing else touches the window meanwhile. False anywhere else, and when there is no message
    manager at all, as when a host tears the editor down after its message loop has gone. Any thread. */
inline bool messageThreadIsOurs()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->currentThreadHasLockedMessageManager();
}
