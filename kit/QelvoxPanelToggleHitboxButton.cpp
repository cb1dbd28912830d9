#include "kit/QelvoxPanelToggleHitboxButton.h"

#include "kit/HoverFade.h"
#include "kit/Palette.h"

namespace
{
constexpr float hoverFadeMs = 150.0f;
constexpr float highlightOpacity = 0.8f;
constexpr float cornerSize = 12.0f;
const auto highlightColour = Palette::ink;
} // namespace

QelvoxPanelToggleHitboxButton::~QelvoxPanelToggleHitboxButton() = default;

void QelvoxPanelToggleHitboxButton::startHoverFade (float target)
{
    HoverFade::start (*this, target, juce::Time::getMillisecondCounter());
}

void QelvoxPanelToggleHitboxButton::tick (juce::uint32 nowMs)
{
    if (! hoverAnimating)
        return;

    HoverFade::advance (*this, nowMs, hoverFadeMs, HoverFade::Curve::eased);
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
