// How the editor's controls are tied to the processor: the parameter attachments, the settings the
// controls take before they are bound, and every callback the constructor installs on a child.
// The attachments listen to no parameter: the timer's sync hands them the values to show.

#include "editor/VortaneAudioProcessorEditor.h"

#include <cmath>

namespace
{
    const juce::String delayParameterID { ParamIds::delayMs };
    constexpr float maximumDelayMs = 6.0f;

    /** A delay from the control, made safe for the parameter: below 0 gives 0, above 6 gives 6,
        and a value that is not a number gives 0. */
    float clampDelayForParameter (float ms)
    {
        if (std::isnan (ms) || ms < 0.0f)
            return 0.0f;

        return juce::jmin (maximumDelayMs, ms);
    }
}

//==================================================================================================
void VortaneAudioProcessorEditor::bindSlider (juce::Slider& slider, std::unique_ptr<SliderAttachment>& attachment,
                                              const juce::String& parameterID)
{
    // An ID the tree does not know leaves the control unbound with its own settings.
    if (auto* parameter = audioProcessor.valueTreeState.getParameter (parameterID))
        attachment = std::make_unique<SliderAttachment> (*parameter, slider);
}

void VortaneAudioProcessorEditor::bindButton (juce::Button& button, std::unique_ptr<ButtonAttachment>& attachment,
                                              const juce::String& parameterID)
{
    if (auto* parameter = audioProcessor.valueTreeState.getParameter (parameterID))
        attachment = std::make_unique<ButtonAttachment> (*parameter, button);
}

void VortaneAudioProcessorEditor::showParameterValues (const VortaneAudioProcessor::EditorSnapshot& state)
{
    PolledParameterAttachment* const attachments[] {
        sensitivityAttachment.get(), outputKnobAttachment.get(), vedoAttachment.get(), inputGainAttachment.get(),
        outputGainAttachment.get(), hpfAttachment.get(), lpfAttachment.get(), mixAttachment.get(),
        bypassAttachment.get(), polarityAttachment.get(), filterPlacementAttachment.get(), channelModeAttachment.get()
    };

    for (auto* attachment : attachments)
        if (attachment != nullptr)
            attachment->showValue (state.valueOf (attachment->getParameter().getParameterIndex()));
}

void VortaneAudioProcessorEditor::applySmallKnobSettings (InteractiveSlider& knob, double minimum, double maximum,
                                                          double interval, double skewMidPoint, double startValue,
                                                          const juce::String& suffix)
{
    knob.setRange (minimum, maximum, interval);

    if (skewMidPoint > 0.0)
        knob.setSkewFactorFromMidPoint (skewMidPoint);

    // No change message: one still queued when the attachment has bound the knob would hand the
    // knob's stale value back to the parameter, over whatever the host set in the meantime.
    knob.setValue (startValue, juce::dontSendNotification);
    knob.setTextValueSuffix (suffix);
}

void VortaneAudioProcessorEditor::setDoubleClickDefault (InteractiveSlider& knob, const juce::String& parameterID)
{
    auto value = knob.getValue();

    if (auto* parameter = audioProcessor.valueTreeState.getParameter (parameterID))
        value = (double) parameter->convertFrom0to1 (parameter->getDefaultValue());

    // A double-click, or an Alt-click, returns the knob to the parameter's default.
    knob.setDoubleClickReturnValue (true, value);
}

//==================================================================================================
void VortaneAudioProcessorEditor::installMeterSources()
{
    inputMeter.setSources ([this] { return audioProcessor.inputMeterPosition.load(); },
                           [this] { return transportActiveCopy; });
    outputMeter.setSources ([this] { return audioProcessor.outputMeterPosition.load(); },
                            [this] { return transportActiveCopy; });
}

void VortaneAudioProcessorEditor::installDelayCallbacks()
{
    // The delay parameter is looked up on every call, so a missing one makes each callback a no-op.
    auto getValue = [this]
    {
        if (auto* parameter = audioProcessor.valueTreeState.getParameter (delayParameterID))
            return parameter->convertFrom0to1 (parameter->getValue());

        return 0.0f;
    };

    auto onValueChange = [this] (float ms)
    {
        if (auto* parameter = audioProcessor.valueTreeState.getParameter (delayParameterID))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (clampDelayForParameter (ms)));
    };

    auto onGestureStart = [this]
    {
        if (auto* parameter = audioProcessor.valueTreeState.getParameter (delayParameterID))
            parameter->beginChangeGesture();
    };

    auto onGestureEnd = [this]
    {
        if (auto* parameter = audioProcessor.valueTreeState.getParameter (delayParameterID))
            parameter->endChangeGesture();
    };

    delayControl.setCallbacks (std::move (getValue), std::move (onValueChange),
                               std::move (onGestureStart), std::move (onGestureEnd));
}

void VortaneAudioProcessorEditor::installSmallKnobDragCallbacks()
{
    // The read-out under a small knob shows the value while the knob is dragged, and only then.
    for (auto [knob, overlay] : { std::pair { &hpfKnob, &hpfOverlay },
                                  std::pair { &mixKnob, &mixOverlay },
                                  std::pair { &lpfKnob, &lpfOverlay } })
    {
        knob->onDragStart = [overlay] { overlay->beginDisplay(); };
        knob->onValueChange = [overlay] { overlay->refreshText(); };
        knob->onDragEnd = [this, overlay] { overlay->endDisplay (millisecondCounter()); };
    }
}

void VortaneAudioProcessorEditor::installHitboxCallback()
{
    panelToggleHitbox.onClick = [this] { toggleInfoPanel(); };
}

void VortaneAudioProcessorEditor::installSlotMenuAndPanelCallbacks()
{
    slotAButton.onRightClick = [this] (const juce::MouseEvent&) { showSlotMenu (0, slotAButton); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent&) { showSlotMenu (1, slotBButton); };
    advancedToggleButton.onClick = [this] { setAdvancedPanelVisible (advancedToggleButton.getToggleState()); };
}

void VortaneAudioProcessorEditor::releaseAttachments()
{
    sensitivityAttachment.reset();
    outputKnobAttachment.reset();
    vedoAttachment.reset();
    inputGainAttachment.reset();
    outputGainAttachment.reset();
    hpfAttachment.reset();
    lpfAttachment.reset();
    mixAttachment.reset();
    bypassAttachment.reset();
    filterPlacementAttachment.reset();
    polarityAttachment.reset();
    channelModeAttachment.reset();
}
