#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/* The four typefaces compiled into the plug-in, made once per process on first use. Each accessor
   returns a new reference to its typeface, or null when the embedded data could not be read as a
   font (a null result is kept, never retried). Message thread. */
juce::Typeface::Ptr montserratMediumTypeface();
juce::Typeface::Ptr montserratBoldTypeface();
juce::Typeface::Ptr montserratLightTypeface();
juce::Typeface::Ptr jostBlackTypeface();

/** Makes sure all four embedded typefaces exist. */
void loadEmbeddedTypefaces();

/** "Montserrat". */
const juce::String& montserratFamilyName();

/** The kit's standard font: Montserrat Medium, no fallback. */
juce::FontOptions montserratFont (float height);

/** Montserrat Medium with font fallback enabled, for texts that may hold any character. */
juce::FontOptions montserratFontWithFallback (float height);

/** Montserrat Bold, no fallback. */
juce::FontOptions montserratBoldFont (float height);

/** Maps any requested font onto one of the embedded typefaces (may be null if that one failed):
    Montserrat Light, Bold or Medium for Montserrat names, Jost Black for Jost names, and Montserrat
    Medium for everything else. */
juce::Typeface::Ptr typefaceForFont (const juce::Font& font);

/** A look-and-feel that draws every text in an embedded typeface. */
class QelGlobalLNF : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};
