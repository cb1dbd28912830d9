#include "kit/EphemeralOverlay.h"

namespace
{
    constexpr float invisibleAlpha = 0.001f;
}

juce::uint32 millisecondsSince (juce::uint32 startMs, juce::uint32 nowMs)
{
    const auto elapsed = nowMs - startMs;
    return elapsed >= 0x80000000u ? 0u : elapsed;
}

EphemeralOverlay::EphemeralOverlay()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setAlpha (0.0f);
}

void EphemeralOverlay::flash (int newFadeInMs, int newFadeOutMs, float newPeakAlpha, int repeatCount, juce::uint32 nowMs)
{
    mode = pulse;
    fadeInMs = juce::jmax (1, newFadeInMs);
    fadeOutMs = juce::jmax (1, newFadeOutMs);
    peakAlpha = juce::jlimit (0.0f, 1.0f, newPeakAlpha);
    repeatsLeft = juce::jmax (1, repeatCount);
    fadingOut = false;
    startMs = nowMs;
    fromAlpha = 0.0f;
    setAlpha (0.0f);
    setVisible (true);
    toFront (false);
    repaint();
}

void EphemeralOverlay::fadeInAndHold (int newFadeInMs, float newPeakAlpha, juce::uint32 nowMs)
{
    mode = fadeInHold;
    fadeInMs = newFadeInMs;
    peakAlpha = newPeakAlpha;
    fadeOutMs = 1;
    repeatsLeft = 1;
    fadingOut = false;
    startMs = nowMs;
    fromAlpha = 0.0f;
    setAlpha (0.0f);
    setVisible (true);
    repaint();
}

void EphemeralOverlay::fadeOutAndHide (int newFadeOutMs, juce::uint32 nowMs)
{
    if (! isVisible() && getAlpha() <= invisibleAlpha)
        return;

    mode = fadeOutHide;
    fadeInMs = 1;
    fadeOutMs = newFadeOutMs;
    peakAlpha = 0.0f;
    repeatsLeft = 1;
    fadingOut = true;
    startMs = nowMs;
    fromAlpha = getAlpha();
    setVisible (true);
    repaint();
}

float EphemeralOverlay::progress (juce::uint32 nowMs, int durationMs) const
{
    if (durationMs < 1)
        return 1.0f;

    return juce::jlimit (0.0f, 1.0f, static_cast<float> (millisecondsSince (startMs, nowMs)) / static_cast<float> (durationMs));
}

void EphemeralOverlay::tick (juce::uint32 nowMs)
{
    if (! isVisible() && getAlpha() <= invisibleAlpha)
        return;

    if (fadingOut)
    {
        const auto t = progress (nowMs, fadeOutMs);
        setAlpha ((1.0f - t) * fromAlpha);

        if (t >= 1.0f)
        {
            if (mode == pulse)
            {
                if (--repeatsLeft >= 1)
                {
                    fromAlpha = 0.0f;
                    fadingOut = false;
                    startMs = nowMs;
                    setAlpha (0.0f);
                }
                else
                {
                    setAlpha (0.0f);
                    setVisible (false);
                }
            }
            else if (mode == fadeOutHide)
            {
                setAlpha (0.0f);
                setVisible (false);
            }
        }
    }
    else
    {
        const auto t = progress (nowMs, fadeInMs);
        setAlpha (fromAlpha + (peakAlpha - fromAlpha) * t);

        if (t >= 1.0f)
        {
            if (mode == pulse)
            {
                fromAlpha = peakAlpha;
                fadingOut = true;
                startMs = nowMs;
            }
            else if (mode == fadeInHold)
            {
                setAlpha (peakAlpha);
            }
        }
    }

    repaint();
}

void EphemeralOverlay::paint (juce::Graphics& g)
{
    g.setColour (flashColour);
    const auto area = getLocalBounds().toFloat();

    if (cornerSize > 0.0f && (roundTopLeft || roundTopRight || roundBottomRight || roundBottomLeft))
    {
        juce::Path shape;
        shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerSize, cornerSize,
                                   roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);
        g.fillPath (shape);
    }
    else
    {
        g.fillRect (area);
    }
}
