#pragma once

#include <juce_core/juce_core.h>

/** The hover-light fade of the kit's widgets, run over a widget's own public hover members:
    hoverValue, hoverFrom, hoverTo, hoverStartMs and hoverAnimating. Each widget decides when to
    start a fade and what drives it (its own timer or its owner's tick). */
namespace HoverFade
{
    enum class Curve { linear, eased };

    /** Starts a fade from the current value, so a reversal halfway through takes the whole time again. */
    template <typename Widget>
    void start (Widget& widget, float target, juce::uint32 nowMs) noexcept
    {
        widget.hoverFrom = widget.hoverValue;
        widget.hoverTo = juce::jlimit (0.0f, 1.0f, target);
        widget.hoverStartMs = nowMs;
        widget.hoverAnimating = true;
    }

    /** Moves the fade to nowMs, the elapsed time taken as an unsigned 32-bit difference; at the end
        the value lands exactly on the target and the fade stops. */
    template <typename Widget>
    void advance (Widget& widget, juce::uint32 nowMs, float durationMs, Curve curve) noexcept
    {
        const auto t = juce::jlimit (0.0f, 1.0f, (float) (juce::uint32) (nowMs - widget.hoverStartMs) / durationMs);
        const auto shaped = curve == Curve::eased ? t * t * (3.0f - 2.0f * t) : t;
        widget.hoverValue = widget.hoverFrom + (widget.hoverTo - widget.hoverFrom) * shaped;

        if (t >= 1.0f)
        {
            widget.hoverValue = widget.hoverTo;
            widget.hoverAnimating = false;
        }
    }
}
