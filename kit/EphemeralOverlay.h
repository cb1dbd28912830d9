#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A translucent rounded rectangle that flashes, fades in and stays, or fades out and hides.
    It animates its own component alpha, advanced only by `tick`; it never takes the mouse. */
class EphemeralOverlay : public juce::Component
{
public:
    EphemeralOverlay();

    // Each animation starts at `nowMs`, on the clock that then drives `tick`.

    /** `repeatCount` pulses, each rising to `peakAlpha` over `fadeInMs` and falling back over `fadeOutMs`. */
    void flash (int fadeInMs, int fadeOutMs, float peakAlpha, int repeatCount,
                juce::uint32 nowMs = juce::Time::getMillisecondCounter());

    /** Fades in to `peakAlpha` and stays there. */
    void fadeInAndHold (int fadeInMs, float peakAlpha, juce::uint32 nowMs = juce::Time::getMillisecondCounter());

    /** Fades out from the current alpha and hides; does nothing when already hidden and transparent. */
    void fadeOutAndHide (int fadeOutMs, juce::uint32 nowMs = juce::Time::getMillisecondCounter());

    /** Advances the animation to `nowMs`, a juce::Time::getMillisecondCounter() reading. */
    void tick (juce::uint32 nowMs);

    void paint (juce::Graphics& g) override;

    enum Mode { pulse = 0, fadeInHold = 1, fadeOutHide = 2 };

    int mode = pulse;
    int fadeInMs = 50;
    int fadeOutMs = 300;
    float peakAlpha = 0.2f;
    float fromAlpha = 0.0f;
    bool fadingOut = false;
    int repeatsLeft = 0;
    juce::uint32 startMs = 0;
    bool roundTopLeft = true, roundTopRight = true, roundBottomRight = true, roundBottomLeft = true;
    float cornerSize = 12.0f;
    juce::Colour flashColour { 0x33ffffff };

private:
    float progress (juce::uint32 nowMs, int durationMs) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};

/** Milliseconds from `startMs` to `nowMs` on the wrapping 32-bit millisecond counter; a stamp that
    comes before the start counts as no time at all rather than as a full wrap of the counter. */
juce::uint32 millisecondsSince (juce::uint32 startMs, juce::uint32 nowMs);
