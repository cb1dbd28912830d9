#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toggle button drawn with one image per state, scaled to cover the button, and an optional
    text over it. */
class ToggleImageButton : public juce::Button
{
public:
    explicit ToggleImageButton (const juce::String& name);
    ~ToggleImageButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Image onImage;
    juce::Image offImage;
    juce::String onText;
    juce::String offText;
    bool drawOnlyWhenDown = false;
    bool noImageFallback = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleImageButton)
};
