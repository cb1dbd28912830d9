// Renders named states of the editor window to PNG files, one per state: "<name>.png" in the given
// folder. Each state opens a fresh processor (on a preset store of its own) and editor, may change
// either, and is painted as the window shows it.
//
// Usage: editor_snapshots <output folder> [state ...]   (no state names: every state)
// To add a state, add a row to `states` below.
//
// It runs as a JUCE application, because states that need the keyboard focus put the editor in a
// real window, and under Xvfb only an application may open one (xvfb-run without a display).

#include "editor/EditorTestAccess.h"
#include "editor/ScopedPresetHome.h"
#include "editor/VortaneAudioProcessorEditor.h"
#include "editor/dialog/QelDialog.h"
#include "engine/PresetManager.h"
#include "engine/VortaneAudioProcessor.h"
#include "support/FactoryPresets.h"
#include "support/FocusedWindow.h"
#include "support/Keys.h"
#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>
#include <vector>

namespace
{
    struct State
    {
        const char* name;

        /** Runs before the editor opens (for what the editor should find when it starts); may be empty. */
        std::function<void (VortaneAudioProcessor&)> beforeOpening;

        using AfterOpening = std::function<void (VortaneAudioProcessor&, VortaneAudioProcessorEditor&)>;

        /** Runs with the editor open (for what a user does in it); may be empty. */
        AfterOpening afterOpening;

        /** Whether the editor sits in a focused window while it is painted, for states that show
            the keyboard focus. */
        bool onScreen = false;

        /** When not empty, the picture is one editor per entry, two to a row, each opened afresh
            and given that entry in place of afterOpening. */
        std::vector<AfterOpening> tiles = {};
    };

    void ignoreResult (int) {}
    void ignoreText (int, juce::String) {}

    // A preset store with the factory presets, two user presets and a category of the user's own.
    void fillPresetStore (VortaneAudioProcessor& processor)
    {
        auto& presets = *processor.presetManager;

        testing_support::writeFactoryPresets (presets);

        for (auto name : { "Kick Room", "Snare Crack" })
            presets.savePresetByName (name);

        const auto drums = presets.getPresetRoot().getChildFile ("Drums");
        drums.createDirectory();
        presets.getUserFolder().getChildFile ("Kick Room.qel").copyFileTo (drums.getChildFile ("Tom Fill.qel"));
    }

    // The call-outs fade in over 150 ms; the picture shows the end of the fade. (Without a window
    // of its own the program is not the active application, and JUCE closes a call-out of an
    // inactive application after 200 ms, so the picture does not wait for it.) On screen the
    // editor keeps a showing call-out in front of the header; off screen nothing is showing, so
    // the picture puts it there.
    void letCalloutsFadeIn (VortaneAudioProcessorEditor& editor)
    {
        for (auto* box : { inside (editor).presetCallout().getComponent(), inside (editor).slotCallout().getComponent() })
        {
            if (box != nullptr)
            {
                juce::Desktop::getInstance().getAnimator().cancelAnimation (box, true);
                box->toFront (false);
            }
        }
    }

    // The panels and the bypass dimmer fade in over a few hundred milliseconds; the pictures show
    // them at rest.
    void waitForFades()
    {
        testing_support::pumpMessages (600);
    }

    const State states[] {
        { "editor", {}, {} },
        { "dialogs", {}, {}, true, {
            [] (auto&, auto& editor)
            {
                QelDialog::showConfirmDialog (&editor, "Delete Preset", "Are you sure you want to permanently delete\n\"User/Drums/Kick\"?",
                                              "Delete", "Cancel", ignoreResult);
            },
            [] (auto&, auto& editor)
            {
                QelDialog::showConfirmDialog (&editor, "Overwrite Preset", "\"Kick\" already exists. Overwrite it?",
                                              "Overwrite", "Cancel", ignoreResult);
            },
            [] (auto&, auto& editor)
            {
                QelDialog::showTextInputDialog (&editor, "Notes", "Describe this setting",
                                                "Short room on the snare.\nLess attack on the kick.", ignoreText);
            },
            [] (auto&, auto& editor)
            {
                QelDialog::showPresetNameDialog (&editor, "Save Preset", "Enter a name for the new preset", "My Preset", ignoreText);
            } } },
        { "preset-menu", fillPresetStore, [] (VortaneAudioProcessor&, VortaneAudioProcessorEditor& editor)
            {
                editor.loadPresetEntry ("User/Kick Room");
                inside (editor).expandedPresetGroups()["Drums"] = false;
                editor.showPresetMenu();
                letCalloutsFadeIn (editor);
            } },
        { "save-dialog", fillPresetStore, [] (VortaneAudioProcessor&, VortaneAudioProcessorEditor& editor)
            {
                editor.loadPresetEntry ("User/Kick Room");
                editor.showSavePresetDialog();
                testing_support::pumpMessages (20);

                if (auto* host = dynamic_cast<QelDialog::EmbeddedDialogHost*> (inside (editor).topDialog().getComponent()))
                    if (auto* content = dynamic_cast<QelDialog::TextInputContent*> (host->content.get()))
                        testing_support::typeInto (content->textEditor, "Kick Room Tight");
            } },
        { "slot-menu", {}, [] (VortaneAudioProcessor&, VortaneAudioProcessorEditor& editor)
            {
                editor.showSlotMenu (0, inside (editor).slotAButton());
                letCalloutsFadeIn (editor);
            } },
        { "bypassed", {}, [] (VortaneAudioProcessor& processor, VortaneAudioProcessorEditor&)
            {
                auto* bypass = processor.valueTreeState.getParameter ("bypassOn");
                bypass->setValueNotifyingHost (1.0f);
                waitForFades();
            } },
        { "advanced-panel", {}, [] (VortaneAudioProcessor&, VortaneAudioProcessorEditor& editor)
            {
                editor.setAdvancedPanelVisible (true);
                waitForFades();
            } },
        { "info-panel", {}, [] (VortaneAudioProcessor&, VortaneAudioProcessorEditor& editor)
            {
                editor.toggleInfoPanel();
                waitForFades();
            } },
    };

    juce::Image renderEditor (const State& state, const State::AfterOpening& afterOpening)
    {
        const editortest::ScopedPresetHome home;
        VortaneAudioProcessor processor;

        if (state.beforeOpening)
            state.beforeOpening (processor);

        VortaneAudioProcessorEditor editor (processor);

        if (state.onScreen)
        {
            testing_support::showInFocusedWindow (editor);

            // And for the editor's first timer ticks, whose first sync brings the controls (and any
            // dialog, with the focus) to the front.
            testing_support::pumpMessages (100);
        }

        if (afterOpening)
            afterOpening (processor, editor);

        // Let anything posted or timed settle before the picture is taken.
        testing_support::pumpMessages (50);
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }

    juce::Image render (const State& state)
    {
        if (state.tiles.empty())
            return renderEditor (state, state.afterOpening);

        std::vector<juce::Image> tiles;

        for (const auto& tile : state.tiles)
            tiles.push_back (renderEditor (state, tile));

        const auto w = tiles.front().getWidth();
        const auto h = tiles.front().getHeight();
        const auto columns = juce::jmin (2, (int) tiles.size());
        const auto rows = ((int) tiles.size() + columns - 1) / columns;
        juce::Image sheet (juce::Image::ARGB, w * columns, h * rows, true);
        juce::Graphics g (sheet);

        for (size_t i = 0; i < tiles.size(); ++i)
            g.drawImageAt (tiles[i], w * ((int) i % columns), h * ((int) i / columns));

        return sheet;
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

namespace
{
int renderStates (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
    {
        std::cerr << "usage: editor_snapshots <output folder> [state ...]\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]);

    juce::StringArray wanted (arguments);
    wanted.remove (0);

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

class SnapshotApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "VORTANE editor snapshots"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String&) override
    {
        // Rendered before the message loop starts: the states pump messages themselves.
        setApplicationReturnValue (renderStates (getCommandLineParameterArray()));
        quit();
    }

    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
};
} // namespace

START_JUCE_APPLICATION (SnapshotApplication)
