// Renders named states of the editor window to PNG files, one per state: "<name>.png" in the given
// folder. Each state opens a fresh processor (on a preset store of its own) and editor, may change
// either, and is painted as the window shows it.
//
// Usage: editor_snapshots <output folder> [state ...]   (no state names: every state)
// To add a state, add a row to `states` below.

#include "editor/ScopedPresetHome.h"
#include "editor/VortaneAudioProcessorEditor.h"
#include "engine/VortaneAudioProcessor.h"
#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

namespace
{
    struct State
    {
        const char* name;

        /** Runs before the editor opens (for what the editor should find when it starts); may be empty. */
        std::function<void (VortaneAudioProcessor&)> beforeOpening;

        /** Runs with the editor open (for what a user does in it); may be empty. */
        std::function<void (VortaneAudioProcessor&, VortaneAudioProcessorEditor&)> afterOpening;
    };

    const State states[] {
        { "editor", {}, {} },
    };

    juce::Image render (const State& state)
    {
        const editortest::ScopedPresetHome home;
        VortaneAudioProcessor processor;

        if (state.beforeOpening)
            state.beforeOpening (processor);

        VortaneAudioProcessorEditor editor (processor);

        if (state.afterOpening)
            state.afterOpening (processor, editor);

        // Let anything posted or timed settle before the picture is taken.
        testing_support::pumpMessages (50);
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: editor_snapshots <output folder> [state ...]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    juce::StringArray wanted;

    for (int i = 2; i < argc; ++i)
        wanted.add (argv[i]);

    int written = 0;

    for (const auto& state : states)
    {
        if (! wanted.isEmpty() && ! wanted.contains (state.name))
            continue;

        const auto file = folder.getChildFile (juce::String (state.name) + ".png");

        if (! writePng (render (state), file))
        {
            std::cerr << "could not write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "wrote " << file.getFullPathName() << "\n";
        ++written;
    }

    if (written != (wanted.isEmpty() ? (int) std::size (states) : wanted.size()))
    {
        std::cerr << "unknown state among: " << wanted.joinIntoString (" ") << "\n";
        return 2;
    }

    return 0;
}
