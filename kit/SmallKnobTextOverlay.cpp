#include "kit/SmallKnobTextOverlay.h"

#include "kit/EphemeralOverlay.h"
#include "kit/Fonts.h"

namespace
{
    constexpr juce::uint32 holdMs = 1500;
    constexpr float fadeMs = 150.0f;
    constexpr float fontHeight = 16.0f;
}

SmallKnobTextOverlay::SmallKnobTextOverlay()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void SmallKnobTextOverlay::beginDisplay()
{
    displayState = showing;
    valueAlpha = 1.0f;
    valueText = makeValueText();
    repaint();
}

void SmallKnobTextOverlay::refreshText()
{
    if (displayState != showing)
        return;

    valueText = makeValueText();
    repaint();
}

void SmallKnobTextOverlay::endDisplay (juce::uint32 nowMs)
{
    if (displayState != showing)
        return;

    holdStartMs = nowMs;
    displayState = holding;
    valueText = makeValueText();
    valueAlpha = 1.0f;
    repaint();
}

void SmallKnobTextOverlay::tick (juce::uint32 nowMs)
{
    if (displayState == holding)
    {
        if (millisecondsSince (holdStartMs, nowMs) < holdMs)
            return;

        fadeFromAlpha = valueAlpha;
        displayState = fading;
        fadeStartMs = nowMs;
    }

    if (displayState != fading)
        return;

    const auto t = juce::jlimit (0.0f, 1.0f, static_cast<float> (millisecondsSince (fadeStartMs, nowMs)) / fadeMs);
    valueAlpha = fadeFromAlpha * (1.0f - t);

    if (t >= 1.0f)
    {
        displayState = idle;
        valueAlpha = 0.0f;
    }

    repaint();
}

juce::String SmallKnobTextOverlay::makeValueText() const
{
    if (attachedSlider == nullptr)
        return {};

    const auto value = juce::roundToInt (attachedSlider->getValue());
    return juce::String (value) + (unitMode == 1 ? "%" : "hz");
}

void SmallKnobTextOverlay::paint (juce::Graphics& g)
{
    loadEmbeddedTypefaces();
    g.setColour (juce::Colours::white);
    g.setFont (montserratFont (fontHeight));

    const auto labelWeight = juce::jlimit (0.0f, 1.0f, 1.0f - valueAlpha);
    const auto valueWeight = juce::jlimit (0.0f, 1.0f, valueAlpha);
    const auto area = getLocalBounds();

    if (labelWeight > 0.001f)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (labelWeight);
        g.drawText (labelText, area, juce::Justification::centred, false);
    }

    if (valueWeight > 0.001f)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (valueWeight);
        g.drawText (valueText.isNotEmpty() ? valueText : makeValueText(), area, juce::Justification::centred, false);
    }
}
