#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The small rounded field that shows and edits the phase-alignment delay in milliseconds.
    It holds no parameter: the owner's four callables read the value, apply a new one and bracket
    every edit in a host change gesture. Vertical drag and the mouse wheel edit the value, Alt-click
    and double-click reset it to 0. The hover fade, the end of a wheel gesture and the sync with
    outside changes run in tick(). */
class MsDelayForPhaseControl : public juce::Component
{
public:
    MsDelayForPhaseControl();

    /** Closes any host gesture that is still open. */
    ~MsDelayForPhaseControl() override;

    void setCallbacks (std::function<float()> getValueFn,
                       std::function<void (float)> onValueChangeFn,
                       std::function<void()> onGestureStartFn,
                       std::function<void()> onGestureEndFn);

    void setValue (float ms);

    /** Clamps to 0..6 ms and rounds to hundredths (halves away from zero); NaN gives 0. */
    static float clampDelayMs (float ms);

    void startHoverAnimation (float target);
    void tick (juce::uint32 nowMs);

    /** Ends a drag or wheel gesture that is in progress, closing its host gesture. The owner calls
        this when it stops animating the control. */
    void endActiveGesture();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    std::function<float()> getValue;
    std::function<void (float)> onValueChange;
    std::function<void()> onGestureStart;
    std::function<void()> onGestureEnd;
    float value = 0.0f;
    bool dragging = false;
    float hoverValue = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTo = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;
    float dragStartValue = 0.0f;
    int dragStartY = 0;
    int activeDragPixels = 750;
    bool wheelGestureActive = false;
    juce::uint32 lastWheelMs = 0;
    int activeWheelPixels = 750;
    int wheelTimeoutMs = 250;
    int dragPixels = 750;
    int fineDragPixels = 6000;
    juce::uint32 lastSyncMs = 0;

private:
    void beginGesture();
    void endGesture();
    void closeWheelGesture();
    void resetToZero();

    // Whether this control opened a host gesture that it has not closed yet.
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsDelayForPhaseControl)
};
