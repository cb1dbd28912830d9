#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

namespace
{
    // JUCE's threads are detached: when shutdown has stopped them they may still be unwinding.
    // The leak checker that runs at exit suspends every thread to scan it and can crash on one
    // that is half gone, so give them a moment to finish first.
    void waitForOtherThreadsToFinish()
    {
       #if JUCE_LINUX
        namespace fs = std::filesystem;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
        std::error_code error;

        while (std::chrono::steady_clock::now() < deadline)
        {
            const auto threads = std::distance (fs::directory_iterator ("/proc/self/task", error), fs::directory_iterator());

            if (error || threads <= 1)
                return;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
       #endif
    }
}

// Every test runs with JUCE initialised and a message manager on the main thread, as in a host.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    auto result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    waitForOtherThreadsToFinish();
    return result;
}
