#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The narrow vertical level bar behind a gain fader. The owner supplies the level and activity
    sources and calls tick() regularly; the meter smooths, slew-limits and gates the level itself and
    repaints only when the bar visibly moves. It takes no mouse input. */
class SimpleVUMeter : public juce::Component
{
public:
    SimpleVUMeter();
    ~SimpleVUMeter() override;

    void setSources (std::function<float()> level, std::function<bool()> active);

    /** Drops both sources and returns the bar to zero, so that nothing calls into a gone owner. */
    void clearSources();

    /** One update from the sources, stamped with the current millisecond counter. */
    void tick();

    /** One update stamped with the given millisecond-counter reading. */
    void tick (juce::uint32 nowMs);

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    std::function<float()> levelSource;
    std::function<bool()> activeSource;
    juce::uint32 lastTickMs = 0;
    int quietTicks = 3;
    float targetLevel = 0.0f;
    float displayLevel = 0.0f;
    float lastPaintedLevel = -1.0f;

private:
    void repaintIfOnMessageThread();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleVUMeter)
};
