#pragma once

#include <juce_events/juce_events.h>

namespace juce::detail
{
    // JUCE's Linux message loop step (juce_events); public headers expose it only with modal loops,
    // which the plug-in keeps off.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testing_support
{
    /** Delivers the message thread's pending messages (async updates, change messages, timers that
        fall due) for the given time. Call on the message thread. */
    inline void pumpMessages (int milliseconds = 20)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        do
        {
            while (juce::detail::dispatchNextMessageOnSystemQueue (true)) {}
            juce::Thread::sleep (1);
        }
        while (juce::Time::getMillisecondCounter() < end);
    }
}
