#pragma once

#include <juce_events/juce_events.h>

#include <functional>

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

    /** Pumps the message loop, where the processor's and the editor's timers run too, until `done`
        holds; false if it still does not after the time given. */
    inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 10000, int stepMs = 20)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            pumpMessages (stepMs);
        }

        return true;
    }
}
