#include "kit/Fonts.h"

#include "VortaneBinaryData.h"

namespace
{
    juce::Typeface::Ptr makeTypeface (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    }

    juce::FontOptions makeOptions (float height, int styleFlags, juce::Typeface::Ptr (*typefaceAccessor)(), bool fallback)
    {
        loadEmbeddedTypefaces();
        const auto typeface = typefaceAccessor();

        auto options = juce::FontOptions (montserratFamilyName(), height, styleFlags);

        if (typeface != nullptr)
            options = options.withTypeface (typeface);

        return options.withFallbackEnabled (fallback);
    }
}

juce::Typeface::Ptr montserratMediumTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypeface (VortaneBinaryData::Montserrat_500Medium_ttf,
                                                              VortaneBinaryData::Montserrat_500Medium_ttfSize);
    return typeface;
}

juce::Typeface::Ptr montserratBoldTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypeface (VortaneBinaryData::Montserrat_700Bold_ttf,
                                                              VortaneBinaryData::Montserrat_700Bold_ttfSize);
    return typeface;
}

juce::Typeface::Ptr montserratLightTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypeface (VortaneBinaryData::Montserrat_300Light_ttf,
                                                              VortaneBinaryData::Montserrat_300Light_ttfSize);
    return typeface;
}

juce::Typeface::Ptr jostBlackTypeface()
{
    static const juce::Typeface::Ptr typeface = makeTypeface (VortaneBinaryData::Jost_900Black_ttf,
                                                              VortaneBinaryData::Jost_900Black_ttfSize);
    return typeface;
}

void loadEmbeddedTypefaces()
{
    montserratMediumTypeface();
    montserratLightTypeface();
    montserratBoldTypeface();
    jostBlackTypeface();
}

const juce::String& montserratFamilyName()
{
    static const juce::String name ("Montserrat");
    return name;
}

juce::FontOptions montserratFont (float height)
{
    return makeOptions (height, juce::Font::plain, montserratMediumTypeface, false);
}

juce::FontOptions montserratFontWithFallback (float height)
{
    return makeOptions (height, juce::Font::plain, montserratMediumTypeface, true);
}

juce::FontOptions montserratBoldFont (float height)
{
    return makeOptions (height, juce::Font::bold, montserratBoldTypeface, false);
}

juce::Typeface::Ptr typefaceForFont (const juce::Font& font)
{
    loadEmbeddedTypefaces();

    const auto name = font.getTypefaceName().toLowerCase();

    if (name.contains ("montserrat"))
    {
        // Light wins over bold: a font that names the light face asked for it explicitly.
        if (name.contains ("light"))
            return montserratLightTypeface();

        return font.isBold() ? montserratBoldTypeface() : montserratMediumTypeface();
    }

    if (name.contains ("jost"))
        return jostBlackTypeface();

    return montserratMediumTypeface();
}

juce::Typeface::Ptr QelGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = typefaceForFont (font))
        return typeface;

    return montserratMediumTypeface();
}
