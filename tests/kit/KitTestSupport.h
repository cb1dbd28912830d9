#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kittest
{
constexpr auto leftButton = juce::ModifierKeys::leftButtonModifier;
constexpr auto rightButton = juce::ModifierKeys::rightButtonModifier;
constexpr auto shiftKey = juce::ModifierKeys::shiftModifier;
constexpr auto altKey = juce::ModifierKeys::altModifier;

/** A mouse event for `target` at `position`, as JUCE would deliver it from the main mouse. */
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, int modifierFlags = leftButton,
                                    int numberOfClicks = 1, juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys (modifierFlags),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now,
                             numberOfClicks, false);
}

inline juce::MouseEvent mouseEvent (juce::Component& target, float x, float y, int modifierFlags = leftButton)
{
    return mouseEvent (target, { x, y }, modifierFlags);
}

/** Paints `c` (a component of any size) into a fresh transparent ARGB image. */
inline juce::Image paintToImage (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** Whether two colours match in every channel within `tolerance`. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}
} // namespace kittest
