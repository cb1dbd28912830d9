// The A/B slot menu and the process-wide slot clipboard.

#include "editor/MessageThread.h"
#include "editor/QelStateMenu.h"
#include "editor/SlotClipboard.h"
#include "editor/TransparentCalloutLookAndFeel.h"
#include "editor/VortaneAudioProcessorEditor.h"
#include "engine/ParameterState.h"


namespace
{
// The call-out's target area is the button's bounds moved up by this many pixels, so the box opens
// 12 px higher than the button.
constexpr int slotMenuRaise = 12;
constexpr int calloutFadeMs = 150;
constexpr float copyFlashAlpha = 0.3f;
constexpr float pasteFlashAlpha = 0.35f;
constexpr float resetFlashAlpha = 0.3f;

// Maps any index onto the two slots: -3 gives 0 and 5 gives 1.
int clampSlot (int slot)
{
    return juce::jlimit (0, 1, slot);
}
} // namespace

//==================================================================================================
void VortaneAudioProcessorEditor::showSlotMenu (int slot, BarButton& button)
{
    if (closing)
        return;

    // A slot out of range is treated as the nearest one, and the other slot is its partner: 0
    // pairs with 1, and 1 with 0.
    slot = clampSlot (slot);
    const auto other = 1 - slot;

    // A box that is hidden but not yet deleted is closed too, so that it never keeps this editor
    // as its listener after the pointer has moved on.
    if (slotCallout != nullptr)
        closeSlotMenu();

    closePresetMenu();

    // The clipboard is copied while holding its lock and checked after it is released. The paste
    // action reads the clipboard again when it runs, so this copy only decides whether the menu
    // offers paste.
    juce::MemoryBlock clipboardState;
    {
        auto& clipboard = slotClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        clipboardState = clipboard.state;
    }

    const auto pasteAvailable = isPastableSlotState (clipboardState, ParameterState::stateType);
    const SafePointer<VortaneAudioProcessorEditor> safeThis (this);

    const auto slotButton = [] (VortaneAudioProcessorEditor& editor, int s) -> BarButton&
    {
        return s == 0 ? editor.slotAButton : editor.slotBButton;
    };

    // Each menu step runs later, from the box. It is skipped if the editor has been deleted or is
    // closing by then, so no step touches a dead editor.
    const auto action = [safeThis] (std::function<void (VortaneAudioProcessorEditor&)> step)
    {
        return [safeThis, step = std::move (step)]
        {
            if (auto* editor = safeThis.getComponent(); editor != nullptr && ! editor->closing)
                step (*editor);
        };
    };

    // The four steps are passed in this order: copy to the other slot, copy to the clipboard,
    // paste from the clipboard, reset to defaults.
    auto menu = std::make_unique<QelStateMenu> (
        slot == 0 ? "Copy A to B" : "Copy B to A", pasteAvailable,
        action ([slot, other] (VortaneAudioProcessorEditor& editor)
        {
            // The other slot is refreshed and given the warning flash only when the processor
            // reports that the copy succeeded.
            if (editor.audioProcessor.copySlot (slot, other))
            {
                editor.refreshSlot (other);
                editor.flashSlotButton (other);
            }
        }),
        action ([slot, slotButton] (VortaneAudioProcessorEditor& editor)
        {
            if (editor.copySlotState (slot))
                editor.flashButton (slotButton (editor, slot), copyFlashAlpha);
        }),
        action ([slot, slotButton] (VortaneAudioProcessorEditor& editor)
        {
            if (editor.pasteSlotState (slot))
                editor.flashButton (slotButton (editor, slot), pasteFlashAlpha);
        }),
        action ([slot, slotButton] (VortaneAudioProcessorEditor& editor)
        {
            if (editor.audioProcessor.resetSlotToDefaults (slot))
            {
                editor.refreshSlot (slot);
                editor.flashButton (slotButton (editor, slot), resetFlashAlpha);
            }
        }));

    menu->setSize (QelStateMenu::menuWidth, QelStateMenu::menuHeight);

    // The button's bounds are converted to this editor's coordinates, because the box is placed
    // relative to the editor.
    const auto buttonArea = getLocalArea (&button, button.getLocalBounds()).translated (0, -slotMenuRaise);
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (menu), buttonArea, this);

    if (&box.getLookAndFeel() != calloutLookAndFeel.get())
        box.setLookAndFeel (calloutLookAndFeel.get());

    box.setArrowSize (0.0f);
    // The editor listens to the box while it is open, and closeSlotMenu removes the listener
    // again.
    box.addComponentListener (this);

    // Placed again now that it has no border: the box hugs the menu, centred under the button.
    box.updatePosition (buttonArea, getLocalBounds());

    // The box starts fully transparent and fades in over 150 ms.
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, calloutFadeMs);

    // The box is remembered so that closeSlotMenu, or the next showSlotMenu, can find and close
    // it.
    slotCallout = &box;
    updateZOrder();

    // An open dialog is raised above the new box so the menu never covers it.
    if (dialogCount > 0)
        if (auto* top = topDialog.getComponent())
            top->toFront (true);
}

void VortaneAudioProcessorEditor::closeSlotMenu()
{
    // The box is touched only on the message thread, but the pointer is cleared in every case.
    if (messageThreadIsOurs())
    {
        if (auto* box = dynamic_cast<juce::CallOutBox*> (slotCallout.getComponent()))
        {
            juce::Desktop::getInstance().getAnimator().cancelAnimation (box, true);
            // The listener is removed before the box is hidden, so hiding it sends this editor no
            // callback.
            box->removeComponentListener (this);
            box->setVisible (false);

            // The box gives up the editor's look-and-feel before it is dismissed, so it keeps no
            // reference to it.
            box->setLookAndFeel (nullptr);

            box->dismiss();
        }
    }

    slotCallout = nullptr;
}

//==================================================================================================
bool VortaneAudioProcessorEditor::copySlotState (int slot)
{
    SlotContents contents;

    // If the slot cannot be read, the clipboard is left as it was and false is returned.
    if (! audioProcessor.readSlotContents (clampSlot (slot), contents))
        return false;

    // A slot that has no baseline yet is compared against the values it holds.
    if (! contents.hasBaseline)
        contents.baseline = audioProcessor.baselineFromState (ParameterState::readBlobTree (contents.state, ParameterState::stateType));

    // All clipboard fields are written under one lock, so a paste never sees half of a copy. After
    // a copy, hasBaseline is always true.
    auto& clipboard = slotClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    clipboard.state = std::move (contents.state);
    clipboard.copiedName = PresetLibrary::nameOrDefault (contents.presetName);
    clipboard.dirty = contents.modified;
    clipboard.hasBaseline = true;
    clipboard.baseline = std::move (contents.baseline);
    return true;
}

bool VortaneAudioProcessorEditor::pasteSlotState (int slot)
{
    slot = clampSlot (slot);

    SlotContents contents;

    {
        auto& clipboard = slotClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        contents.state = clipboard.state;
        contents.presetName = clipboard.copiedName;
        contents.modified = clipboard.dirty;
        contents.hasBaseline = clipboard.hasBaseline;
        contents.baseline = clipboard.baseline;
    }

    // An empty or unsuitable clipboard leaves the slot untouched and returns false.
    if (! isPastableSlotState (contents.state, ParameterState::stateType))
        return false;

    // State, name and baseline go in as one: a host restore cannot fall between them.
    if (! audioProcessor.writeSlotContents (slot, contents))
        return false;

    refreshSlot (slot);
    return true;
}

//==================================================================================================
void VortaneAudioProcessorEditor::refreshSlot (int slot)
{
    // The index is only checked here: the display is redrawn as a whole for either slot.
    if (slot < 0 || slot > 1)
        return;

    // The slot's name and modified flag are read from the processor when the display is drawn.
    refreshPresetDisplay();
    repaint();
}
