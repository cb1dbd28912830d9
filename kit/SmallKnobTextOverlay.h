#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The name under a small knob; while the knob is dragged it shows the value instead, holds it for
    1.5 s after the release and cross-fades back to the name. Advanced by `tick`; never takes the mouse. */
class SmallKnobTextOverlay : public juce::Component
{
public:
    SmallKnobTextOverlay();

    /** The drag started: show the value at full weight. */
    void beginDisplay();

    /** The value changed: while showing, take the new value text. */
    void refreshText();

    /** The drag ended at `nowMs`: hold the value, then fade back to the name. */
    void endDisplay (juce::uint32 nowMs);

    /** Advances the hold and the fade to `nowMs`, a juce::Time::getMillisecondCounter() reading. */
    void tick (juce::uint32 nowMs);

    /** The rounded value of the attached slider followed by "%" (unit mode 1) or "hz"; empty without a slider. */
    juce::String makeValueText() const;

    void paint (juce::Graphics& g) override;

    enum DisplayState { idle = 0, showing = 1, holding = 2, fading = 3 };

    juce::Slider* attachedSlider = nullptr;
    juce::String labelText;
    juce::String valueText;
    int unitMode = 0;
    int displayState = idle;
    float valueAlpha = 0.0f;
    juce::uint32 holdStartMs = 0;
    juce::uint32 fadeStartMs = 0;
    float fadeFromAlpha = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallKnobTextOverlay)
};
