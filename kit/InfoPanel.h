#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The glass panel behind the information and advanced sections. */
class InfoPanel : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;
};
