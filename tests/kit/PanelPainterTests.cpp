#include "kit/PanelPainter.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image paintPanel (int imageWidth, int imageHeight, juce::Rectangle<float> bounds, const PanelStyle& style)
    {
        juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true);
        juce::Graphics g (image);
        drawPanel (g, bounds, style);
        return image;
    }

    PanelStyle transparentStyle()
    {
        auto style = defaultPanelStyle();
        style.primaryShadow.colour = {};
        style.secondaryShadow.colour = {};
        style.fillTop = style.fillBottom = style.rimColour = style.sheenColour = style.shadeColour = {};
        return style;
    }

    int alphaAt (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getAlpha();
    }
}

TEST (PanelPainter, nothingIsPaintedOutsideTheRoundedRectangle)
{
    const juce::Rectangle<float> bounds (20.0f, 20.0f, 160.0f, 100.0f);
    const auto image = paintPanel (200, 160, bounds, defaultPanelStyle());

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (! bounds.contains (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f))
            {
                ASSERT_EQ (alphaAt (image, x, y), 0) << x << ", " << y;
            }
        }
    }

    // The corners are cut round (radius 18): the pixel at the very corner of the bounds stays empty.
    EXPECT_EQ (alphaAt (image, 21, 21), 0);
    EXPECT_EQ (alphaAt (image, 178, 118), 0);

    // Inside: the rim is white at about 0x33, the body nearly opaque near-black.
    const auto rim = image.getPixelAt (100, 20);
    EXPECT_NEAR (rim.getAlpha(), 0xe0, 0x20);
    EXPECT_GT (rim.getBrightness(), 0.15f);
    const auto body = image.getPixelAt (100, 70);
    EXPECT_GT (body.getAlpha(), 0xd0);
    EXPECT_LT (body.getBrightness(), 0.1f);
}

TEST (PanelPainter, sheenFadesOutOverTheTopAndShadeInOverTheBottom)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 100.0f, 100.0f);

    auto sheenOnly = transparentStyle();
    sheenOnly.sheenColour = juce::Colours::white;
    const auto sheen = paintPanel (100, 100, bounds, sheenOnly);
    // Full at the inner top (y 1.5), gone at y 1.5 + 46.
    EXPECT_GT (alphaAt (sheen, 50, 2), 240);
    EXPECT_NEAR (alphaAt (sheen, 50, 24), 128, 12);
    EXPECT_LE (alphaAt (sheen, 50, 47), 4);
    EXPECT_EQ (alphaAt (sheen, 50, 60), 0);
    EXPECT_EQ (alphaAt (sheen, 0, 50), 0) << "the band starts 1.5 pixels in";

    auto shadeOnly = transparentStyle();
    shadeOnly.shadeColour = juce::Colours::black;
    const auto shade = paintPanel (100, 100, bounds, shadeOnly);
    // Gone at the band's top (98.5 - 52 = 46.5), full at the inner bottom (98.5).
    EXPECT_EQ (alphaAt (shade, 50, 40), 0);
    EXPECT_LE (alphaAt (shade, 50, 47), 6);
    EXPECT_NEAR (alphaAt (shade, 50, 72), 128, 12);
    EXPECT_GT (alphaAt (shade, 50, 97), 240);

    // A panel of height 10 limits both bands to the inner 7 pixels: the sheen reaches 1.5 + 4.6, the
    // shade starts at 8.5 - 5.2.
    const juce::Rectangle<float> low (0.0f, 0.0f, 100.0f, 10.0f);
    sheenOnly.cornerRadius = shadeOnly.cornerRadius = 2.0f;
    const auto lowSheen = paintPanel (100, 10, low, sheenOnly);
    EXPECT_GT (alphaAt (lowSheen, 50, 2), 100);
    EXPECT_EQ (alphaAt (lowSheen, 50, 7), 0);
    const auto lowShade = paintPanel (100, 10, low, shadeOnly);
    EXPECT_EQ (alphaAt (lowShade, 50, 2), 0);
    EXPECT_GT (alphaAt (lowShade, 50, 8), 100);
    EXPECT_EQ (alphaAt (lowShade, 50, 9), 0);
}

TEST (PanelPainter, blurKeepsAUniformImageUniformForEveryRadius)
{
    struct Format { juce::Image::PixelFormat format; juce::Colour colour; };
    const Format formats[] = {
        { juce::Image::ARGB, juce::Colour (0xffffffff) },
        { juce::Image::ARGB, juce::Colour (0x80402010) },
        { juce::Image::RGB, juce::Colour (0xffff80fe) },
        { juce::Image::SingleChannel, juce::Colour (0xffffffff) },
    };

    for (const auto& f : formats)
    {
        juce::Image source (f.format, 23, 9, false);
        source.clear (source.getBounds(), f.colour);
        const auto expected = source.getPixelAt (0, 0);

        for (int radius = 2; radius <= 254; ++radius)
        {
            auto image = source.createCopy();
            stackBlur (image, radius);

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    ASSERT_EQ (image.getPixelAt (x, y).getARGB(), expected.getARGB())
                        << "format " << static_cast<int> (f.format) << " radius " << radius << " at " << x << ", " << y;
        }
    }
}

TEST (PanelPainter, blurSpreadsASinglePixelSymmetricallyAndKeepsItsMass)
{
    juce::Image image (juce::Image::SingleChannel, 41, 41, true);
    image.setPixelAt (20, 20, juce::Colours::white);
    stackBlur (image, 4);

    int total = 0;

    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            total += alphaAt (image, x, y);

    EXPECT_GT (alphaAt (image, 20, 20), alphaAt (image, 22, 20));
    EXPECT_GT (alphaAt (image, 22, 20), 0);
    EXPECT_EQ (alphaAt (image, 16, 20), alphaAt (image, 24, 20));
    EXPECT_EQ (alphaAt (image, 20, 17), alphaAt (image, 20, 23));
    EXPECT_EQ (alphaAt (image, 25, 20), 0) << "nothing beyond the radius";
    EXPECT_NEAR (total, 255, 40) << "the integer blur loses only rounding";
}

TEST (PanelPainter, shadowImageIsTheShapeInsideItsMarginBlurred)
{
    const auto image = renderShadowImage (40, 20, 6.0f, juce::Colours::black, 4);
    ASSERT_EQ (image.getWidth(), 40 + 2 * 14);
    ASSERT_EQ (image.getHeight(), 20 + 2 * 14);
    EXPECT_EQ (alphaAt (image, 0, 0), 0);
    EXPECT_EQ (alphaAt (image, 34, 24), 255) << "the middle of the shape stays solid";
    EXPECT_GT (alphaAt (image, 12, 24), 0) << "the blur reaches past the shape's edge";
    EXPECT_LT (alphaAt (image, 14, 24), 255);
}

TEST (PanelPainter, cacheKeyRaisesSizesAndRadiiAndRoundsTheCorner)
{
    const auto colour = juce::Colour (0x7a000000);
    const auto& base = getCachedShadow (31, 17, 5.0f, colour, 2);

    EXPECT_EQ (&getCachedShadow (31, 17, 5.0f, colour, 2), &base);
    EXPECT_EQ (&getCachedShadow (31, 17, 5.0f, colour, 1), &base);
    EXPECT_EQ (&getCachedShadow (31, 17, 5.0f, colour, 0), &base);
    EXPECT_EQ (&getCachedShadow (31, 17, 5.001f, colour, -3), &base) << "corner keyed to hundredths";
    EXPECT_NE (&getCachedShadow (31, 17, 5.01f, colour, 2), &base);
    EXPECT_NE (&getCachedShadow (31, 17, 5.0f, colour.withAlpha (0.5f), 2), &base);
    EXPECT_NE (&getCachedShadow (31, 17, 5.0f, colour, 3), &base);

    const auto& tiny = getCachedShadow (0, -4, 0.0f, colour, 2);
    EXPECT_EQ (&getCachedShadow (1, 1, 0.0f, colour, 2), &tiny);
    EXPECT_EQ (tiny.getWidth(), 1 + 2 * 10);
}

TEST (PanelPainter, smallRadiusShadowsLandLikeRadiusTwo)
{
    auto paintShadow = [] (int radius)
    {
        juce::Image image (juce::Image::ARGB, 80, 80, true);
        juce::Graphics g (image);
        drawSoftShadow (g, { 20.0f, 20.0f, 30.0f, 30.0f }, 4.0f, juce::Colours::black, radius, 2.0f, 3.0f);
        return image;
    };

    const auto reference = paintShadow (2);
    EXPECT_GT (alphaAt (reference, 35, 38), 250);
    EXPECT_EQ (alphaAt (reference, 35, 10), 0);

    for (int radius : { 1, 0, -5 })
    {
        const auto image = paintShadow (radius);

        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getARGB(), reference.getPixelAt (x, y).getARGB()) << radius;
    }
}

TEST (PanelPainter, transparentShadowsAddNoCacheEntry)
{
    auto style = transparentStyle();
    style.fillTop = style.fillBottom = juce::Colours::grey;
    const auto before = getShadowCacheSize();
    paintPanel (60, 60, { 0.0f, 0.0f, 57.0f, 43.0f }, style);
    EXPECT_EQ (getShadowCacheSize(), before);
}

TEST (PanelPainter, paintingTheSamePanelTwiceRendersEachShadowOnce)
{
    const auto style = defaultPanelStyle();
    const juce::Rectangle<float> bounds (10.0f, 10.0f, 123.0f, 77.0f);
    const auto before = getShadowCacheSize();

    const auto first = paintPanel (150, 100, bounds, style);
    ASSERT_EQ (getShadowCacheSize(), before + 2);

    // Mark the cached primary shadow: if the second paint rendered it anew, the mark would not show.
    auto cached = getCachedShadow (123 + 16, 77 + 16, style.cornerRadius, style.primaryShadow.colour,
                                   style.primaryShadow.radius);
    cached.clear (cached.getBounds(), juce::Colours::red);

    const auto second = paintPanel (150, 100, bounds, style);
    EXPECT_EQ (getShadowCacheSize(), before + 2);
    EXPECT_GT (second.getPixelAt (70, 50).getRed(), first.getPixelAt (70, 50).getRed() + 10);
}
