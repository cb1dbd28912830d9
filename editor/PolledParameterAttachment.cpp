/*
 * Keeps an editor control and a parameter in step in both directions without feedback. Values from
 * the parameter reach the control through showValue, which skips repeats and moves the control
 * with ignoreCallbacks set, so the control's listener does not send them back. Changes from the
 * control go through sendIfChanged, which drops moves too small to change the parameter. A slider
 * brackets each drag with a gesture, while a button makes each click one whole gesture.
 */
#include "editor/PolledParameterAttachment.h"

PolledParameterAttachment::PolledParameterAttachment (juce::RangedAudioParameter& parameterToControl)
    : parameter (parameterToControl)
{
}

void PolledParameterAttachment::showValue (float normalisedValue)
{
    // The comparison is exact, so only a value already shown is skipped. The check passes whenever
    // hasShownValue is false.
    if (hasShownValue && juce::exactlyEqual (shownValue, normalisedValue))
        return;

    shownValue = normalisedValue;
    hasShownValue = true;

    // The flag holds until this function returns. The subclasses move their control with
    // synchronous notification, so their listener runs inside moveControl, sees the flag and sends
    // nothing back.
    const juce::ScopedValueSetter<bool> quiet (ignoreCallbacks, true);
    moveControl (parameter.convertFrom0to1 (normalisedValue));
}

void PolledParameterAttachment::showParameterValue()
{
    // Forgetting the last value makes the next showValue move the control even if the value
    // matches.
    hasShownValue = false;
    refresh();
}

void PolledParameterAttachment::beginGesture()
{
    parameter.beginChangeGesture();
}

void PolledParameterAttachment::endGesture()
{
    parameter.endChangeGesture();
}

void PolledParameterAttachment::setValueAsPartOfGesture (float plainValue)
{
    // No gesture is opened here: the slider begins and ends one around the whole drag in
    // sliderDragStarted and sliderDragEnded.
    if (sendIfChanged (plainValue, false))
        showParameterValue();
}

void PolledParameterAttachment::setValueAsCompleteGesture (float plainValue)
{
    if (sendIfChanged (plainValue, true))
        showParameterValue();
}

bool PolledParameterAttachment::sendIfChanged (float plainValue, bool asCompleteGesture)
{
    const auto normalised = parameter.convertTo0to1 (plainValue);

    // A move too small to change the parameter tells the host nothing.
    if (juce::approximatelyEqual (parameter.getValue(), normalised))
        return false;

    // A button click has no drag, so it brackets its single change itself.
    if (asCompleteGesture)
        beginGesture();

    parameter.setValueNotifyingHost (normalised);

    if (asCompleteGesture)
        endGesture();

    return true;
}

//==================================================================================================
PolledSliderAttachment::PolledSliderAttachment (juce::RangedAudioParameter& parameterToControl, juce::Slider& sliderToUse)
    : PolledParameterAttachment (parameterToControl),
      slider (sliderToUse)
{
    auto& p = parameter;
    // The parameter's text functions work on normalised values, so each direction converts between
    // those and the slider's plain values.
    slider.valueFromTextFunction = [&p] (const juce::String& text) { return (double) p.convertFrom0to1 (p.getValueForText (text)); };
    slider.textFromValueFunction = [&p] (double value) { return p.getText (p.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, p.convertFrom0to1 (p.getDefaultValue()));

    // The slider maps through the parameter's own range, so that its skew, interval and snapping
    // are the parameter's whatever the slider's limits.
    auto range = p.getNormalisableRange();

    // Each of these lambdas copies the range and puts the slider's current limits into its copy on
    // every call, which is why they are mutable; the mapping curve stays the parameter's.
    auto from0To1 = [range] (double start, double end, double normalised) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertFrom0to1 ((float) normalised);
    };

    auto to0To1 = [range] (double start, double end, double mapped) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertTo0to1 ((float) mapped);
    };

    auto snapToLegalValue = [range] (double start, double end, double mapped) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.snapToLegalValue ((float) mapped);
    };

    juce::NormalisableRange<double> sliderRange { (double) range.start, (double) range.end,
                                                  std::move (from0To1), std::move (to0To1), std::move (snapToLegalValue) };
    // These are copied as well, so the slider's own stepping and skew match the parameter's.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // The first value is shown before the listener is added, so setting it sends nothing back to
    // the parameter.
    refresh();
    slider.valueChanged();
    slider.addListener (this);
}

PolledSliderAttachment::~PolledSliderAttachment()
{
    slider.removeListener (this);
}

void PolledSliderAttachment::moveControl (float plainValue)
{
    slider.setValue (plainValue, juce::sendNotificationSync);
}

void PolledSliderAttachment::sliderValueChanged (juce::Slider*)
{
    // Values pushed by showValue arrive here too and must not be echoed.
    if (! ignoreCallbacks)
        setValueAsPartOfGesture ((float) slider.getValue());
}

void PolledSliderAttachment::sliderDragStarted (juce::Slider*)
{
    beginGesture();
}

void PolledSliderAttachment::sliderDragEnded (juce::Slider*)
{
    endGesture();
}

//==================================================================================================
PolledButtonAttachment::PolledButtonAttachment (juce::RangedAudioParameter& parameterToControl, juce::Button& buttonToUse)
    : PolledParameterAttachment (parameterToControl),
      button (buttonToUse)
{
    refresh();
    button.addListener (this);
}

PolledButtonAttachment::~PolledButtonAttachment()
{
    button.removeListener (this);
}

void PolledButtonAttachment::moveControl (float plainValue)
{
    // A plain value of 0.5 or more shows as on, so 1.0 is on and 0.25 is off.
    button.setToggleState (plainValue >= 0.5f, juce::sendNotificationSync);
}

void PolledButtonAttachment::buttonClicked (juce::Button*)
{
    if (! ignoreCallbacks)
        setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
