#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
    /** Puts a component on the desktop in a window of its own and brings it to the front with the
        keyboard focus, both as X and as JUCE see it: true once it has it.

        X can give the window the focus only once it is mapped, so the window asks again until X
        reports it. The focus event X then sends arrives later, and handling it hands JUCE's focus
        to the window's component, taking it from whatever child holds it by then: a dialog's text
        field, say. So JUCE's focus is dropped again and the event is awaited to give it back; if the
        event came already, the component takes the focus itself. */
    inline bool showInFocusedWindow (juce::Component& component)
    {
        component.addToDesktop (0);
        component.setVisible (true);

        const auto windowFocused = [&component]
        {
            auto* peer = component.getPeer();
            return peer != nullptr && peer->isFocused();
        };

        if (! pumpUntil ([&] { component.toFront (true); return windowFocused(); }, 2000, 10))
            return false;

        juce::Component::unfocusAllComponents();

        if (! pumpUntil ([&component] { return component.hasKeyboardFocus (true); }, 500, 5))
            component.grabKeyboardFocus();

        return windowFocused() && component.hasKeyboardFocus (true);
    }
}
