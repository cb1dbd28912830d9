/*
 * Opens a second connection to the default X display, maps a small raised window there, and moves
 * the X focus onto it or back to a JUCE peer's window. Without a display no window is made, isOpen
 * reports false and the destructor skips cleanup.
 */
#include "support/OtherXWindow.h"

#include "support/MessagePump.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace testing_support
{
    struct OtherXWindow::Connection
    {
        ::Display* display = XOpenDisplay (nullptr);
        ::Window window = 0;

        void focus (::Window target) const
        {
            XSetInputFocus (display, target, RevertToParent, CurrentTime);
            // Flushes the focus request to the server before pumping, so JUCE's windows can
            // receive the focus events within the 200 ms pump.
            XSync (display, False);
            pumpMessages (200);
        }
    };

    OtherXWindow::OtherXWindow() : connection (std::make_unique<Connection>())
    {
        if (auto* display = connection->display)
        {
            connection->window = XCreateSimpleWindow (display, DefaultRootWindow (display), 700, 600, 120, 80, 0, 0, 0);
            XMapRaised (display, connection->window);
            XSync (display, False);
        }
    }

    OtherXWindow::~OtherXWindow()
    {
        if (auto* display = connection->display)
        {
            XDestroyWindow (display, connection->window);
            XCloseDisplay (display);
        }
    }

    bool OtherXWindow::isOpen() const { return connection->display != nullptr && connection->window != 0; }

    void OtherXWindow::takeFocus() const { connection->focus (connection->window); }

    void OtherXWindow::giveFocusTo (void* nativeHandle) const
    {
        // A peer's native handle carries its X window ID as a pointer value.
        connection->focus ((::Window) reinterpret_cast<std::uintptr_t> (nativeHandle));
    }
}
