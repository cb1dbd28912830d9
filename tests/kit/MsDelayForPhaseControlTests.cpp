#include "kit/MsDelayForPhaseControl.h"
#include "kit/KitTestSupport.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

using namespace kittest;

namespace
{
// A control bound to a plain "parameter" that records every callback as text.
struct DelayFixture : ::testing::Test
{
    float parameter = 0.0f;
    std::vector<juce::String> calls;

    // Declared last so that it goes first: its destructor may still close a gesture into `calls`.
    std::unique_ptr<MsDelayForPhaseControl> control = std::make_unique<MsDelayForPhaseControl>();

    void SetUp() override
    {
        control->setBounds (0, 0, 80, 24);
        bind (0.0f);
    }

    void bind (float initial)
    {
        parameter = initial;
        control->setCallbacks ([this] { return parameter; },
                               [this] (float v) { parameter = v; calls.push_back ("value " + juce::String (v, 2)); },
                               [this] { calls.push_back ("begin"); },
                               [this] { calls.push_back ("end"); });
        calls.clear();
    }

    void press (float y, int mods = leftButton)   { control->mouseDown (mouseEvent (*control, 40.0f, y, mods)); }
    void drag (float y, int mods = leftButton)    { control->mouseDrag (mouseEvent (*control, 40.0f, y, mods)); }
    void release (float y, int mods = 0)          { control->mouseUp (mouseEvent (*control, 40.0f, y, mods)); }
    void doubleClick()                            { control->mouseDoubleClick (mouseEvent (*control, { 40.0f, 12.0f }, leftButton, { 40.0f, 12.0f }, 2)); }

    void wheel (float deltaY, int mods = 0, float deltaX = 0.0f)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        control->mouseWheelMove (mouseEvent (*control, 40.0f, 12.0f, mods), details);
    }

    using Calls = std::vector<juce::String>;
};
} // namespace

TEST (MsDelayForPhaseControl, ClampDelayMsTable)
{
    struct Case { float in; float out; };
    const Case cases[] = {
        { -1.0f, 0.0f },
        { 7.0f, 6.0f },
        { 1.234f, 1.23f },
        { 0.125f, 0.13f }, // an exact half rounds away from zero
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 6.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (MsDelayForPhaseControl::clampDelayMs (c.in), c.out) << "input " << c.in;
}

TEST_F (DelayFixture, DragSendsBeginValuesFinalValueAndEnd)
{
    bind (1.0f);
    press (50.0f);
    drag (40.0f);  // 10 px up: +0.08
    drag (-25.0f); // 75 px up from the press: +0.60
    release (-25.0f);

    EXPECT_EQ (calls, (Calls { "begin", "value 1.08", "value 1.60", "value 1.60", "end" }));
    EXPECT_FLOAT_EQ (control->value, 1.6f);
    EXPECT_FALSE (control->dragging);
}

TEST_F (DelayFixture, ShiftAtThePressGivesTheFineDragForTheWholeDrag)
{
    bind (1.0f);
    press (50.0f, leftButton | shiftKey);
    drag (-25.0f); // releasing Shift does not change the speed chosen at the press
    release (-25.0f);

    EXPECT_EQ (calls, (Calls { "begin", "value 1.08", "value 1.08", "end" }));
}

TEST_F (DelayFixture, AltClickResetsAwayFromZeroAndDoesNothingAtZero)
{
    press (12.0f, leftButton | altKey);
    release (12.0f);
    EXPECT_TRUE (calls.empty());

    bind (2.0f);
    press (12.0f, leftButton | altKey);
    release (12.0f);
    EXPECT_EQ (calls, (Calls { "begin", "value 0.00", "end" }));
    EXPECT_FLOAT_EQ (control->value, 0.0f);
}

TEST_F (DelayFixture, DoubleClickBracketsItsResetAfterTheTwoClicks)
{
    // JUCE delivers down, up, down, up, then the double-click.
    bind (2.0f);
    press (12.0f);
    release (12.0f);
    press (12.0f);
    release (12.0f);
    doubleClick();

    EXPECT_EQ (calls, (Calls { "begin", "value 2.00", "end",
                               "begin", "value 2.00", "end",
                               "begin", "value 0.00", "end" }));

    // At zero the reset still brackets itself but sends no value.
    calls.clear();
    doubleClick();
    EXPECT_EQ (calls, (Calls { "begin", "end" }));
}

TEST_F (DelayFixture, FiveWheelNotchesFormOneGestureThatEndsAfter250QuietMilliseconds)
{
    for (int i = 0; i < 5; ++i)
        wheel (0.1f);

    EXPECT_EQ (calls, (Calls { "begin", "value 0.01", "value 0.02", "value 0.03", "value 0.04", "value 0.05" }));
    EXPECT_TRUE (control->wheelGestureActive);

    const auto last = control->lastWheelMs;
    control->tick (last + 250);
    EXPECT_TRUE (control->wheelGestureActive);

    control->tick (last + 251);
    EXPECT_FALSE (control->wheelGestureActive);
    EXPECT_EQ (calls.back(), "end");
    EXPECT_EQ (calls.size(), 7u);

    control->tick (last + 600);
    EXPECT_EQ (calls.size(), 7u);
}

TEST_F (DelayFixture, WheelDirectionFollowsTheSignAndTheReversedFlag)
{
    bind (1.0f);
    wheel (-3.0f);
    EXPECT_FLOAT_EQ (control->value, 0.99f);

    juce::MouseWheelDetails reversed {};
    reversed.deltaY = -0.1f;
    reversed.isReversed = true;
    control->mouseWheelMove (mouseEvent (*control, 40.0f, 12.0f, 0), reversed);
    EXPECT_FLOAT_EQ (control->value, 1.0f);
    EXPECT_EQ (calls, (Calls { "begin", "value 0.99", "value 1.00" }));
}

TEST_F (DelayFixture, WheelWithoutVerticalMovementChangesNothingAndOpensNoGesture)
{
    bind (1.0f);
    wheel (0.0f, 0, 0.5f);
    EXPECT_TRUE (calls.empty());
    EXPECT_FALSE (control->wheelGestureActive);
    EXPECT_FLOAT_EQ (control->value, 1.0f);
}

TEST_F (DelayFixture, WheelDuringADragIsIgnored)
{
    bind (1.0f);
    press (50.0f);
    wheel (0.1f, leftButton);
    drag (40.0f);
    release (40.0f);

    EXPECT_EQ (calls, (Calls { "begin", "value 1.08", "value 1.08", "end" }));
    EXPECT_FALSE (control->wheelGestureActive);
}

TEST_F (DelayFixture, APressClosesAnOpenWheelGestureBeforeItsOwn)
{
    wheel (0.1f);
    press (12.0f);
    release (12.0f);

    EXPECT_EQ (calls, (Calls { "begin", "value 0.01", "end", "begin", "value 0.01", "end" }));
}

TEST_F (DelayFixture, OpenGesturesCloseExactlyOnceOnDestructionAndOnEndActiveGesture)
{
    wheel (0.1f);
    control->endActiveGesture();
    control->endActiveGesture();
    EXPECT_EQ (calls, (Calls { "begin", "value 0.01", "end" }));

    calls.clear();
    press (12.0f);
    control->endActiveGesture();
    EXPECT_FALSE (control->dragging);
    release (12.0f); // the drag is over: its release sends nothing more
    EXPECT_EQ (calls, (Calls { "begin", "end" }));

    calls.clear();
    press (12.0f);
    control.reset();
    EXPECT_EQ (calls, (Calls { "begin", "end" }));
}

TEST_F (DelayFixture, OutsideChangesShowOnlyWhileNotEditingAndAtMostEvery33Milliseconds)
{
    press (50.0f);
    parameter = 3.0f;
    control->tick (1000);
    EXPECT_FLOAT_EQ (control->value, 0.0f);
    release (50.0f);

    parameter = 3.0f;
    control->tick (1033);
    EXPECT_FLOAT_EQ (control->value, 3.0f);

    parameter = 4.0f;
    control->tick (1050);
    EXPECT_FLOAT_EQ (control->value, 3.0f);
    control->tick (1066);
    EXPECT_FLOAT_EQ (control->value, 4.0f);

    // Syncing never writes back to the parameter.
    EXPECT_EQ (std::count (calls.begin(), calls.end(), juce::String ("value 4.00")), 0);
}

TEST_F (DelayFixture, SetValueIgnoresValuesThatRoundToTheCurrentOne)
{
    bind (1.0f);
    control->setValue (1.004f);
    EXPECT_TRUE (calls.empty());
    control->setValue (1.006f);
    EXPECT_EQ (calls, (Calls { "value 1.01" }));
}

TEST (MsDelayForPhaseControl, WithoutCallablesOnlyADragChangesTheShownValue)
{
    MsDelayForPhaseControl control;
    control.setBounds (0, 0, 80, 24);

    control.mouseDown (mouseEvent (control, 40.0f, 12.0f, leftButton | altKey));
    control.mouseDoubleClick (mouseEvent (control, { 40.0f, 12.0f }, leftButton, { 40.0f, 12.0f }, 2));
    juce::MouseWheelDetails up {};
    up.deltaY = 1.0f;
    control.mouseWheelMove (mouseEvent (control, 40.0f, 12.0f, 0), up);
    EXPECT_FLOAT_EQ (control.value, 0.0f);
    EXPECT_FALSE (control.wheelGestureActive);

    control.mouseDown (mouseEvent (control, 40.0f, 100.0f));
    control.mouseDrag (mouseEvent (control, 40.0f, 0.0f));
    control.mouseUp (mouseEvent (control, 40.0f, 0.0f, 0));
    EXPECT_FLOAT_EQ (control.value, 0.8f);
}

TEST (MsDelayForPhaseControl, HoverFadeIsEasedOver150Milliseconds)
{
    MsDelayForPhaseControl control;
    control.startHoverAnimation (1.0f);
    control.hoverStartMs = 5000;

    control.tick (5075);
    EXPECT_FLOAT_EQ (control.hoverValue, 0.5f); // smoothstep(0.5)
    control.tick (5030);
    EXPECT_NEAR (control.hoverValue, 0.104f, 1.0e-4f); // smoothstep(0.2)
    control.tick (5150);
    EXPECT_FLOAT_EQ (control.hoverValue, 1.0f);
    EXPECT_FALSE (control.hoverAnimating);
}

TEST (MsDelayForPhaseControl, PaintsDarkAtZeroLightWithAValueAndGreyWhileDragging)
{
    MsDelayForPhaseControl control;
    control.setBounds (0, 0, 80, 24);

    struct Case { float value; float hover; bool dragging; juce::Colour fill; };
    const Case cases[] = {
        { 0.0f, 0.0f, false, Palette::charcoal },
        { 0.0f, 1.0f, false, Palette::slate },
        { 1.25f, 0.0f, false, Palette::silver },
        { 1.25f, 1.0f, false, juce::Colour (0xffffffff) },
        { 1.25f, 0.0f, true, Palette::slate },
    };

    for (const auto& c : cases)
    {
        control.value = c.value;
        control.hoverValue = c.hover;
        control.dragging = c.dragging;
        const auto image = paintToImage (control);
        EXPECT_TRUE (near (image.getPixelAt (6, 12), c.fill)) << "value " << c.value << " hover " << c.hover;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
    }
}
