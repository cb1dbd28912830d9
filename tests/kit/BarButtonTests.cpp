#include "kit/BarButton.h"
#include "kit/Fonts.h"
#include "kit/KitTestSupport.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

using namespace kittest;

namespace
{
const auto accent = Palette::accent;

struct BarFixture : ::testing::Test
{
    BarButton button { "PRESET", juce::Font (montserratFont (14.0f)) };

    void SetUp() override
    {
        button.setBounds (0, 0, 120, 30);
        button.setVisible (true);
    }

    // Starts a fade to `target` and pins its start to `startMs`.
    void fadeTo (float target, juce::uint32 startMs)
    {
        button.animateHover (target);
        button.hoverStartMs = startMs;
    }

    juce::Colour fillAt (juce::Image& image) { return image.getPixelAt (4, 15); }
};

// Whether any pixel of the columns x0..x1 (inclusive), in the rows of the text, differs clearly
// from `background`.
bool hasInk (const juce::Image& image, int x0, int x1, juce::Colour background)
{
    for (int x = x0; x <= x1; ++x)
        for (int y = 11; y <= 19; ++y)
            if (! near (image.getPixelAt (x, y), background, 30))
                return true;

    return false;
}

// Whether some pixel of the image has exactly (within 2) the colour `c`.
bool containsColour (const juce::Image& image, juce::Colour c)
{
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (near (image.getPixelAt (x, y), c, 2))
                return true;

    return false;
}
} // namespace

TEST_F (BarFixture, StyleColoursTable)
{
    // One row per style, enabled state, toggle state and hover: the fill at the left edge and
    // whether the text is dark (ink) or light (cream or white).
    struct Case
    {
        const char* style;
        bool enabled, toggled;
        float hover;
        juce::Colour fill;
    };

    const Case cases[] = {
        { "default",    true,  false, 0.0f, Palette::slate },
        { "default",    true,  false, 1.0f, Palette::slate },
        { "default",    true,  true,  0.0f, Palette::slate },
        { "default",    false, false, 1.0f, Palette::slate },
        { "hoverFill",  true,  false, 0.0f, Palette::graphite },
        { "hoverFill",  true,  false, 1.0f, Palette::slate },
        { "hoverFill",  true,  true,  0.5f, juce::Colour (0xff424242) },
        { "hoverFill",  false, false, 1.0f, Palette::graphite },
        { "hoverFill",  false, true,  1.0f, Palette::graphite },
        { "filled",     true,  false, 0.0f, Palette::charcoal },
        { "filled",     true,  false, 1.0f, Palette::slate },
        { "filled",     false, true,  1.0f, Palette::slate }, // disabled and toggled paint like enabled
        { "accent",     true,  false, 1.0f, accent },
        { "custom",     true,  false, 0.0f, Palette::silver },
        { "custom",     true,  false, 1.0f, juce::Colour (0xffffffff) }, // a light base hovers toward white
    };

    for (const auto& c : cases)
    {
        BarButton b ("A", juce::Font (montserratFont (14.0f)));
        b.setBounds (0, 0, 120, 30);
        b.setVisible (true);
        const juce::String style (c.style);

        if (style == "hoverFill")   b.setHoverFill (true);
        if (style != "default" && style != "hoverFill") b.useFilledStyle();
        if (style == "accent")      b.useAccentHover();
        if (style == "custom")      b.setCustomColours (Palette::silver, juce::Colours::black);

        b.setEnabled (c.enabled);
        b.setToggleState (c.toggled, juce::dontSendNotification);
        b.hoverValue = c.hover;

        auto image = paintToImage (b);
        EXPECT_TRUE (near (image.getPixelAt (4, 15), c.fill, 2))
            << c.style << " enabled " << c.enabled << " toggled " << c.toggled << " hover " << c.hover
            << " got " << image.getPixelAt (4, 15).toDisplayString (true);
    }
}

TEST_F (BarFixture, TextColourFollowsToggleSelectionEnablementAndContrast)
{
    // Heavy glyphs have pixels fully covered by the text colour.
    button.setButtonText ("MMM");
    button.font = juce::Font (montserratFont (24.0f));

    struct Case { bool filled, enabled, toggled, selected, autoContrast; juce::Colour fill; juce::Colour text; };
    const Case cases[] = {
        { false, true,  false, false, false, Palette::slate, Palette::ink },
        { false, true,  true,  false, false, Palette::slate, Palette::cream },
        { false, true,  false, true,  false, Palette::slate, Palette::cream },
        { false, false, true,  true,  false, Palette::slate, Palette::ink },
        { true,  true,  false, false, false, Palette::charcoal, juce::Colour (0xffffffff) },
        { true,  true,  false, false, true,  Palette::silver, juce::Colour (0xff000000) },
        { true,  true,  false, false, true,  Palette::charcoal, juce::Colour (0xffffffff) },
    };

    for (const auto& c : cases)
    {
        button.filled = c.filled;
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.selected = c.selected;
        button.autoContrast = c.autoContrast;
        button.useCustomColours = c.filled;
        button.customFill = c.fill;
        button.customText = juce::Colour (0xff123456);

        if (c.filled && ! c.autoContrast)
            button.customText = c.text;

        const auto image = paintToImage (button);
        EXPECT_TRUE (containsColour (image, c.text))
            << "filled " << c.filled << " enabled " << c.enabled << " toggled " << c.toggled << " selected " << c.selected;
    }
}

TEST_F (BarFixture, ShortcutRoleSelectsTheLightAccentOnlyWithAccentHoverOnTheAccentFill)
{
    button.useFilledStyle();
    button.setCustomColours (accent, juce::Colours::white);
    button.getProperties().set ("role", "SHORTCUT");
    button.hoverValue = 1.0f;

    auto image = paintToImage (button);

    // Without accent hover the fill hovers by its brightness; the accent's brightness is below 0.65, so without accent hover it goes toward grey.
    EXPECT_TRUE (near (fillAt (image), Palette::slate, 2)) << fillAt (image).toDisplayString (true);

    button.useAccentHover();
    image = paintToImage (button);
    EXPECT_TRUE (near (fillAt (image), Palette::lightAccent, 2));

    button.getProperties().set ("role", "other");
    image = paintToImage (button);
    EXPECT_TRUE (near (fillAt (image), accent, 2));
}

TEST_F (BarFixture, HoverFadeRunsOnItsTimerAndRestartsFromThePartialValue)
{
    fadeTo (1.0f, 1000);
    EXPECT_TRUE (button.isTimerRunning());

    button.advanceHover (1050); // enter, then leave after 50 ms
    EXPECT_NEAR (button.hoverValue, 1.0f / 3.0f, 1.0e-6f);

    fadeTo (0.0f, 1050);
    EXPECT_NEAR (button.hoverFrom, 1.0f / 3.0f, 1.0e-6f);
    button.advanceHover (1125);
    EXPECT_NEAR (button.hoverValue, 1.0f / 6.0f, 1.0e-6f);
    button.advanceHover (1199);
    EXPECT_GT (button.hoverValue, 0.0f);
    EXPECT_TRUE (button.hoverAnimating);

    button.advanceHover (1200);
    EXPECT_FLOAT_EQ (button.hoverValue, 0.0f);
    EXPECT_FALSE (button.hoverAnimating);
    EXPECT_FALSE (button.isTimerRunning());

    // The timer finds the button not showing (it has no window here): it stops and keeps the value.
    fadeTo (1.0f, 2000);
    button.hoverValue = 0.4f;
    button.timerCallback();
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_FALSE (button.hoverAnimating);
    EXPECT_FLOAT_EQ (button.hoverValue, 0.4f);

    button.resetHover();
    EXPECT_FLOAT_EQ (button.hoverValue, 0.0f);
    EXPECT_FLOAT_EQ (button.hoverTo, 0.0f);
}

TEST_F (BarFixture, MenuHoverLockKeepsTheLightOn)
{
    button.getProperties().set ("menuHoverLock", true);

    button.mouseEnter (mouseEvent (button, 10.0f, 10.0f, 0));
    EXPECT_FLOAT_EQ (button.hoverTo, 1.0f);
    button.hoverValue = 1.0f;

    button.mouseExit (mouseEvent (button, 200.0f, 10.0f, 0));
    EXPECT_FLOAT_EQ (button.hoverTo, 1.0f);

    button.animateHover (0.0f);
    EXPECT_FLOAT_EQ (button.hoverTo, 1.0f);

    button.getProperties().set ("menuHoverLock", false);
    button.animateHover (0.0f);
    EXPECT_FLOAT_EQ (button.hoverFrom, 1.0f);
    EXPECT_FLOAT_EQ (button.hoverTo, 0.0f);
}

TEST_F (BarFixture, RightClickCallsBackLightsAndNeitherPressesNorClicks)
{
    // Clicks fire on the press here, so a press that reached juce::Button would show at once.
    button.setTriggeredOnMouseDown (true);
    int clicks = 0, rightClicks = 0;
    button.onClick = [&] { ++clicks; };
    button.onRightClick = [&] (const juce::MouseEvent& e) { ++rightClicks; EXPECT_TRUE (e.mods.isRightButtonDown()); };

    button.mouseDown (mouseEvent (button, 10.0f, 10.0f, rightButton));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);
    EXPECT_NE (button.getState(), juce::Button::buttonDown);
    EXPECT_FLOAT_EQ (button.hoverTo, 1.0f);
    EXPECT_TRUE (button.swallowNextMouseUp);

    button.mouseUp (mouseEvent (button, 10.0f, 10.0f, 0));
    EXPECT_FALSE (button.swallowNextMouseUp);
    EXPECT_EQ (clicks, 0);

    // Without a callback a right-click is still not a press.
    button.onRightClick = nullptr;
    button.mouseDown (mouseEvent (button, 10.0f, 10.0f, rightButton));
    EXPECT_EQ (clicks, 0);
    button.mouseUp (mouseEvent (button, 10.0f, 10.0f, 0));

    // The control: a left press does reach juce::Button.
    button.mouseDown (mouseEvent (button, 10.0f, 10.0f, leftButton));
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (button.swallowNextMouseUp);
}

TEST_F (BarFixture, KeysAreNeverConsumed)
{
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (' ')));
}

TEST_F (BarFixture, HoverRingInDefaultStyleOnlyAndEvenWhenDisabled)
{
    const auto ringPixel = [this] { auto image = paintToImage (button); return image.getPixelAt (60, 0); };

    button.hoverValue = 1.0f;
    EXPECT_GT (ringPixel().getBrightness(), 0.6f) << ringPixel().toDisplayString (true);

    button.setEnabled (false);
    EXPECT_GT (ringPixel().getBrightness(), 0.6f);

    button.hoverValue = 0.0005f;
    EXPECT_TRUE (near (ringPixel(), Palette::slate, 2));

    button.setEnabled (true);
    button.hoverValue = 1.0f;
    button.disableHoverOutline();
    EXPECT_TRUE (near (ringPixel(), Palette::slate, 2));
}

TEST_F (BarFixture, CornerFlagsAndRadius)
{
    button.setRoundedCorners (true, false, false, true);
    auto image = paintToImage (button);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (119, 0).getAlpha(), 250);
    EXPECT_GT (image.getPixelAt (119, 29).getAlpha(), 250);
    EXPECT_EQ (image.getPixelAt (0, 29).getAlpha(), 0);

    button.setCornerRadius (0.0f);
    image = paintToImage (button);
    EXPECT_GT (image.getPixelAt (0, 0).getAlpha(), 250);
}

TEST_F (BarFixture, TextAreaIsInsetAndEllipsised)
{
    button.setButtonText ("A VERY LONG PRESET NAME THAT CANNOT FIT");
    button.setJustification (juce::Justification::centredLeft);
    button.setTextInset (70);
    auto image = paintToImage (button);

    // An inset beyond half the width leaves no text area at all.
    EXPECT_FALSE (hasInk (image, 4, 115, Palette::slate));

    button.setTextInset (10);
    image = paintToImage (button);
    const auto fill = Palette::slate;
    EXPECT_FALSE (hasInk (image, 4, 9, fill));
    EXPECT_TRUE (hasInk (image, 10, 20, fill));
    EXPECT_FALSE (hasInk (image, 110, 115, fill)) << "the ellipsised text stops at the inset";
}
