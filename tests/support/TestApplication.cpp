// Runs the GoogleTest tests inside a JUCE application, on its message thread, for tests that need a
// real window on an X display, keyboard focus or isShowing(). Run it under xvfb-run when there is
// no display. Tests wait for windows with testing_support::pumpMessages.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace
{
    class TestApplication final : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override    { return "VORTANE tests"; }
        const juce::String getApplicationVersion() override { return "1"; }
        bool moreThanOneInstanceAllowed() override          { return true; }

        void initialise (const juce::String&) override
        {
            // The tests start once the application's message loop runs.
            juce::MessageManager::callAsync ([this]
            {
                std::vector<std::string> arguments { "tests" };

                for (const auto& argument : getCommandLineParameterArray())
                    arguments.push_back (argument.toStdString());

                std::vector<char*> argv;

                for (auto& argument : arguments)
                    argv.push_back (argument.data());

                auto argc = (int) argv.size();
                testing::InitGoogleTest (&argc, argv.data());

                setApplicationReturnValue (RUN_ALL_TESTS());
                quit();
            });
        }

        void shutdown() override {}

        void anotherInstanceStarted (const juce::String&) override {}
    };
}

START_JUCE_APPLICATION (TestApplication)
