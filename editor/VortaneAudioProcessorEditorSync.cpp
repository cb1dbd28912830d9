// The editor's timer, its sync from the processor's snapshot and the animations; and the stop of the
// timer and the animated controls before the editor is torn down.
//
// The window learns what the processor holds by one route: each tick reads one snapshot of it
// (getEditorSnapshot) and shows what differs from the snapshot shown before. The bound controls
// follow their parameters the same way, so host automation on the audio thread posts nothing for
// the window. The flows that change the processor themselves (slot switches, preset loads) run the
// same sync at once, so that the window does not wait for the next tick to show their result.

#include "editor/VortaneAudioProcessorEditor.h"
#include "editor/MessageThread.h"
#include "editor/dialog/PresetCalloutContent.h"
#include "kit/Palette.h"

namespace
{
    constexpr int timerIntervalMs = 16;
    constexpr juce::uint32 slowRefreshIntervalMs = 33;

    constexpr int dimmerFadeMs = 200;
    constexpr float dimmerAlpha = 0.72f;
    constexpr float invisibleAlpha = 0.001f;

    constexpr int flashFadeInMs = 60;
    constexpr int flashFadeOutMs = 260;
    constexpr float flashCornerRadius = 12.0f;
    constexpr float slotWarningAlpha = 0.4f;
    constexpr int slotWarningPulses = 2;

    const auto lightFill = Palette::silver;
    const auto darkFill = Palette::charcoal;
    const auto accentFill = Palette::accent;
    const juce::Colour whiteText { 0xffffffff };
    const juce::Colour blackText { 0xff000000 };
    const auto monoFill = Palette::charcoal.withAlpha ((juce::uint8) 0x8c);
    const auto monoText = Palette::grey;
    const juce::Colour buttonFlashColour { 0xffffffff };
    const auto slotWarningColour = Palette::warning;

    using Snapshot = VortaneAudioProcessor::EditorSnapshot;

    /** The parameter's normalised value in the snapshot. */
    float valueIn (const Snapshot& state, const juce::RangedAudioParameter& parameter)
    {
        return state.valueOf (parameter.getParameterIndex());
    }

    /** A parameter counts as on above half of its normalised range; a missing one is off. */
    bool isOn (const Snapshot& state, const juce::RangedAudioParameter* parameter)
    {
        return parameter != nullptr && valueIn (state, *parameter) > 0.5f;
    }

    /** The limiter mode 0..2: the choice's index (its plain value, which is a whole number), else
        the rounded plain value, else 0. */
    int limiterIndexOf (const Snapshot& state, const juce::AudioParameterChoice* choice, const juce::RangedAudioParameter* ranged)
    {
        const juce::RangedAudioParameter* parameter = choice;

        if (parameter == nullptr)
            parameter = ranged;

        const auto index = parameter != nullptr ? juce::roundToInt (parameter->convertFrom0to1 (valueIn (state, *parameter))) : 0;
        return juce::jlimit (0, 2, index);
    }

    bool showsTheSameSlots (const Snapshot& a, const Snapshot& b)
    {
        return a.activeSlot == b.activeSlot
            && a.slotNames[0] == b.slotNames[0] && a.slotNames[1] == b.slotNames[1]
            && a.slotModified[0] == b.slotModified[0] && a.slotModified[1] == b.slotModified[1];
    }

    int mainBusChannels (const juce::Array<juce::AudioChannelSet>& buses)
    {
        return buses.isEmpty() ? 0 : buses.getReference (0).size();
    }

    /** The preset list inside an open preset call-out box, or null. */
    QelDialog::PresetCalloutContent* presetContentOf (juce::Component* box)
    {
        if (box != nullptr)
            for (auto* child : box->getChildren())
                if (auto* content = dynamic_cast<QelDialog::PresetCalloutContent*> (child))
                    return content;

        return nullptr;
    }

    /** Puts the flash overlay over the button, in the button's own parent, and starts its pulses. */
    void flashOver (EphemeralOverlay& overlay, juce::Component& editor, juce::Button& button,
                    juce::Colour colour, float peakAlpha, int pulses, juce::uint32 nowMs)
    {
        overlay.flashColour = colour;
        overlay.repaint();

        if (auto* bar = dynamic_cast<BarButton*> (&button))
        {
            overlay.cornerSize = bar->cornerRadius;
            overlay.roundTopLeft = bar->roundTopLeft;
            overlay.roundTopRight = bar->roundTopRight;
            overlay.roundBottomRight = bar->roundBottomRight;
            overlay.roundBottomLeft = bar->roundBottomLeft;
        }
        else
        {
            overlay.cornerSize = flashCornerRadius;
            overlay.roundTopLeft = overlay.roundTopRight = overlay.roundBottomRight = overlay.roundBottomLeft = true;
        }

        auto* target = button.getParentComponent() != nullptr ? button.getParentComponent() : &editor;

        if (overlay.getParentComponent() != target)
        {
            if (auto* oldParent = overlay.getParentComponent())
                oldParent->removeChildComponent (&overlay);

            overlay.setVisible (true);
            target->addChildComponent (overlay, -1);
        }

        overlay.setBounds (button.getBounds());
        overlay.toFront (false);
        overlay.flash (flashFadeInMs, flashFadeOutMs, juce::jlimit (0.0f, 1.0f, peakAlpha), pulses, nowMs);
    }
}

//==================================================================================================
void VortaneAudioProcessorEditor::timerCallback()
{
    if (closing)
        return;

    const auto now = millisecondCounter();
    tickAnimations (now);
    syncFromParameters();

    if ((juce::uint32) (now - lastSlowRefreshMs) < slowRefreshIntervalMs)
        return;

    lastSlowRefreshMs = now;
    if (shownState.has_value())
        transportActiveCopy = shownState->transportActive;

    const auto layout = audioProcessor.getBusesLayout();
    const auto ins = mainBusChannels (layout.inputBuses);
    const auto outs = mainBusChannels (layout.outputBuses);

    if (ins != inputChannels || outs != outputChannels)
    {
        inputChannels = ins;
        outputChannels = outs;
        updateChannelModeButton();
    }

    inputMeter.tick (now);
    outputMeter.tick (now);
}

void VortaneAudioProcessorEditor::visibilityChanged()
{
    if (closing)
        return;

    if (! isShowing())
    {
        stopTimer();
        return;
    }

    // Whatever changed while the window was hidden shows with this first tick.
    updateChannelModeButton();
    startTimer (timerIntervalMs);
    lastSlowRefreshMs = millisecondCounter();
    timerCallback();
}

void VortaneAudioProcessorEditor::parentHierarchyChanged()
{
    visibilityChanged();
}

//==================================================================================================
void VortaneAudioProcessorEditor::cacheWatchedParameters()
{
    auto& tree = audioProcessor.valueTreeState;

    for (int i = 0; i < numComparedParams; ++i)
        comparedParams[i] = tree.getParameter (ParamIds::compared[(size_t) i]);

    bypassParam = tree.getParameter (ParamIds::bypassOn);
    filterPlacementParam = tree.getParameter (ParamIds::filterPlacement);
    polarityParam = tree.getParameter (ParamIds::wetPolarity);
    channelModeParam = tree.getParameter (ParamIds::channelMode);
    limiterParam = tree.getParameter (ParamIds::limiterMode);
    limiterChoice = dynamic_cast<juce::AudioParameterChoice*> (limiterParam);

    // Inverted, so that the first sync restyles every button.
    const auto state = audioProcessor.getEditorSnapshot();
    shownBypass = ! isOn (state, bypassParam);
    shownFilterPost = ! isOn (state, filterPlacementParam);
    shownPolarity = ! isOn (state, polarityParam);
    shownChannelMode = ! isOn (state, channelModeParam);
    shownLimiterIndex = -1;
    shownState.reset();
}

void VortaneAudioProcessorEditor::syncFromParameters()
{
    if (closing)
        return;

    const auto state = audioProcessor.getEditorSnapshot();

    // The controls first, as a parameter attachment moves them the moment a parameter changes on
    // the message thread: the buttons' styles below then see the controls as they are now.
    showParameterValues (state);

    const auto bypassOn = isOn (state, bypassParam);

    if (bypassOn != shownBypass)
    {
        shownBypass = bypassOn;
        ledImageComponent.setVisible (! bypassOn);

        if (bypassOn != bypassDimmerShown)
        {
            bypassDimmerShown = bypassOn;

            if (bypassOn)
                bypassDimmer.fadeInAndHold (dimmerFadeMs, dimmerAlpha, millisecondCounter());
            else if (bypassDimmer.isVisible() || bypassDimmer.getAlpha() > invisibleAlpha)
                bypassDimmer.fadeOutAndHide (dimmerFadeMs, millisecondCounter());

            updateZOrder();
        }
    }

    const auto filterPost = isOn (state, filterPlacementParam);
    const auto polarity = isOn (state, polarityParam);

    if (filterPost != shownFilterPost || polarity != shownPolarity)
    {
        shownFilterPost = filterPost;
        shownPolarity = polarity;
        updateFilterAndPhaseButtons (state);
    }

    const auto limiterIndex = limiterIndexOf (state, limiterChoice, limiterParam);

    if (limiterIndex != shownLimiterIndex)
    {
        shownLimiterIndex = limiterIndex;
        updateLimiterModeButton (state);
    }

    const auto channelMode = isOn (state, channelModeParam);

    if (channelMode != shownChannelMode)
    {
        shownChannelMode = channelMode;
        updateChannelModeButton (state);
    }

    // A host state restores the shortcuts switch too.
    if (shownState.has_value() && shownState->shortcutsEnabled != state.shortcutsEnabled)
        updateShortcutsButton();

    // The slots: the A/B highlight, the preset display and an open preset menu's tick.
    if (! shownState.has_value() || ! showsTheSameSlots (*shownState, state))
    {
        const auto active = state.activeSlot;
        slotAButton.setSelected (active == 0);
        slotBButton.setSelected (active == 1);
        showPresetDisplay (state);

        if (auto* content = presetContentOf (presetCallout.getComponent()))
            content->setCurrentPreset (state.slotNames[juce::jlimit (0, 1, active)].trim());
    }

    shownState = state;
}

void VortaneAudioProcessorEditor::tickAnimations (juce::uint32 nowMs)
{
    if (closing)
        return;

    panelToggleHitbox.tick (nowMs);
    infoPanelFade.tick (nowMs);
    advancedPanelFade.tick (nowMs);

    for (auto* overlay : { &bypassDimmer, &presetLoadFlash, &buttonFlash })
        overlay->tick (nowMs);

    inputFader.tick (nowMs);
    outputFader.tick (nowMs);

    for (auto* overlay : { &hpfOverlay, &mixOverlay, &lpfOverlay })
        overlay->tick (nowMs);

    delayControl.tick (nowMs);
}

//==================================================================================================
void VortaneAudioProcessorEditor::updateChannelModeButton()
{
    updateChannelModeButton (audioProcessor.getEditorSnapshot());
}

void VortaneAudioProcessorEditor::updateChannelModeButton (const VortaneAudioProcessor::EditorSnapshot& state)
{
    if (closing)
        return;

    const auto layout = audioProcessor.getBusesLayout();
    const auto stereo = mainBusChannels (layout.inputBuses) == 2 && mainBusChannels (layout.outputBuses) == 2;

    const auto on = channelModeParam != nullptr ? isOn (state, channelModeParam) : channelModeButton.getToggleState();
    channelModeButton.setToggleState (on, juce::dontSendNotification);

    if (stereo)
    {
        channelModeButton.setClickingTogglesState (true);
        channelModeButton.setInterceptsMouseClicks (true, true);
        channelModeButton.setAutoContrast (true);
        channelModeButton.setButtonText (on ? "DUAL MONO" : "STEREO");
        channelModeButton.setCustomColours (on ? lightFill : darkFill, on ? blackText : whiteText);
    }
    else
    {
        // A mono bus has nothing to split: the button only states it.
        channelModeButton.setClickingTogglesState (false);
        channelModeButton.setInterceptsMouseClicks (false, false);
        channelModeButton.resetHover();
        channelModeButton.setAutoContrast (false);
        channelModeButton.setButtonText ("MONO");
        channelModeButton.setCustomColours (monoFill, monoText);
    }

    channelModeButton.repaint();
}

void VortaneAudioProcessorEditor::updateFilterAndPhaseButtons()
{
    updateFilterAndPhaseButtons (audioProcessor.getEditorSnapshot());
}

void VortaneAudioProcessorEditor::updateFilterAndPhaseButtons (const VortaneAudioProcessor::EditorSnapshot& state)
{
    if (closing)
        return;

    const auto post = isOn (state, filterPlacementParam);
    filterPlacementButton.setButtonText (post ? "FILTERS: POST" : "FILTERS: PRE");
    filterPlacementButton.setCustomColours (post ? lightFill : darkFill, whiteText);

    const auto flipped = isOn (state, polarityParam);
    polarityButton.setButtonText (flipped ? "PH 180" : "PH 0");
    polarityButton.setCustomColours (flipped ? lightFill : darkFill, whiteText);
}

void VortaneAudioProcessorEditor::updateLimiterModeButton()
{
    updateLimiterModeButton (audioProcessor.getEditorSnapshot());
}

void VortaneAudioProcessorEditor::updateLimiterModeButton (const VortaneAudioProcessor::EditorSnapshot& state)
{
    if (closing)
        return;

    static const char* const texts[] { "OFF", "SAFE", "AGGRO" };
    const juce::Colour fills[] { darkFill, lightFill, lightFill };
    const juce::Colour textColours[] { whiteText, whiteText, darkFill };

    const auto index = limiterIndexOf (state, limiterChoice, limiterParam);
    limiterModeButton.setButtonText (texts[index]);
    limiterModeButton.setCustomColours (fills[index], textColours[index]);
}

void VortaneAudioProcessorEditor::updateShortcutsButton()
{
    if (closing)
        return;

    const auto enabled = audioProcessor.uiShortcutsEnabled.load();
    shortcutsButton.setToggleState (enabled, juce::dontSendNotification);
    shortcutsButton.setCustomColours (enabled ? accentFill : darkFill, whiteText);
    shortcutsButton.repaint();
}

//==================================================================================================
void VortaneAudioProcessorEditor::flashButton (juce::Button& button, float peakAlpha)
{
    if (closing)
        return;

    flashOver (buttonFlash, *this, button, buttonFlashColour, peakAlpha, 1, millisecondCounter());

    // The flash must not come between an open dialog and the user.
    if (dialogCount >= 1 && topDialog != nullptr)
        topDialog->toFront (true);
}

void VortaneAudioProcessorEditor::flashSlotButton (int slot)
{
    if (closing)
        return;

    if (slot != 0 && slot != 1)
        slot = audioProcessor.getActiveSlot() == 0 ? 1 : 0;

    flashOver (buttonFlash, *this, slot == 0 ? slotAButton : slotBButton, slotWarningColour,
               slotWarningAlpha, slotWarningPulses, millisecondCounter());

    if (dialogCount >= 1 && topDialog != nullptr)
        topDialog->toFront (true);
}

//==================================================================================================
void VortaneAudioProcessorEditor::syncSlotBaseline (int slot)
{
    if (closing || (slot != 0 && slot != 1))
        return;

    // The baseline is taken from the live values, which belong to the active slot only.
    if (slot == audioProcessor.getActiveSlot())
        audioProcessor.ensureSlotBaseline (slot);

    refreshPresetDisplay();
}

void VortaneAudioProcessorEditor::recaptureSlotBaseline (int slot)
{
    if (closing || (slot != 0 && slot != 1))
        return;

    audioProcessor.captureSlotBaseline (slot);
    refreshPresetDisplay();
}

//==================================================================================================
void VortaneAudioProcessorEditor::refreshPresetDisplay()
{
    syncFromParameters();
}

juce::String VortaneAudioProcessorEditor::slotPresetName (int slot) const
{
    juce::String names[2];
    audioProcessor.getSlotPresetNames (names[0], names[1]);
    return names[juce::jlimit (0, 1, slot)].trim();
}

//==================================================================================================
void VortaneAudioProcessorEditor::stopControlAnimations()
{
    // Without a message manager the controls are not ours to touch; the timer is stopped anyway.
    stopTimer();

    if (! messageThreadIsOurs())
        return;

    inputMeter.clearSources();
    outputMeter.clearSources();

    for (auto* knob : { &hpfKnob, &mixKnob, &lpfKnob })
    {
        knob->onValueChange = nullptr;
        knob->onDragStart = nullptr;
        knob->onDragEnd = nullptr;
    }

    for (auto* overlay : { &hpfOverlay, &mixOverlay, &lpfOverlay })
    {
        overlay->displayState = SmallKnobTextOverlay::idle;
        overlay->valueAlpha = 0.0f;
        overlay->repaint();
    }
}
