#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{
    /** How many folder and file watches (inotify) this process holds now, over all its
        notification instances, as the kernel lists them: one "inotify wd:" line per watch in the
        descriptor's entry of /proc/self/fdinfo. */
    inline int inotifyWatchesOfThisProcess()
    {
        int watches = 0;

        for (const auto& entry : juce::File ("/proc/self/fdinfo").findChildFiles (juce::File::findFiles, false))
        {
            juce::StringArray lines;
            lines.addLines (entry.loadFileAsString());

            for (const auto& line : lines)
                if (line.startsWith ("inotify wd:"))
                    ++watches;
        }

        return watches;
    }
}
