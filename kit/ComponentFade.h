#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Fades one component in, or out through a picture of it, advanced only by `tick`, so that the
    owner's clock decides where the fade stands. Fading out hides the component at once: it takes no
    clicks while its picture fades. The component must outlive the fade. */
class ComponentFade
{
public:
    explicit ComponentFade (juce::Component& componentToFade);
    ~ComponentFade();

    /** Shows the component, and fades it in from transparent unless it is opaque. A fade-out that
        is still running is dropped, and the component it hid shows again as it was. */
    void fadeIn (int durationMs, juce::uint32 nowMs);

    /** Hides the component at once and fades a picture of it out, if it is on screen. */
    void fadeOut (int durationMs, juce::uint32 nowMs);

    /** Advances the fade to `nowMs`, a juce::Time::getMillisecondCounter() reading. */
    void tick (juce::uint32 nowMs);

    /** Jumps to the end of a running fade. */
    void finish();

    bool isFading() const noexcept { return fading; }

private:
    class Picture;

    void end();

    juce::Component& component;
    std::unique_ptr<Picture> picture;
    juce::uint32 startMs = 0;
    int durationMs = 1;
    float fromAlpha = 1.0f;
    bool fadingIn = false;
    bool fading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentFade)
};
