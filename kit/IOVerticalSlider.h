#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The vertical input or output gain fader: a white thumb with a soft contact shadow over an
    unpainted track, and below it a read-out that shows the fader's name, or its value while it is
    touched and for a while after. Shift at the press gives a fine drag that does not jump to the
    click position. */
class IOVerticalSlider : public juce::Slider
{
public:
    /** Makes JUCE's mouse mapping use the same track geometry as the painting. */
    class IoInteractionLnf : public juce::LookAndFeel_V4
    {
    public:
        int getSliderThumbRadius (juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    explicit IOVerticalSlider (juce::String name);
    ~IOVerticalSlider() override;

    void setThumbSize (int size);

    /** Advances the read-out animation to the given millisecond-counter reading. */
    void tick (juce::uint32 nowMs);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    IoInteractionLnf interactionLnf;
    juce::String name;
    int thumbSize = 16;
    int dragPixels = 500;
    int fineDragPixels = 4000;
    bool showValue = false;
    float readoutAlpha = 1.0f;
    int readoutState = 0;
    juce::uint32 readoutStampMs = 0;

private:
    void showTouchedReadout();

    // A relative (Shift) drag is measured from an anchor that moves whenever Shift changes, so
    // that switching between fine and normal speed continues from the current value.
    float pressY = 0.0f;
    double pressProportion = 0.0;
    float anchorY = 0.0f;
    double anchorProportion = 0.0;
    float lastDragY = 0.0f;
    bool fineDragActive = false;
    bool reanchored = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOVerticalSlider)
};
