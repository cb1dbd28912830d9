#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An invisible button over the logo that shows a faint highlight under the mouse; the highlight
    fades over 150 ms, advanced by the owner's tick(). */
class QelvoxPanelToggleHitboxButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;
    ~QelvoxPanelToggleHitboxButton() override;

    void startHoverFade (float target);
    void tick (juce::uint32 nowMs);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    float hoverValue = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTo = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelvoxPanelToggleHitboxButton)
};

/** Draws the hit-box highlight and nothing else: no background, no text. */
class QelvoxHitboxLNF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
};
