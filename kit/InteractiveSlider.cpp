#include "kit/InteractiveSlider.h"

InteractiveSlider::InteractiveSlider()
{
    setTextBoxIsEditable (false);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

InteractiveSlider::~InteractiveSlider() = default;

int InteractiveSlider::dragPixelsFor (const juce::ModifierKeys& mods) const
{
    return juce::jmax (1, mods.isShiftDown() ? fineDragPixels : dragPixels);
}

void InteractiveSlider::mouseDown (const juce::MouseEvent& e)
{
    pressPosition = lastPosition = e.position.toDouble();
    travelInRanges = {};
    setMouseDragSensitivity (dragPixelsFor (e.mods));
    juce::Slider::mouseDown (e);
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto pixels = dragPixelsFor (e.mods);
    const auto position = e.position.toDouble();

    travelInRanges += (position - lastPosition) / static_cast<double> (pixels);
    lastPosition = position;

    setMouseDragSensitivity (pixels);

    if (isEnabled())
        juce::Slider::mouseDrag (e.withNewPosition ((pressPosition + travelInRanges * static_cast<double> (pixels)).toFloat()));
}

void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void InteractiveSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
}

void InteractiveSlider::handleAsyncUpdate()
{
}

juce::String stripNegativeZero (const juce::String& text)
{
    if (! text.startsWithChar ('-'))
        return text;

    bool sawZero = false;

    for (auto p = text.getCharPointer() + 1; ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '0')
            sawZero = true;
        else if (c >= '1' && c <= '9')
            return text;
        else if (c != ',' && c != '.')
            break;
    }

    if (sawZero && text[1] == '0')
        return text.substring (1);

    return text;
}
