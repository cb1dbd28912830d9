#include "kit/Fonts.h"

#include <gtest/gtest.h>

TEST (Fonts, allFourTypefacesLoadFromTheEmbeddedData)
{
    struct Case { juce::Typeface::Ptr (*accessor)(); const char* family; const char* style; };

    const Case cases[] = {
        { montserratMediumTypeface, "Montserrat", "Medium" },
        { montserratBoldTypeface,   "Montserrat", "Bold" },
        { montserratLightTypeface,  "Montserrat", "Light" },
        { jostBlackTypeface,        "Jost",       "Black" },
    };

    for (const auto& c : cases)
    {
        const auto typeface = c.accessor();
        ASSERT_NE (typeface, nullptr) << c.family << " " << c.style;
        EXPECT_TRUE (typeface->getName().startsWith (c.family)) << typeface->getName();
        EXPECT_TRUE ((typeface->getName() + " " + typeface->getStyle()).contains (c.style))
            << typeface->getName() << " / " << typeface->getStyle();
        EXPECT_EQ (c.accessor().get(), typeface.get()) << "made again on a second call";
    }
}

TEST (Fonts, factoriesCarryTheEmbeddedTypefaceEveryTime)
{
    struct Case { juce::FontOptions (*factory) (float); juce::Typeface::Ptr (*accessor)(); bool fallback; };

    const Case cases[] = {
        { montserratFont,             montserratMediumTypeface, false },
        { montserratFontWithFallback, montserratMediumTypeface, true },
        { montserratBoldFont,         montserratBoldTypeface,   false },
    };

    for (const auto& c : cases)
    {
        const auto first = c.factory (17.0f);
        const auto second = c.factory (17.0f);
        EXPECT_EQ (first.getTypeface().get(), c.accessor().get());
        EXPECT_EQ (second.getTypeface().get(), first.getTypeface().get());
        EXPECT_FLOAT_EQ (first.getHeight(), 17.0f);
        EXPECT_EQ (first.getFallbackEnabled(), c.fallback);

        const juce::Font font (first);
        EXPECT_EQ (font.getTypefacePtr().get(), c.accessor().get());
    }

    EXPECT_EQ (montserratFamilyName(), "Montserrat");
    EXPECT_EQ (&montserratFamilyName(), &montserratFamilyName());
}

TEST (Fonts, requestedFontMapsToOneEmbeddedTypeface)
{
    struct Case { const char* name; int styleFlags; juce::Typeface::Ptr (*expected)(); };

    const Case cases[] = {
        { "Montserrat",          juce::Font::plain,                      montserratMediumTypeface },
        { "Montserrat",          juce::Font::bold,                       montserratBoldTypeface },
        { "montserrat",          juce::Font::bold | juce::Font::italic,  montserratBoldTypeface },
        { "MONTSERRAT LIGHT",    juce::Font::plain,                      montserratLightTypeface },
        { "Montserrat Light",    juce::Font::bold,                       montserratLightTypeface },
        { "Montserrat Medium",   juce::Font::plain,                      montserratMediumTypeface },
        { "Jost",                juce::Font::plain,                      jostBlackTypeface },
        { "Jost",                juce::Font::bold,                       jostBlackTypeface },
        { "Jost Light",          juce::Font::plain,                      jostBlackTypeface },
        { "Light",               juce::Font::plain,                      montserratMediumTypeface },
        { "Arial",               juce::Font::bold,                       montserratMediumTypeface },
        { "",                    juce::Font::plain,                      montserratMediumTypeface },
    };

    QelGlobalLNF lookAndFeel;

    for (const auto& c : cases)
    {
        const juce::Font font (juce::FontOptions (c.name, 15.0f, c.styleFlags));
        EXPECT_EQ (typefaceForFont (font).get(), c.expected().get()) << c.name << " " << c.styleFlags;
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (font).get(), c.expected().get()) << c.name;
    }
}
