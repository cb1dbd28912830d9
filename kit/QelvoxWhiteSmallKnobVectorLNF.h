#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The vector look of the small knobs: a light disc with a dark dot that points straight up at the
    middle of the rotary arc. */
class QelvoxWhiteSmallKnobVectorLNF : public juce::LookAndFeel_V4
{
public:
    ~QelvoxWhiteSmallKnobVectorLNF() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

/** The one instance, shared by every editor of the process. Made on first use rather than at
    library load, so that it never exists before JUCE does. Message thread. */
QelvoxWhiteSmallKnobVectorLNF& qelvoxWhiteSmallKnobVectorLnf();
