#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
    /** Puts a component on the desktop in a window of its own and brings it to the front with the
        keyboard focus, both as X and as JUCE see it: true once it has it. X can give the window the
        focus only once it is mapped, so the window asks again until X reports it; JUCE's focus
        follows when the focus event that X then sends has been handled. */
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

        return pumpUntil ([&component] { return component.hasKeyboardFocus (true); }, 2000, 5) && windowFocused();
    }
}
