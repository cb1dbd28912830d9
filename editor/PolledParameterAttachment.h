#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Ties a control to a parameter as JUCE's parameter attachments do, except that it never listens
    to the parameter. The owner's timer hands it the parameter's value (showValue) and it moves the
    control when that value differs from the one it showed last. So a change made off the message
    thread, as host automation on the audio thread is, costs that thread nothing here, where JUCE's
    attachments post a message for each one.

    A change the user makes on the control reaches the parameter at once, with begin and end of
    gesture for the host, and the control then shows the value the parameter took, as with JUCE's.

    Message thread only. The control and the parameter outlive the attachment. */
class PolledParameterAttachment
{
public:
    explicit PolledParameterAttachment (juce::RangedAudioParameter& parameterToControl);
    virtual ~PolledParameterAttachment() = default;

    /** Moves the control to this normalised value of the parameter, unless it is the value shown last. */
    void showValue (float normalisedValue);

    /** Moves the control to the parameter's current value, unless it is the value shown last. */
    void refresh()                                          { showValue (parameter.getValue()); }

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

protected:
    /** Puts a value, in the parameter's own units, on the control. Called with the control's
        callbacks to this attachment ignored. */
    virtual void moveControl (float plainValue) = 0;

    void beginGesture();
    void endGesture();

    /** A value from the control, in the parameter's own units: sent to the parameter when it
        differs from the parameter's, alone or inside a gesture of its own. */
    void setValueAsPartOfGesture (float plainValue);
    void setValueAsCompleteGesture (float plainValue);

    /** Moves the control to the parameter's current value, whatever was shown last. */
    void showParameterValue();

    juce::RangedAudioParameter& parameter;
    bool ignoreCallbacks = false;

private:
    bool sendIfChanged (float plainValue, bool asCompleteGesture);

    float shownValue = 0.0f;
    bool hasShownValue = false;

    JUCE_DECLARE_NON_COPYABLE (PolledParameterAttachment)
};

//==================================================================================================
/** A slider on a parameter: the parameter's range, skew, interval, default and value texts, a drag
    (or a double-click, or a wheel step) as one gesture. */
class PolledSliderAttachment final : public PolledParameterAttachment,
                                     private juce::Slider::Listener
{
public:
    PolledSliderAttachment (juce::RangedAudioParameter& parameterToControl, juce::Slider& sliderToUse);
    ~PolledSliderAttachment() override;

private:
    void moveControl (float plainValue) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;

    JUCE_DECLARE_NON_COPYABLE (PolledSliderAttachment)
};

//==================================================================================================
/** A toggle button on a parameter: on from half of the parameter's plain range up, and each click
    one complete gesture that sets the parameter to 1 or 0. */
class PolledButtonAttachment final : public PolledParameterAttachment,
                                     private juce::Button::Listener
{
public:
    PolledButtonAttachment (juce::RangedAudioParameter& parameterToControl, juce::Button& buttonToUse);
    ~PolledButtonAttachment() override;

private:
    void moveControl (float plainValue) override;
    void buttonClicked (juce::Button*) override;

    juce::Button& button;

    JUCE_DECLARE_NON_COPYABLE (PolledButtonAttachment)
};
