#include "kit/IOVerticalSlider.h"
#include "kit/KitTestSupport.h"

#include <gtest/gtest.h>

using namespace kittest;

namespace
{
// The editor's fader: 60 x 266, thumb size 16, over a 0..1 range so proportions read directly.
struct FaderFixture : ::testing::Test
{
    IOVerticalSlider fader { "IN" };

    void SetUp() override
    {
        fader.setThumbSize (16);
        fader.setBounds (0, 0, 60, 266);
        fader.setVisible (true);
        fader.setRange (0.0, 1.0, 0.0);
        fader.setValue (0.5, juce::dontSendNotification);
    }

    // Proportion of the track for a y inside it: top 14, height 176.
    static double proportionAt (float y) { return 1.0 - (y - 14.0) / 176.0; }

    void press (float y, int mods = leftButton)   { fader.mouseDown (mouseEvent (fader, 30.0f, y, mods)); }
    void drag (float y, int mods = leftButton)    { fader.mouseDrag (mouseEvent (fader, 30.0f, y, mods)); }
    void release (float y)                        { fader.mouseUp (mouseEvent (fader, 30.0f, y, 0)); }
};
} // namespace

TEST_F (FaderFixture, TrackGeometryAndHitArea)
{
    const auto layout = fader.interactionLnf.getSliderLayout (fader);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 14, 60, 176));
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());
    EXPECT_EQ (fader.interactionLnf.getSliderThumbRadius (fader), 14);

    // The track grown by one thumb radius: rows 0..203 answer, the read-out below does not.
    struct Case { int x, y; bool hit; };
    const Case cases[] = {
        { 30, 0, true }, { 30, 200, true }, { 30, 203, true }, { 30, 204, false }, { 30, 210, false },
        { 30, -1, false }, { 0, 100, true }, { 59, 100, true }, { 60, 100, false }, { -1, 100, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fader.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;

    // Other sliders keep LookAndFeel_V4's geometry.
    juce::Slider other (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    other.setBounds (0, 0, 40, 100);
    EXPECT_EQ (fader.interactionLnf.getSliderLayout (other).sliderBounds, juce::Rectangle<int> (0, 0, 40, 100));
    EXPECT_EQ (fader.interactionLnf.getSliderThumbRadius (other), 12);

    // A new thumb size moves the track ends for the mouse too.
    fader.setThumbSize (8);
    EXPECT_EQ (fader.interactionLnf.getSliderLayout (fader).sliderBounds, juce::Rectangle<int> (0, 8, 60, 190));
    press (8.0f);
    EXPECT_DOUBLE_EQ (fader.getValue(), 1.0);
}

TEST_F (FaderFixture, ClicksJumpToTheTrackEndsUnlessShiftIsHeld)
{
    press (14.0f);
    EXPECT_DOUBLE_EQ (fader.getValue(), 1.0);
    release (14.0f);

    press (190.0f);
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.0);
    release (190.0f);

    press (200.0f); // below the track end: clamped
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.0);
    release (200.0f);

    fader.setValue (0.5, juce::dontSendNotification);
    press (14.0f, leftButton | shiftKey);
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.5);
    release (14.0f);
    EXPECT_TRUE (fader.getSliderSnapsToMousePosition());
}

TEST_F (FaderFixture, FullDragFollowsTheMouseAndFineDragNeeds4000Pixels)
{
    press (102.0f);
    EXPECT_NEAR (fader.getValue(), 0.5, 1.0e-9);
    drag (58.0f);
    EXPECT_NEAR (fader.getValue(), proportionAt (58.0f), 1.0e-9);
    release (58.0f);

    fader.setValue (0.5, juce::dontSendNotification);
    press (102.0f, leftButton | shiftKey);
    drag (-148.0f, leftButton | shiftKey); // 250 px up
    EXPECT_NEAR (fader.getValue(), 0.5 + 1.0 / 16.0, 1.0e-9);
    release (-148.0f);
}

TEST_F (FaderFixture, ChangingShiftMidDragContinuesFromTheCurrentValue)
{
    press (102.0f, leftButton | shiftKey);
    drag (-148.0f, leftButton | shiftKey);
    const auto fine = fader.getValue();
    EXPECT_NEAR (fine, 0.5625, 1.0e-9);

    // Releasing Shift without moving changes nothing; the rest of the drag runs at 500 px.
    drag (-148.0f);
    EXPECT_NEAR (fader.getValue(), fine, 1.0e-9);
    drag (-198.0f);
    EXPECT_NEAR (fader.getValue(), fine + 0.1, 1.0e-9);

    // Pressing it again switches back to 4000 px, again without a jump.
    drag (-198.0f, leftButton | shiftKey);
    EXPECT_NEAR (fader.getValue(), fine + 0.1, 1.0e-9);
    drag (-598.0f, leftButton | shiftKey);
    EXPECT_NEAR (fader.getValue(), fine + 0.2, 1.0e-9);

    // Downward past the end clamps, and the way back starts from the end.
    drag (1000.0f);
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.0);
    release (1000.0f);

    // A drag pressed without Shift stays absolute whatever Shift does.
    press (102.0f);
    drag (58.0f, leftButton | shiftKey);
    EXPECT_NEAR (fader.getValue(), proportionAt (58.0f), 1.0e-9);
    drag (58.0f);
    EXPECT_NEAR (fader.getValue(), proportionAt (58.0f), 1.0e-9);
    release (58.0f);
}

TEST_F (FaderFixture, ReadoutShowsTheValueThenFadesBackToTheName)
{
    EXPECT_EQ (fader.readoutState, 0);
    EXPECT_FALSE (fader.showValue);

    press (102.0f);
    EXPECT_EQ (fader.readoutState, 1);
    EXPECT_TRUE (fader.showValue);
    release (102.0f);
    EXPECT_EQ (fader.readoutState, 2);

    fader.readoutStampMs = 10000;

    struct Step { juce::uint32 at; int state; bool showValue; float alpha; };
    const Step steps[] = {
        { 11499, 2, true, 1.0f },
        { 11500, 3, true, 1.0f },  // the hold ends; the fade starts on the next tick
        { 11625, 3, true, 0.5f },
        { 11750, 4, false, 0.0f }, // the value is gone; the name fades in
        { 11875, 4, false, 0.5f },
        { 12000, 0, false, 1.0f },
        { 13000, 0, false, 1.0f },
    };

    for (const auto& s : steps)
    {
        fader.tick (s.at);
        EXPECT_EQ (fader.readoutState, s.state) << s.at;
        EXPECT_EQ (fader.showValue, s.showValue) << s.at;
        EXPECT_FLOAT_EQ (fader.readoutAlpha, s.alpha) << s.at;
    }

    // A touch during the fade shows the value at full opacity at once.
    fader.readoutState = 3;
    fader.readoutAlpha = 0.3f;
    drag (100.0f);
    EXPECT_EQ (fader.readoutState, 1);
    EXPECT_FLOAT_EQ (fader.readoutAlpha, 1.0f);
    EXPECT_TRUE (fader.showValue);
}

TEST_F (FaderFixture, ThumbIsDrawnAtTheValueAndAtTheBottomForAnEmptyRange)
{
    const auto thumbCentreIsWhite = [this] (int y)
    {
        auto image = paintToImage (fader);
        return near (image.getPixelAt (30, y), juce::Colours::white, 2);
    };

    fader.setValue (1.0, juce::dontSendNotification);
    EXPECT_TRUE (thumbCentreIsWhite (14));
    EXPECT_FALSE (thumbCentreIsWhite (102));

    fader.setValue (0.5, juce::dontSendNotification);
    EXPECT_TRUE (thumbCentreIsWhite (102));

    fader.setValue (0.0, juce::dontSendNotification);
    EXPECT_TRUE (thumbCentreIsWhite (190));

    // Below the thumb the contact shadow darkens; above it the track stays clear.
    auto image = paintToImage (fader);
    EXPECT_GT (image.getPixelAt (30, 200).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (30, 150).getAlpha(), 0);

#if ! JUCE_DEBUG // JUCE asserts on an empty range in debug builds
    fader.setRange (5.0, 5.0, 0.0);
    fader.setValue (5.0, juce::dontSendNotification);
    EXPECT_TRUE (thumbCentreIsWhite (190));
#endif
}

TEST_F (FaderFixture, ReadoutTextSitsBelowTheTrack)
{
    // The read-out box is (0, 190, 60, 60); its text shows in white, the track area above does not.
    fader.readoutAlpha = 1.0f;
    fader.setValue (1.0, juce::dontSendNotification);
    auto image = paintToImage (fader);

    int inkRows = 0;

    for (int y = 206; y < 266; ++y)
        for (int x = 0; x < 60; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 200)
            {
                ++inkRows;
                break;
            }

    EXPECT_GT (inkRows, 5);

    fader.readoutAlpha = 0.0f;
    image = paintToImage (fader);

    for (int y = 206; y < 266; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}
