#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look-and-feel: embedded typefaces for every text, and the large knobs drawn as one
    rotated knob image (JUCE's own knob when the image is missing). */
class PhatLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PhatLookAndFeel();
    ~PhatLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** The large knob seen from above, pointer at twelve o'clock; decoded once per process. */
    juce::Image knobImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhatLookAndFeel)
};
