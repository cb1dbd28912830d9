#pragma once

#include <memory>

namespace testing_support
{
    /** Another client's window on the X display, to move the keyboard focus away from a test's
        windows and back, as a window manager does when the user turns to another window. Xlib
        stays in OtherXWindow.cpp: its macros (KeyPress, None, Bool...) clash with JUCE's names. */
    class OtherXWindow
    {
    public:
        OtherXWindow();
        ~OtherXWindow();

        bool isOpen() const;

        /** Takes the X focus from whichever window has it, and lets the windows hear of it. */
        void takeFocus() const;

        /** Gives the X focus to a window, as one of JUCE's peers names it (getNativeHandle), and
            lets the windows hear of it. */
        void giveFocusTo (void* nativeHandle) const;

    private:
        struct Connection;
        std::unique_ptr<Connection> connection;
    };
}
