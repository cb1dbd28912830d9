#include "kit/QelvoxPanelToggleHitboxButton.h"

namespace
{
constexpr float hoverFadeMs = 150.0f;
constexpr float highlightOpacity = 0.8f;
constexpr float cornerSize = 12.0f;
const juce::Colour highlightColour { 0xff1c1c1c };
} // namespace

QelvoxPanelToggleHitboxButton::~QelvoxPanelToggleHitboxButton() = default;

void QelvoxPanelToggleHitboxButton::startHoverFade (float target)
{
    hoverFrom = hoverValue;
    hoverTo = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = juce::Time::getMillisecondCounter();
    hoverAnimating = true;
}

void QelvoxPanelToggleHitboxButton::tick (juce::uint32 nowMs)
{
    if (! hoverAnimating)
        return;

    const auto t = juce::jlimit (0.0f, 1.0f, (float) (juce::uint32) (nowMs - hoverStartMs) / hoverFadeMs);
    hoverValue = hoverFrom + (hoverTo - hoverFrom) * t * t * (3.0f - 2.0f * t);

    if (t >= 1.0f)
    {
        hoverValue = hoverTo;
        hoverAnimating = false;
    }

    repaint();
}

void QelvoxPanelToggleHitboxButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextButton::mouseEnter (e);
    startHoverFade (1.0f);
}

void QelvoxPanelToggleHitboxButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
    startHoverFade (0.0f);
}

void QelvoxPanelToggleHitboxButton::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    startHoverFade (1.0f);
}

void QelvoxPanelToggleHitboxButton::mouseUp (const juce::MouseEvent& e)
{
    // The light stays on while the mouse is still over the button.
    juce::TextButton::mouseUp (e);
}

void QelvoxHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool highlighted, bool down)
{
    float v = 0.0f;

    if (auto* hitbox = dynamic_cast<QelvoxPanelToggleHitboxButton*> (&button))
    {
        v = hitbox->hoverValue;

        if (v <= 0.001f)
            return;
    }
    else
    {
        if (! highlighted && ! down)
            return;

        v = 1.0f;
    }

    const auto alpha = highlightOpacity * v;
    const auto alphaByte = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : juce::roundToInt (alpha * 255.0f);

    g.setColour (highlightColour.withAlpha ((juce::uint8) alphaByte));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), cornerSize);
}

void QelvoxHitboxLNF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}
