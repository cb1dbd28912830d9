// Button handling, the information and advanced panels, click-away, and the order of the children.

#include "editor/VortaneAudioProcessorEditor.h"

namespace
{
    // Opacity of the short flash that buttonClicked draws over every clicked bar button except the
    // preset display.
    constexpr float clickFlashAlpha = 0.4f;
    // Length in milliseconds of each fade in or out of the information and advanced panels, timed
    // against the editor's clock.
    constexpr int panelFadeMs = 200;

    const char* const manualAddress = "https://www.qelvox.com/vortane/manual";
    const char* const websiteAddress = "https://www.qelvox.com";
}

/** The part of a mouse-down that the editor and its global closer share: closes the information
    panel, later, when the click lands outside it. Returns false only for a click that the other
    listener has handled already. */
bool VortaneAudioProcessorEditor::handleClickAway (const juce::MouseEvent& e, bool& closingPanel)
{
    // Cleared first, so a caller reads false for a repeated click or for one that does not close
    // the panel.
    closingPanel = false;
    const auto now = millisecondCounter();
    const auto position = e.getScreenPosition();

    // Both the editor's own mouseDown and the global closer can hear one click. Only a closing
    // click records its time and position, so the listener that comes second stops here and the
    // panel is toggled once, not twice.
    if (now == lastClickMs && position == lastClickPosition)
        return false;

    // False while the panel is hidden, while any dialog is open, or when the click is on the panel
    // or on its toggle hitbox.
    if (isClickOutsideInfoPanel (position))
    {
        lastClickMs = now;
        lastClickPosition = position;
        closingPanel = true;

        // Closing at once would snapshot and hide the panel in the middle of this mouse event.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VortaneAudioProcessorEditor> (this)]
        {
            // The panel may have closed, or the editor begun closing, before this runs.
            // toggleInfoPanel on a hidden panel would open it again, so the check is repeated
            // here.
            if (safe != nullptr && ! safe->closing && safe->infoPanel.isVisible())
                safe->toggleInfoPanel();
        });
    }

    return true;
}

//==================================================================================================
void VortaneAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // closing is set first by the destructor, so a click still queued during teardown does
    // nothing.
    if (closing || button == nullptr)
        return;

    if (button != &presetDisplayButton && dynamic_cast<BarButton*> (button) != nullptr)
        flashButton (*button, clickFlashAlpha);

    if (button == &slotAButton || button == &slotBButton)
    {
        // A slot button maps to 0 for A and 1 for B, the numbering slotPresetName and the slot
        // menu use.
        const auto slot = button == &slotAButton ? 0 : 1;

        if (slot == 0)
            audioProcessor.selectSlotA();
        else
            audioProcessor.selectSlotB();

        // A switch the processor refused leaves the highlight on the slot that is still active.
        syncSlotBaseline (audioProcessor.getActiveSlot());
        syncFromParameters();
    }
    else if (button == &previousPresetButton)
    {
        // stepPreset(-1) moves back through the preset list and stepPreset(+1) moves forward.
        stepPreset (-1);
    }
    else if (button == &nextPresetButton)
    {
        stepPreset (+1);
    }
    else if (button == &presetDisplayButton)
    {
        togglePresetMenu();
    }
    else if (button == &manualButton)
    {
        if (openUrl)
            openUrl (juce::URL (manualAddress));
    }
    else if (button == &websiteButton)
    {
        if (openUrl)
            openUrl (juce::URL (websiteAddress));
    }
    else if (button == &shortcutsButton)
    {
        // Flips the processor's shortcuts flag and then restyles the button from it. The shortcut
        // keys read this flag.
        audioProcessor.uiShortcutsEnabled = ! audioProcessor.uiShortcutsEnabled;
        updateShortcutsButton();
    }
    else if (button == &limiterModeButton)
    {
        // Moves the limiter parameter to its next choice and restyles the button at once. The
        // restyle is not deferred because the parameter has already been set.
        cycleChoiceParameter (audioProcessor.valueTreeState, ParamIds::limiterMode);
        updateLimiterModeButton();
    }
    else if (button == &channelModeButton)
    {
        // The attachment moves the parameter during this click; restyle once it has.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VortaneAudioProcessorEditor> (this)]
        {
            if (safe != nullptr && ! safe->closing)
                safe->updateChannelModeButton();
        });
    }
}

int VortaneAudioProcessorEditor::cycleChoiceParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
{
    auto* parameter = tree.getParameter (parameterID);
    auto current = 0;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        current = choice->getIndex();
    else if (parameter != nullptr)
        current = juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));

    // The index wraps through 0, 1 and 2. For example, 2 gives 0, an out-of-range 5 is clamped to
    // 2 and gives 0, and -1 is clamped to 0 and gives 1. When the parameter is missing, current
    // stays 0, so 1 is returned and nothing is set.
    const auto next = (juce::jlimit (0, 2, current) + 1) % 3;

    if (parameter != nullptr)
    {
        const auto value = parameter->convertTo0to1 ((float) next);
        // The gesture brackets the single set, so a host records the change as one edit.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    return next;
}

//==================================================================================================
void VortaneAudioProcessorEditor::toggleInfoPanel()
{
    if (closing)
        return;

    auto& desktop = juce::Desktop::getInstance();

    if (infoPanel.isVisible())
    {
        infoPanelFade.fadeOut (panelFadeMs, millisecondCounter());

        // The flag keeps the desktop listener from being added twice, or removed when it was never
        // added.
        if (closerRegistered)
        {
            desktop.removeGlobalMouseListener (&mouseCloser);
            closerRegistered = false;
        }
    }
    else
    {
        infoPanelFade.fadeIn (panelFadeMs, millisecondCounter());

        if (! closerRegistered)
        {
            desktop.addGlobalMouseListener (&mouseCloser);
            closerRegistered = true;
        }
    }

    updateZOrder();
}

void VortaneAudioProcessorEditor::setAdvancedPanelVisible (bool show)
{
    if (closing)
        return;

    // The label shows the action the next click takes: "-" hides the panel and "+" shows it.
    advancedToggleButton.setButtonText (show ? "-" : "+");

    if (show)
    {
        // Syncs before the fade starts, so the panel opens showing the processor's current state.
        syncFromParameters();
        advancedPanelFade.fadeIn (panelFadeMs, millisecondCounter());
    }
    else
    {
        advancedPanelFade.fadeOut (panelFadeMs, millisecondCounter());
    }

    updateZOrder();
}

bool VortaneAudioProcessorEditor::isClickOutsideInfoPanel (juce::Point<int> screenPosition) const
{
    if (! infoPanel.isVisible() || dialogCount > 0)
        return false;

    // The hitbox is left out because its own onClick already toggles the panel. Counting it as
    // outside would close the panel and then reopen it.
    return ! infoPanel.getScreenBounds().contains (screenPosition)
        && ! panelToggleHitbox.getScreenBounds().contains (screenPosition);
}

void VortaneAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    if (closing)
        return;

    auto closingPanel = false;

    // A false result means the global closer already took this click. A closing click does not
    // also take the keyboard focus.
    if (! handleClickAway (e, closingPanel) || closingPanel)
        return;

    // A click on the bare window takes the keyboard for the shortcuts.
    if (e.eventComponent == this && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

void VortaneAudioProcessorEditor::QelvoxGlobalMouseCloser::mouseDown (const juce::MouseEvent& e)
{
    if (editor == nullptr || editor->closing)
        return;

    auto closingPanel = false;
    // The closer only closes the panel, so its result is ignored.
    editor->handleClickAway (e, closingPanel);
}

//==================================================================================================
void VortaneAudioProcessorEditor::updateZOrder()
{
    if (closing)
        return;

    // Each toFront puts its child above those brought forward before it. The bypass dimmer ends up
    // lowest, then the panels and header buttons, and the two flash overlays top this group. None
    // of these takes the focus.
    for (auto* child : std::initializer_list<juce::Component*> { &bypassDimmer, &infoPanel, &advancedPanel,
                                                                &previousPresetButton, &nextPresetButton,
                                                                &presetDisplayButton, &slotAButton, &slotBButton,
                                                                &advancedToggleButton, &presetLoadFlash, &buttonFlash })
        child->toFront (false);

    // Open call-outs are raised above all of these, and a dialog is raised above everything.
    for (auto* callout : { presetCallout.getComponent(), slotCallout.getComponent() })
        if (auto* box = dynamic_cast<juce::CallOutBox*> (callout); box != nullptr && box->isShowing())
            box->toFront (true);

    if (dialogCount >= 1 && topDialog != nullptr)
    {
        // The top dialog is resized to the whole window each time, then brought forward with the
        // focus.
        topDialog->setBounds (0, 0, getWidth(), getHeight());
        topDialog->toFront (true);
    }
}
