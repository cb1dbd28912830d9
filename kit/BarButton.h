#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The kit's text button: a flat shape with optionally rounded corners, a text, a hover light that
    fades over 150 ms on the button's own timer, an optional right-click callback and three styles
    (filled, hover-fill and default). The owner may set the component property "menuHoverLock" to
    keep the light on while a menu of the button is open, and "role" "shortcut" to pick the light
    accent for an accent-hover button. */
class BarButton : public juce::Button,
                  private juce::Timer
{
public:
    BarButton (const juce::String& buttonText, const juce::Font& font);
    ~BarButton() override;

    void setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft);
    void setCornerRadius (float radius);
    void useFilledStyle();
    void useAccentHover();
    void setCustomColours (juce::Colour fill, juce::Colour textColour);
    void setAutoContrast (bool shouldFollowFill);
    void disableHoverOutline();
    void setLightText (bool shouldBeLight);
    void setHoverFill (bool shouldFollowHover);
    void setJustification (juce::Justification newJustification);
    void setTextInset (int inset);
    void setSelected (bool shouldBeSelected);

    void animateHover (float target);
    void resetHover();

    /** One step of the hover fade at the given millisecond-counter reading; the timer calls it. */
    void advanceHover (juce::uint32 nowMs);

    /** The hover timer's step: stops the fade while the button is not showing. */
    void timerCallback() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    using juce::Timer::isTimerRunning;

    std::function<void (const juce::MouseEvent&)> onRightClick;
    juce::Font font;
    bool selected = false;
    bool lightText = false;
    float cornerRadius = 12.0f;
    bool roundTopLeft = true;
    bool roundTopRight = true;
    bool roundBottomRight = true;
    bool roundBottomLeft = true;
    bool filled = false;
    bool accentHover = false;
    bool useCustomColours = false;
    juce::Colour customFill { 0u };
    juce::Colour customText { 0u };
    bool autoContrast = false;
    bool swallowNextMouseUp = false;
    bool hoverFill = false;
    bool hoverOutline = true;
    float hoverValue = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTo = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;
    int justification = juce::Justification::centred;
    int textInset = 0;

    /** When the text is too wide and ends with this, only the part before it is shortened with the
        ellipsis: the ending is always drawn whole. */
    juce::String keptTextEnding;

private:
    bool isMenuHoverLocked() const;
    void drawTextKeepingEnding (juce::Graphics& g, juce::Rectangle<float> area) const;
    juce::Path makeShapePath (juce::Rectangle<float> area, float corner) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};
