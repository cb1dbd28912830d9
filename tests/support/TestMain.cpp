#include "ThreadsAtExit.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test runs with JUCE initialised and a message manager on the main thread, as in a host.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    auto result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    testing_support::waitForOtherThreadsToFinish();
    return result;
}
