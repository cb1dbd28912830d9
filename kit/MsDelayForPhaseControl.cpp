#include "kit/MsDelayForPhaseControl.h"

#include "kit/Fonts.h"
#include "kit/HoverFade.h"
#include "kit/Palette.h"

#include <cmath>

namespace
{
constexpr float maxDelayMs = 6.0f;
constexpr float sameValueTolerance = 1.0e-6f;
constexpr float syncTolerance = 0.0005f;
constexpr float hoverFadeMs = 150.0f;
constexpr juce::uint32 syncIntervalMs = 33;
constexpr float cornerSize = 12.0f;
constexpr float fontHeight = 15.0f;

const auto zeroFill = Palette::charcoal;
const auto zeroHoverFill = Palette::slate;
const auto valueFill = Palette::silver;
const juce::Colour valueHoverFill { 0xffffffff };
const auto dragFill = Palette::slate;
} // namespace

MsDelayForPhaseControl::MsDelayForPhaseControl()
{
    setOpaque (false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

MsDelayForPhaseControl::~MsDelayForPhaseControl()
{
    endActiveGesture();
}

void MsDelayForPhaseControl::setCallbacks (std::function<float()> getValueFn,
                                           std::function<void (float)> onValueChangeFn,
                                           std::function<void()> onGestureStartFn,
                                           std::function<void()> onGestureEndFn)
{
    getValue = std::move (getValueFn);
    onValueChange = std::move (onValueChangeFn);
    onGestureStart = std::move (onGestureStartFn);
    onGestureEnd = std::move (onGestureEndFn);

    if (getValue)
        value = clampDelayMs (getValue());

    repaint();
}

void MsDelayForPhaseControl::setValue (float ms)
{
    const auto v = clampDelayMs (ms);

    if (std::abs (v - value) <= sameValueTolerance)
        return;

    value = v;

    if (onValueChange)
        onValueChange (v);

    repaint();
}

float MsDelayForPhaseControl::clampDelayMs (float ms)
{
    const auto clamped = juce::jlimit (0.0f, maxDelayMs, ms);
    const auto rounded = std::round (clamped * 100.0f) * 0.01f;
    return std::isfinite (rounded) ? rounded : 0.0f;
}

void MsDelayForPhaseControl::startHoverAnimation (float target)
{
    HoverFade::start (*this, target, juce::Time::getMillisecondCounter());
}

void MsDelayForPhaseControl::tick (juce::uint32 nowMs)
{
    if (hoverAnimating)
    {
        HoverFade::advance (*this, nowMs, hoverFadeMs, HoverFade::Curve::eased);
        repaint();
    }

    if (wheelGestureActive && (juce::uint32) (nowMs - lastWheelMs) > (juce::uint32) wheelTimeoutMs)
        closeWheelGesture();

    // Outside changes (automation, presets) show only while the user is not editing the value.
    if (! dragging && ! wheelGestureActive && getValue && (juce::uint32) (nowMs - lastSyncMs) >= syncIntervalMs)
    {
        lastSyncMs = nowMs;
        const auto v = clampDelayMs (getValue());

        if (std::abs (v - value) > syncTolerance)
        {
            value = v;
            repaint();
        }
    }
}

void MsDelayForPhaseControl::endActiveGesture()
{
    if (dragging)
    {
        dragging = false;
        repaint();
    }

    wheelGestureActive = false;
    endGesture();
}

void MsDelayForPhaseControl::mouseEnter (const juce::MouseEvent&)
{
    startHoverAnimation (1.0f);
}

void MsDelayForPhaseControl::mouseExit (const juce::MouseEvent&)
{
    startHoverAnimation (0.0f);
}

void MsDelayForPhaseControl::mouseDown (const juce::MouseEvent& e)
{
    // A press ends whatever was still going on, so that gestures never nest.
    endActiveGesture();

    if (getValue)
        value = clampDelayMs (getValue());

    if (e.mods.isAltDown())
    {
        if (! onValueChange)
            return;

        if (std::abs (value) > sameValueTolerance)
        {
            resetToZero();
            return;
        }

        repaint();
        return;
    }

    dragStartValue = value;
    dragStartY = e.getPosition().y;
    activeDragPixels = e.mods.isShiftDown() ? fineDragPixels : dragPixels;
    dragging = true;
    beginGesture();
    repaint();
}

void MsDelayForPhaseControl::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto dy = (float) (dragStartY - e.getPosition().y);
    setValue (clampDelayMs (dragStartValue + dy * (maxDelayMs / (float) activeDragPixels)));
}

void MsDelayForPhaseControl::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;

    if (onValueChange)
        onValueChange (clampDelayMs (value));

    endGesture();
    repaint();
}

void MsDelayForPhaseControl::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! onValueChange)
        return;

    endActiveGesture();
    resetToZero();
}

void MsDelayForPhaseControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A drag owns the open gesture, and a sideways scroll says nothing about up or down.
    if (! onValueChange || dragging || juce::exactlyEqual (wheel.deltaY, 0.0f))
        return;

    auto direction = wheel.deltaY >= 0.0f ? 1.0f : -1.0f;

    if (wheel.isReversed)
        direction = -direction;

    if (! wheelGestureActive)
    {
        wheelGestureActive = true;
        activeWheelPixels = e.mods.isShiftDown() ? fineDragPixels : dragPixels;
        beginGesture();
    }

    lastWheelMs = juce::Time::getMillisecondCounter();
    setValue (clampDelayMs (value + direction * maxDelayMs / (float) activeWheelPixels));
}

bool MsDelayForPhaseControl::hitTest (int x, int y)
{
    return x >= 0 && x < getWidth() && y >= 0 && y < getHeight();
}

void MsDelayForPhaseControl::paint (juce::Graphics& g)
{
    const auto shown = std::round (value * 100.0f) * 0.01f;
    const auto zero = std::abs (shown) <= sameValueTolerance;

    const auto base = zero ? zeroFill : valueFill;
    const auto hover = zero ? zeroHoverFill : valueHoverFill;
    const auto fill = dragging ? dragFill : base.interpolatedWith (hover, juce::jlimit (0.0f, 1.0f, hoverValue));
    const auto textColour = (dragging || zero) ? juce::Colours::white : juce::Colours::black;

    g.setColour (fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);

    loadEmbeddedTypefaces();
    g.setFont (juce::Font (montserratFont (fontHeight)));
    g.setColour (textColour);
    g.drawText (juce::String ((double) shown, 2) + "ms", getLocalBounds(), juce::Justification::centred, false);
}

void MsDelayForPhaseControl::beginGesture()
{
    gestureOpen = true;

    if (onGestureStart)
        onGestureStart();
}

void MsDelayForPhaseControl::endGesture()
{
    if (! gestureOpen)
        return;

    gestureOpen = false;

    if (onGestureEnd)
        onGestureEnd();
}

void MsDelayForPhaseControl::closeWheelGesture()
{
    wheelGestureActive = false;
    endGesture();
}

void MsDelayForPhaseControl::resetToZero()
{
    beginGesture();
    setValue (0.0f);
    endGesture();
}
