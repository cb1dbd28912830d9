#pragma once

#include <juce_events/juce_events.h>

/** True on the message thread. False on any other thread, and when there is no message manager at
    all, as when a host tears the editor down after its message loop has gone. Any thread. */
inline bool onMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}
