#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A knob whose drag turns fine while Shift is held. Changing Shift in the middle of a drag only
    changes the speed of the rest of the drag; the value never jumps. */
class InteractiveSlider : public juce::Slider,
                          private juce::AsyncUpdater
{
public:
    InteractiveSlider();
    ~InteractiveSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** Pixels of mouse travel for the full range, without and with Shift. */
    int dragPixels = 500;
    int fineDragPixels = 4000;

private:
    void handleAsyncUpdate() override;

    int dragPixelsFor (const juce::ModifierKeys& mods) const;

    // JUCE measures a drag from the press, at one sensitivity. The travel is kept here in units of the
    // full range, each stretch at the speed it was dragged at, and handed to JUCE as the position that
    // gives the same value at the current speed.
    juce::Point<double> pressPosition, lastPosition, travelInRanges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};

/** Turns a negative zero such as "-0.00" or "-0 dB" into one without the sign; anything else comes back unchanged. */
juce::String stripNegativeZero (const juce::String& text);
