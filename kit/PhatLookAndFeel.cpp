#include "kit/PhatLookAndFeel.h"

#include "kit/Fonts.h"

#include "VortaneBinaryData.h"

PhatLookAndFeel::PhatLookAndFeel()
{
    loadEmbeddedTypefaces();
    knobImage = juce::ImageCache::getFromMemory (VortaneBinaryData::knob_large_png, VortaneBinaryData::knob_large_pngSize);
}

PhatLookAndFeel::~PhatLookAndFeel() = default;

juce::Typeface::Ptr PhatLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    loadEmbeddedTypefaces();

    if (auto typeface = typefaceForFont (font))
        return typeface;

    return montserratMediumTypeface();
}

void PhatLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (! knobImage.isValid() || knobImage.getWidth() == 0 || knobImage.getHeight() == 0)
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    const auto imageWidth = static_cast<float> (knobImage.getWidth());
    const auto imageHeight = static_cast<float> (knobImage.getHeight());
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto scale = juce::jmin (static_cast<float> (height) / imageHeight, static_cast<float> (width) / imageWidth);

    const auto transform = juce::AffineTransform::rotation (angle, imageWidth / 2.0f, imageHeight / 2.0f)
                               .scaled (scale)
                               .translated ((static_cast<float> (width) - scale * imageWidth) / 2.0f + static_cast<float> (x),
                                            (static_cast<float> (height) - scale * imageHeight) / 2.0f + static_cast<float> (y));

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (knobImage, transform, false);
}
