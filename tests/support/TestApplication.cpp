// Runs the GoogleTest tests of an executable whose tests open real windows on an X display (under
// xvfb-run when there is none), keyboard focus or isShowing(). The tests run on the message thread,
// straight from main, and wait for windows with testing_support::pumpMessages.
//
// They do not run inside a callback of a JUCE application's message loop: the tests pump messages
// themselves, and pumping from inside a message callback can leave JUCE's Linux message queue
// without its wake-up, so that the application's quit message is never delivered.

#include "ThreadsAtExit.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // JUCE opens libX11 at run time and closes it when it shuts down. Whatever Xlib allocated for
    // the display would then be referenced only from the unloaded library's globals, and the leak
    // checker that runs at exit would report it. Keeping the library mapped keeps that reachable.
    dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NODELETE);

    // Counts as a JUCE application, so that JUCE's X layer installs its own error handlers: Xlib's
    // default handler ends the process at the first X error that setting up a window raises.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    auto result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    testing_support::waitForOtherThreadsToFinish();
    return result;
}
