#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <sys/stat.h>
#include <string>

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

            // mkdtemp makes the folder under a name no other test process can take at the same
            // moment; a name that was merely unused when looked at could be shared, and then
            // deleted under the other process's feet.
            auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("vortane-editor-home-XXXXXX").getFullPathName().toStdString();
            folder = juce::File (::mkdtemp (pattern.data()) != nullptr ? juce::String (pattern) : juce::String());
            jassert (folder.isDirectory());

            // Open to other users as an ordinary folder is: some tests act as an unprivileged user.
            ::chmod (pattern.c_str(), 0755);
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
