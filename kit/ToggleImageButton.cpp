#include "kit/ToggleImageButton.h"

#include "kit/Fonts.h"

namespace
{
constexpr float pressedOpacity = 0.85f;
constexpr float textHeight = 12.0f;
} // namespace

ToggleImageButton::ToggleImageButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
}

ToggleImageButton::~ToggleImageButton() = default;

void ToggleImageButton::paintButton (juce::Graphics& g, bool, bool down)
{
    if (drawOnlyWhenDown && ! down)
        return;

    const auto on = getToggleState();
    auto image = on ? onImage : offImage;

    if (image.isNull() && ! noImageFallback)
        image = on ? offImage : onImage;

    if (image.isValid())
    {
        g.setOpacity (down ? pressedOpacity : 1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        if (! g.isClipEmpty())
            g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
    }

    const auto& caption = on ? onText : offText;

    if (caption.isNotEmpty())
    {
        g.setOpacity (1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (montserratFont (textHeight)));
        g.drawText (caption, getLocalBounds(), juce::Justification::centred, false);
    }
}
