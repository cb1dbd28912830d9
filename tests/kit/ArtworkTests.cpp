#include "VortaneBinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    juce::Image decode (const char* data, int size)
    {
        return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
    }

    float distanceFromCentre (const juce::Image& image, int x, int y)
    {
        return std::hypot (static_cast<float> (x) + 0.5f - static_cast<float> (image.getWidth()) / 2.0f,
                           static_cast<float> (y) + 0.5f - static_cast<float> (image.getHeight()) / 2.0f);
    }

    /** Every pixel farther from the centre than `radius` is fully transparent; the centre is opaque. */
    void expectDisc (const juce::Image& image, float radius)
    {
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (distanceFromCentre (image, x, y) > radius)
                {
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
                }
            }
        }

        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getAlpha(), 255);
    }

    // The background at a point given in window pixels (it is drawn at half size).
    juce::Colour backgroundAt (const juce::Image& background, float x, float y)
    {
        return background.getPixelAt (juce::roundToInt (x * 2.0f), juce::roundToInt (y * 2.0f));
    }
}

TEST (Artwork, everyImageDecodesAtItsSize)
{
    struct Case { const char* data; int size; int width; int height; };
    const Case cases[] = {
        { VortaneBinaryData::background_png, VortaneBinaryData::background_pngSize, 1024, 1056 },
        { VortaneBinaryData::knob_large_png, VortaneBinaryData::knob_large_pngSize, 160, 160 },
        { VortaneBinaryData::led_glow_png, VortaneBinaryData::led_glow_pngSize, 128, 128 },
        { VortaneBinaryData::footswitch_pressed_png, VortaneBinaryData::footswitch_pressed_pngSize, 96, 96 },
    };

    for (const auto& c : cases)
    {
        const auto image = decode (c.data, c.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
    }
}

TEST (Artwork, knobAndFootswitchAreTransparentOutsideTheirDiscs)
{
    const auto knob = decode (VortaneBinaryData::knob_large_png, VortaneBinaryData::knob_large_pngSize);
    expectDisc (knob, 80.0f);

    const auto footswitch = decode (VortaneBinaryData::footswitch_pressed_png, VortaneBinaryData::footswitch_pressed_pngSize);
    expectDisc (footswitch, 30.0f);
}

TEST (Artwork, knobPointerIsAtTwelveOClock)
{
    const auto knob = decode (VortaneBinaryData::knob_large_png, VortaneBinaryData::knob_large_pngSize);

    const auto brightness = [&knob] (float angleDegrees)
    {
        const auto angle = juce::degreesToRadians (angleDegrees);
        return knob.getPixelAt (juce::roundToInt (80.0f + 45.0f * std::sin (angle)),
                                juce::roundToInt (80.0f - 45.0f * std::cos (angle))).getBrightness();
    };

    for (float angle = 20.0f; angle < 360.0f; angle += 20.0f)
        EXPECT_GT (brightness (0.0f), brightness (angle) + 0.4f) << angle;
}

TEST (Artwork, ledGlowFadesToNothingAtItsEdges)
{
    const auto glow = decode (VortaneBinaryData::led_glow_png, VortaneBinaryData::led_glow_pngSize);

    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ (glow.getPixelAt (i, 0).getAlpha(), 0);
        EXPECT_EQ (glow.getPixelAt (i, 127).getAlpha(), 0);
        EXPECT_EQ (glow.getPixelAt (0, i).getAlpha(), 0);
        EXPECT_EQ (glow.getPixelAt (127, i).getAlpha(), 0);
    }

    EXPECT_EQ (glow.getPixelAt (64, 64).getAlpha(), 255);
    EXPECT_GT (glow.getPixelAt (64, 30).getAlpha(), glow.getPixelAt (64, 10).getAlpha());
}

TEST (Artwork, backgroundIsOpaqueWithWellsWhereTheControlsGo)
{
    const auto background = decode (VortaneBinaryData::background_png, VortaneBinaryData::background_pngSize);

    for (int y = 0; y < background.getHeight(); ++y)
        for (int x = 0; x < background.getWidth(); ++x)
            ASSERT_EQ (background.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;

    // The pedal's face, between the controls, is the light accent colour.
    const auto face = backgroundAt (background, 256.0f, 150.0f);
    EXPECT_GT (face.getBrightness(), 0.6f);
    EXPECT_GT (face.getRed(), face.getGreen() + 40);

    struct Well { const char* name; float x, y; };
    const Well darkWells[] = {
        { "header under the logo", 24.0f, 60.0f },
        { "header right end", 500.0f, 8.0f },
        { "sensitivity knob", 190.0f, 152.0f }, { "sensitivity knob edge", 190.0f + 38.0f, 152.0f },
        { "output knob", 317.0f, 152.0f }, { "output knob edge", 317.0f, 152.0f - 38.0f },
        { "vedo knob", 255.0f, 232.0f }, { "vedo knob edge", 255.0f - 38.0f, 232.0f },
        { "input meter top", 68.0f, 178.0f }, { "input meter bottom", 68.0f, 350.0f },
        { "output meter top", 444.0f, 178.0f }, { "output meter bottom", 444.0f, 350.0f },
        { "input fader track beside the meter", 56.0f, 270.0f }, { "output fader track", 456.0f, 270.0f },
        { "input read-out", 68.0f, 382.0f }, { "input read-out edge", 68.0f - 22.0f, 382.0f + 10.0f },
        { "output read-out", 444.0f, 382.0f }, { "output read-out edge", 444.0f + 22.0f, 382.0f - 10.0f },
    };

    for (const auto& well : darkWells)
        EXPECT_LT (backgroundAt (background, well.x, well.y).getBrightness(), 0.25f) << well.name;

    // The unlit LED: a dark red lens under the glow's centre.
    const auto lens = backgroundAt (background, 257.0f, 321.5f);
    EXPECT_LT (lens.getBrightness(), 0.5f);
    EXPECT_GT (lens.getRed(), 3 * lens.getGreen());

    // The released footswitch's chrome cap fills the bypass button's square.
    EXPECT_GT (backgroundAt (background, 250.0f, 378.0f).getBrightness(), 0.7f);
    EXPECT_LT (backgroundAt (background, 256.0f, 384.0f).getSaturation(), 0.1f);
}
