/*
 * Checks the small kit controls by painting them into ARGB images and sampling chosen pixels. For
 * the image toggle it checks which image each state shows, the press opacity, how the image is
 * placed to cover and crop, and the state text. It also covers the info panel's rounded outline,
 * the hit-box button's eased hover fade and its look-and-feel's highlight, and the small knob's
 * disc and indicator dot. Each paint helper makes a fresh transparent image, so a sample reflects
 * only that one paint. Animated values are driven by setting start times and calling tick with
 * explicit clock values.
 */
#include "kit/InfoPanel.h"
#include "kit/KitTestSupport.h"
#include "kit/Palette.h"
#include "kit/QelvoxPanelToggleHitboxButton.h"
#include "kit/QelvoxWhiteSmallKnobVectorLNF.h"
#include "kit/ToggleImageButton.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kittest;

namespace
{
// Opaque pure red and blue serve as the two image colours, so each sampled pixel shows which image
// was drawn.
const juce::Colour red (0xffff0000), blue (0xff0000ff);

// Returns a w × h ARGB image filled entirely with c; the tests draw these 96 px images into 48 px
// bounds, so scaling is exercised too.
juce::Image solidImage (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

// Paints a toggle the way JUCE does, with an explicit down flag.
juce::Image paintToggle (ToggleImageButton& b, bool down)
{
    // A fresh transparent image per call, so pixels left unpainted read as alpha 0 and earlier
    // paints never show through.
    juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
    juce::Graphics g (image);
    // paintButton is called directly so the test can pass the down flag; the highlight flag is
    // always false here.
    b.paintButton (g, false, down);
    return image;
}
} // namespace

TEST (ToggleImageButton, DrawsTheImageOfItsStateWithFallbacks)
{
    ToggleImageButton b ("bypass");
    b.setBounds (0, 0, 48, 48);
    // The button flips its own toggle state on click and stays out of keyboard focus.
    EXPECT_TRUE (b.getClickingTogglesState());
    EXPECT_FALSE (b.getWantsKeyboardFocus());

    struct Case { bool hasOn, hasOff, noFallback, toggled; int expected; }; // 0 nothing, 1 red (on), 2 blue (off)
    const Case cases[] = {
        { true,  true,  false, true,  1 },
        { true,  true,  false, false, 2 },
        { false, true,  false, true,  2 }, // only an off image: shown in both states
        { false, true,  true,  true,  0 }, // ... unless the fallback is off
        { true,  false, false, false, 1 },
        { false, false, false, true,  0 },
    };

    // The same button is reused, so every field a case depends on is set again on each pass; an
    // empty juce::Image stands for a missing image.
    for (const auto& c : cases)
    {
        b.onImage = c.hasOn ? solidImage (96, 96, red) : juce::Image();
        b.offImage = c.hasOff ? solidImage (96, 96, blue) : juce::Image();
        b.noImageFallback = c.noFallback;
        b.setToggleState (c.toggled, juce::dontSendNotification);

        // (24, 24) is the centre of the 48 × 48 bounds, away from the edges.
        const auto pixel = paintToggle (b, false).getPixelAt (24, 24);
        const auto expected = c.expected == 1 ? red : c.expected == 2 ? blue : juce::Colours::transparentBlack;
        EXPECT_TRUE (near (pixel, expected, 1)) << "on " << c.hasOn << " off " << c.hasOff << " noFallback "
                                                << c.noFallback << " toggled " << c.toggled;
    }
}

TEST (ToggleImageButton, PressOpacityAndDrawOnlyWhenDown)
{
    ToggleImageButton b ("bypass");
    b.setBounds (0, 0, 48, 48);
    b.offImage = solidImage (96, 96, red);

    // Up, the off image draws at full alpha; down, it draws at 0.85 opacity, and 0.85 × 255 =
    // 216.75 rounds to 217.
    EXPECT_EQ (paintToggle (b, false).getPixelAt (24, 24).getAlpha(), 255);
    EXPECT_NEAR (paintToggle (b, true).getPixelAt (24, 24).getAlpha(), 217, 1); // 0.85

    // With drawOnlyWhenDown the up state draws nothing at all, while the down state keeps the same
    // 0.85 opacity.
    b.drawOnlyWhenDown = true;
    EXPECT_EQ (paintToggle (b, false).getPixelAt (24, 24).getAlpha(), 0);
    EXPECT_NEAR (paintToggle (b, true).getPixelAt (24, 24).getAlpha(), 217, 1);
}

TEST (ToggleImageButton, ImageCoversTheButtonCentredAndCropped)
{
    // A square image with a red top half and a blue bottom half, on a 60 x 40 button: scaled by
    // 60/96 to 60 x 60, centred, so rows -10..19 are red and 20..49 blue; the crop keeps 0..39.
    juce::Image image (juce::Image::ARGB, 96, 96, true);
    image.clear ({ 0, 0, 96, 48 }, red);
    image.clear ({ 0, 48, 96, 48 }, blue);

    ToggleImageButton b ("bypass");
    b.setBounds (0, 0, 60, 40);
    b.offImage = image;
    const auto painted = paintToggle (b, false);

    // (59, 18) sits two rows above the red/blue edge at row 20 and (30, 21) one row below it, so
    // these checks pin the 10-row crop offset; a tolerance of 2 allows for smoothing near the
    // edge.
    EXPECT_TRUE (near (painted.getPixelAt (0, 0), red, 2));
    EXPECT_TRUE (near (painted.getPixelAt (59, 18), red, 2));
    EXPECT_TRUE (near (painted.getPixelAt (30, 21), blue, 2));
    EXPECT_TRUE (near (painted.getPixelAt (59, 39), blue, 2));
}

TEST (ToggleImageButton, TextOfTheStateIsDrawnInWhiteAtFullOpacity)
{
    ToggleImageButton b ("bypass");
    b.setBounds (0, 0, 80, 30);
    b.onText = "ON";
    b.noImageFallback = true;
    b.setToggleState (true, juce::dontSendNotification);

    // Painted while down; the loop below asks that every clearly inked pixel be near-white.
    const auto painted = paintToggle (b, true);
    int inkPixels = 0;

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
        {
            const auto pixel = painted.getPixelAt (x, y);

            // Only pixels with alpha above 100 count as ink, which skips the faint anti-aliased
            // glyph edges.
            if (pixel.getAlpha() > 100)
            {
                ++inkPixels;
                EXPECT_GT (pixel.getBrightness(), 0.95f) << x << ", " << y;
            }
        }

    // More than 10 inked pixels shows that text was actually drawn, not just that no stray pixel
    // was dark.
    EXPECT_GT (inkPixels, 10);

    // Off, with no off text and no image for either state, nothing is drawn at the centre even
    // while down.
    b.setToggleState (false, juce::dontSendNotification);
    EXPECT_FALSE (paintToggle (b, true).getPixelAt (40, 15).getAlpha() > 0);
}

TEST (InfoPanel, PaintsARoundedPanelInsideItsBounds)
{
    InfoPanel panel;
    panel.setBounds (0, 0, 200, 120);
    const auto image = paintToImage (panel);

    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);     // outside the 12 px corner
    EXPECT_GT (image.getPixelAt (100, 60).getAlpha(), 200); // the body
    EXPECT_GT (image.getPixelAt (6, 60).getAlpha(), 200);   // the left edge, away from the corners
    EXPECT_GT (image.getPixelAt (5, 5).getAlpha(), 0);      // inside a 12 px corner, outside an 18 px one
}

TEST (QelvoxPanelToggleHitboxButton, HoverFadeIsEasedAndFollowsEnterExitAndPress)
{
    QelvoxPanelToggleHitboxButton b ("logo");
    b.setBounds (0, 0, 100, 40);
    b.setVisible (true);

    b.mouseEnter (mouseEvent (b, 10.0f, 10.0f, 0));
    EXPECT_FLOAT_EQ (b.hoverTo, 1.0f);
    // mouseEnter only sets the fade target; hoverStartMs is then overwritten so that tick measures
    // elapsed time from a known 1000.
    b.hoverStartMs = 1000;
    // 75 ms into the fade the value is exactly 0.5, the midpoint of a 150 ms ease; at 150 ms it
    // reaches 1 and hoverAnimating is cleared.
    b.tick (1075);
    EXPECT_FLOAT_EQ (b.hoverValue, 0.5f);
    b.tick (1150);
    EXPECT_FLOAT_EQ (b.hoverValue, 1.0f);
    EXPECT_FALSE (b.hoverAnimating);

    // Exit starts a fade back down from wherever the value stands, here 1.
    b.mouseExit (mouseEvent (b, 200.0f, 10.0f, 0));
    EXPECT_FLOAT_EQ (b.hoverFrom, 1.0f);
    EXPECT_FLOAT_EQ (b.hoverTo, 0.0f);

    // Pressing sets the target back to 1 in the middle of the fade-out; once that fade completes,
    // releasing inside the bounds keeps the highlight at 1.
    b.mouseDown (mouseEvent (b, 10.0f, 10.0f));
    EXPECT_FLOAT_EQ (b.hoverTo, 1.0f);
    b.hoverStartMs = 2000;
    b.tick (2150);
    b.mouseUp (mouseEvent (b, 10.0f, 10.0f, 0));
    EXPECT_FLOAT_EQ (b.hoverTo, 1.0f);
    EXPECT_FLOAT_EQ (b.hoverValue, 1.0f);
}

TEST (QelvoxHitboxLNF, DrawsOnlyTheHoverHighlight)
{
    QelvoxHitboxLNF lnf;
    QelvoxPanelToggleHitboxButton b ("logo");
    b.setBounds (0, 0, 100, 40);
    b.setLookAndFeel (&lnf);

    struct Case { float hover; int alpha; };
    // The expected alpha is 0.8 × 255 per unit of hover: 0.5 gives 102 and 1.0 gives 204, while a
    // hover of 0.001 still yields no visible pixel.
    const Case cases[] = { { 0.0f, 0 }, { 0.001f, 0 }, { 0.5f, 102 }, { 1.0f, 204 } };

    for (const auto& c : cases)
    {
        b.hoverValue = c.hover;
        const auto image = paintToImage (b);
        const auto pixel = image.getPixelAt (50, 20);
        EXPECT_NEAR (pixel.getAlpha(), c.alpha, 1) << "hover " << c.hover;

        if (c.alpha > 0)
        {
            // A red channel within 2 of 0x1c checks the highlight's colour, not just its alpha.
            EXPECT_NEAR (pixel.getRed(), 0x1c, 2);
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
        }
    }

    // The text never shows, even on a plain text button; a plain button lights only when
    // highlighted or down.
    juce::TextButton plain ("TEXT");
    plain.setBounds (0, 0, 100, 40);
    plain.setLookAndFeel (&lnf);
    juce::Image image (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (image);
        // With neither highlighted nor down, the background draws nothing, and drawButtonText
        // draws nothing even when highlighted and down.
        lnf.drawButtonBackground (g, plain, juce::Colours::red, false, false);
        lnf.drawButtonText (g, plain, true, true);
    }
    EXPECT_EQ (image.getPixelAt (50, 20).getAlpha(), 0);
    {
        juce::Graphics g (image);
        // Highlighted alone lights the plain button at the same 204 alpha as a hit-box at full
        // hover.
        lnf.drawButtonBackground (g, plain, juce::Colours::red, true, false);
    }
    EXPECT_NEAR (image.getPixelAt (50, 20).getAlpha(), 204, 1);

    // Detaches lnf from both buttons so neither holds it once the test ends.
    b.setLookAndFeel (nullptr);
    plain.setLookAndFeel (nullptr);
}

TEST (QelvoxWhiteSmallKnobVectorLNF, DiscAndDotFollowTheArc)
{
    const auto disc = Palette::silver;
    const auto dot = Palette::charcoal;
    juce::Slider slider;

    // Draws with the shared knob look-and-feel at slider position pos, on an arc from -2.5 to 2.5
    // rad.
    const auto draw = [&] (int w, int h, float pos)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        qelvoxWhiteSmallKnobVectorLnf().drawRotarySlider (g, 0, 0, w, h, pos, -2.5f, 2.5f, slider);
        return image;
    };

    // Middle of a symmetric arc: the dot is straight above the centre, 0.625 r away (r = 32).
    auto image = draw (64, 64, 0.5f);
    // With r = 32, the dot sits 0.625 × 32 = 20 px above the centre, at (32, 12); the mirrored
    // point (32, 52) and the centre both show the disc.
    EXPECT_TRUE (near (image.getPixelAt (32, 12), dot, 2));
    EXPECT_TRUE (near (image.getPixelAt (32, 52), disc, 2));
    EXPECT_TRUE (near (image.getPixelAt (32, 32), disc, 2));
    // (1, 1) lies outside the circle, so the square's corners stay transparent.
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);

    // At the start of the arc the dot has turned 2.5 rad anticlockwise from straight up.
    image = draw (64, 64, 0.0f);
    // Angles are measured from straight up, so the screen angle is the arc angle minus half pi; at
    // radius 20 this gives dx ≈ -12 and dy ≈ +16, so the dot is sampled near (20, 48), below and
    // left of the centre.
    const auto dx = std::cos (-2.5f - juce::MathConstants<float>::halfPi) * 20.0f;
    const auto dy = std::sin (-2.5f - juce::MathConstants<float>::halfPi) * 20.0f;
    EXPECT_TRUE (near (image.getPixelAt (juce::roundToInt (32.0f + dx), juce::roundToInt (32.0f + dy)), dot, 2));
    // The top point (32, 12) now shows the disc, which confirms the dot has moved away.
    EXPECT_TRUE (near (image.getPixelAt (32, 12), disc, 2));

    // A 64 x 40 area holds a disc of diameter 40 in its middle.
    image = draw (64, 40, 0.5f);
    // The 40 px disc spans x = 12 to 52 within the 64 px width: x = 10 and 54 fall outside it, and
    // 14 and 50 fall inside.
    EXPECT_EQ (image.getPixelAt (10, 20).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (14, 20).getAlpha(), 200);
    EXPECT_GT (image.getPixelAt (50, 20).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (54, 20).getAlpha(), 0);
}
