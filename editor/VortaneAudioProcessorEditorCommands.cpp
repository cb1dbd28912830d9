// The editor's keyboard shortcuts: the key listener and the commands it runs.

#include "editor/EditorShortcuts.h"
#include "editor/InfoKeyListener.h"
#include "editor/VortaneAudioProcessorEditor.h"

InfoKeyListener::InfoKeyListener (juce::Component* editorToServe) : editor (editorToServe) {}
InfoKeyListener::~InfoKeyListener() = default;

bool InfoKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // A deleted editor or one of another type yields null here, so the key is passed on unhandled.
    auto* target = dynamic_cast<VortaneAudioProcessorEditor*> (editor.getComponent());

    if (target == nullptr || target->closing)
        return false;

    // Typing into a dialog's text field never triggers a shortcut, and no shortcut acts behind an
    // open dialog: its answer must act on what it asked about.
    if (VortaneAudioProcessorEditor::isTextEditorFocused() || target->dialogCount > 0)
        return false;

    // A processor-wide setting that switches every shortcut off at once, while leaving the key
    // free for other listeners.
    if (! target->audioProcessor.uiShortcutsEnabled)
        return false;

    const auto command = EditorCommands::commandForKey (key);

    // Zero means the key maps to no command; returning false lets other listeners see it.
    if (command == 0)
        return false;

    // The command runs synchronously; returning true consumes the key.
    target->handleCommandMessage (command);
    return true;
}

void VortaneAudioProcessorEditor::handleCommandMessage (int commandId)
{
    if (closing)
        return;

    switch (commandId)
    {
        case EditorCommands::toggleAdvancedPanel:
        {
            // The button's state is set without notification, so the panel is shown or hidden by
            // the explicit call below rather than through the button.
            const auto show = ! advancedToggleButton.getToggleState();
            advancedToggleButton.setToggleState (show, juce::dontSendNotification);
            setAdvancedPanelVisible (show);
            break;
        }

        case EditorCommands::switchSlot:
        {
            // Slot 0 switches to B; any other active slot switches to A.
            const auto toB = audioProcessor.getActiveSlot() == 0;

            if (toB)
                audioProcessor.selectSlotB();
            else
                audioProcessor.selectSlotA();

            // The processor may refuse the switch; the window shows whichever slot is active.
            syncSlotBaseline (audioProcessor.getActiveSlot());
            syncFromParameters();
            break;
        }

        case EditorCommands::toggleBypass:
        {
            if (auto* bypass = audioProcessor.valueTreeState.getParameter (ParamIds::bypassOn))
            {
                bypass->beginChangeGesture();
                // A normalised value below 0.5 counts as off and becomes 1, anything else becomes
                // 0; the gesture brackets this as one host-visible edit.
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
                bypass->endChangeGesture();
            }
            break;
        }

        case EditorCommands::copySlotAcross:
        {
            const auto from = audioProcessor.getActiveSlot();
            auto copied = false;

            try
            {
                // With two slots, 1 - from is the other one: 0 copies to 1, 1 copies to 0. A throw
                // counts as a failed copy.
                copied = audioProcessor.copySlot (from, 1 - from);
            }
            catch (...)
            {
                copied = false;
            }

            if (copied)
            {
                refreshSlot (1 - from);
                flashSlotButton (1 - from);
            }
            else
            {
                // A failed copy flashes with -1 instead of a slot index.
                flashSlotButton (-1);
            }
            break;
        }

        case EditorCommands::togglePresetMenu:
            togglePresetMenu();
            break;

        case EditorCommands::nextPreset:
            // Goes through the button's click handler, so the shortcut and the button step presets
            // the same way.
            buttonClicked (&nextPresetButton);
            break;

        case EditorCommands::previousPreset:
            buttonClicked (&previousPresetButton);
            break;

        default:
            break;
    }
}
