#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <type_traits>

/* Synthesised mouse input, delivered straight to a component as JUCE would deliver it from the main
   mouse source. */
namespace testing_support
{
    constexpr auto leftButton = juce::ModifierKeys::leftButtonModifier;
    constexpr auto rightButton = juce::ModifierKeys::rightButtonModifier;
    constexpr auto altKey = juce::ModifierKeys::altModifier;
    constexpr auto shiftKey = juce::ModifierKeys::shiftModifier;

    /** An event for `target` at `position`, of a press that went down at `downPosition`: a drag when
        the two differ. */
    inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, int modifierFlags,
                                        juce::Point<float> downPosition, int numberOfClicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys (modifierFlags),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now,
                                 numberOfClicks, position != downPosition);
    }

    /** An event at `position` of a press that went down there. */
    inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, int modifierFlags = leftButton)
    {
        return mouseEvent (target, position, modifierFlags, position);
    }

    /** The same at (x, y); a template, so that a call with braces for the positions picks the
        overloads above. */
    template <typename Coordinate, std::enable_if_t<std::is_floating_point_v<Coordinate>, int> = 0>
    juce::MouseEvent mouseEvent (juce::Component& target, Coordinate x, Coordinate y, int modifierFlags = leftButton)
    {
        return mouseEvent (target, juce::Point<float> ((float) x, (float) y), modifierFlags);
    }
}
