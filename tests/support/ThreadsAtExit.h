#pragma once

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

namespace testing_support
{
    /** JUCE's threads are detached: when shutdown has stopped them they may still be unwinding.
        The leak checker that runs at exit suspends every thread to scan it and can crash on one
        that is half gone, so a test main gives them a moment to finish first. */
    inline void waitForOtherThreadsToFinish()
    {
       #if defined (__linux__)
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
