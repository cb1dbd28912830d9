#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace editortest
{
    /** Points HOME at a fresh folder while it lives. The processor's preset store sits below the
        user's application-data folder, so a processor made meanwhile starts on an empty store of its
        own (the factory presets are written afresh) and leaves nothing behind. */
    class ScopedPresetHome
    {
    public:
        ScopedPresetHome()
        {
            if (const char* previous = std::getenv ("HOME"))
            {
                hadHome = true;
                previousHome = previous;
            }

            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("vortane-editor-home-", "", false);
            folder.createDirectory();
            ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedPresetHome()
        {
            if (hadHome)
                ::setenv ("HOME", previousHome.toRawUTF8(), 1);
            else
                ::unsetenv ("HOME");

            folder.deleteRecursively();
        }

        juce::File folder;

    private:
        bool hadHome = false;
        juce::String previousHome;

        JUCE_DECLARE_NON_COPYABLE (ScopedPresetHome)
    };

}
