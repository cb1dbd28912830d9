#include "kit/SimpleVUMeter.h"

#include "kit/Palette.h"

#include <cmath>

namespace
{
constexpr float visibleThreshold = 0.0005f;
constexpr float repaintStep = 0.002f;
constexpr int quietTicksForSilence = 3;
constexpr double maxTickSeconds = 0.25;
constexpr double defaultTickSeconds = 1.0 / 30.0;
constexpr double riseSeconds = 0.05;
constexpr double fallSeconds = 0.2;
constexpr double maxRisePerSecond = 20.0;
constexpr double maxFallPerSecond = 10.0;
constexpr float cornerSize = 3.0f;
constexpr float redZoneHeight = 16.0f;
const auto topZoneColour = Palette::red;
const auto background = Palette::charcoal;

float sanitiseLevel (float level)
{
    if (! std::isfinite (level) || level < 0.0f)
        return 0.0f;

    return juce::jmin (level, 1.0f);
}
} // namespace

SimpleVUMeter::SimpleVUMeter()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    lastTickMs = juce::Time::getMillisecondCounter();
}

SimpleVUMeter::~SimpleVUMeter() = default;

void SimpleVUMeter::setSources (std::function<float()> level, std::function<bool()> active)
{
    levelSource = std::move (level);
    activeSource = std::move (active);
    lastTickMs = juce::Time::getMillisecondCounter();
    quietTicks = quietTicksForSilence;
    targetLevel = 0.0f;
    displayLevel = 0.0f;
    lastPaintedLevel = -1.0f;
    repaintIfOnMessageThread();
}

void SimpleVUMeter::clearSources()
{
    levelSource = nullptr;
    activeSource = nullptr;
    targetLevel = 0.0f;
    displayLevel = 0.0f;
    lastPaintedLevel = -1.0f;
    lastTickMs = 0;
    quietTicks = quietTicksForSilence;
    repaintIfOnMessageThread();
}

void SimpleVUMeter::tick()
{
    tick (juce::Time::getMillisecondCounter());
}

void SimpleVUMeter::tick (juce::uint32 nowMs)
{
    if (! levelSource)
        return;

    // A hidden meter only keeps its stamp current, so that showing it again gives no large step.
    if (! isVisible())
    {
        lastTickMs = nowMs;
        return;
    }

    double dt = lastTickMs == 0 ? defaultTickSeconds : (double) (juce::uint32) (nowMs - lastTickMs) * 0.001;
    lastTickMs = nowMs;
    dt = juce::jlimit (0.0, maxTickSeconds, dt);

    auto level = sanitiseLevel (levelSource());

    if (activeSource)
    {
        if (activeSource() || level > visibleThreshold)
        {
            quietTicks = 0;
        }
        else
        {
            const auto n = quietTicks + 1;
            quietTicks = juce::jmin (n, quietTicksForSilence);

            if (n > 2)
                level = 0.0f;
        }
    }
    else
    {
        quietTicks = 0;
    }

    targetLevel = level;

    if (! std::isfinite (dt))
        dt = defaultTickSeconds;

    const auto tau = targetLevel > displayLevel ? riseSeconds : fallSeconds;
    auto k = 1.0 - std::exp (-dt / tau);
    k = std::isfinite (k) ? juce::jlimit (0.0, 1.0, k) : 1.0;

    auto candidate = (double) displayLevel + ((double) targetLevel - (double) displayLevel) * k;
    const auto step = candidate - (double) displayLevel;

    if (step < -maxFallPerSecond * dt)
        candidate = (double) displayLevel - maxFallPerSecond * dt;
    else if (step > maxRisePerSecond * dt)
        candidate = (double) displayLevel + maxRisePerSecond * dt;

    displayLevel = std::isfinite (candidate) ? juce::jlimit (0.0f, 1.0f, (float) candidate) : 0.0f;

    const auto visibleNow = displayLevel <= visibleThreshold;
    const auto visibleBefore = lastPaintedLevel <= visibleThreshold;

    if (visibleNow != visibleBefore || std::abs (displayLevel - lastPaintedLevel) >= repaintStep)
    {
        lastPaintedLevel = displayLevel;
        repaint();
    }
}

bool SimpleVUMeter::hitTest (int, int)
{
    return false;
}

void SimpleVUMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);

    if (displayLevel < 0.0f)
        return;

    const auto level = juce::jmin (displayLevel, 1.0f);

    if (level <= visibleThreshold)
        return;

    const auto barHeight = h * level;

    if (barHeight <= 0.5f)
        return;

    const auto barTop = h - barHeight;
    juce::Path bar;
    bar.addRoundedRectangle (0.0f, barTop, w, barHeight, cornerSize);

    if (barTop >= redZoneHeight)
    {
        g.setColour (juce::Colours::white);
        g.fillPath (bar);
        return;
    }

    // The top of the meter is a red zone that lights only when the bar reaches into it.
    juce::Graphics::ScopedSaveState outer (g);
    g.reduceClipRegion (juce::Rectangle<float> (0.0f, barTop, w, barHeight).getSmallestIntegerContainer());

    {
        juce::Graphics::ScopedSaveState zone (g);
        g.reduceClipRegion (0, 0, getWidth(), (int) redZoneHeight);
        g.setColour (topZoneColour);
        g.fillPath (bar);
    }

    {
        juce::Graphics::ScopedSaveState rest (g);
        g.reduceClipRegion (0, (int) redZoneHeight, getWidth(), juce::jmax (getHeight() - (int) redZoneHeight, 0));
        g.setColour (juce::Colours::white);
        g.fillPath (bar);
    }
}

void SimpleVUMeter::repaintIfOnMessageThread()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
}
