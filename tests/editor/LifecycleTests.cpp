// Opening and closing the window: many times over, two windows on two processors, and a host that
// destroys the window on another thread that holds the message manager's lock.

#include "editor/EditorTestSupport.h"
#include "editor/dialog/EmbeddedDialogHost.h"
#include "editor/dialog/QelDialog.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using namespace editortest;

namespace
{
    using Lifecycle = EditorFixture;

    /** A stand-in for a dialog host or a call-out: it only notes when it is deleted. */
    struct DeletionProbe : public juce::Component
    {
        explicit DeletionProbe (bool& flagToSet) : flag (flagToSet) {}
        ~DeletionProbe() override { flag = true; }
        bool& flag;
    };

    /** After the editor has gone, nothing the processor or the host does may reach it. */
    void exerciseProcessorWithoutEditor (VortaneAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.7f);

        processor.inputMeterPosition = 0.5f;
        processor.triggerStateChanged();
        testing_support::pumpMessages (40);
    }

    /** Deletes the window as a host's thread does: under the message manager's lock, while the
        message thread runs its loop; `beforehand` runs under the same lock. */
    void destroyOnAnotherThreadHoldingTheMessageLock (std::unique_ptr<VortaneAudioProcessorEditor>& editor,
                                                      std::function<void()> beforehand = {})
    {
        std::atomic<bool> done { false };
        std::thread host ([&editor, &done, &beforehand]
        {
            const juce::MessageManagerLock lock;

            if (beforehand)
                beforehand();

            editor.reset();
            done = true;
        });

        while (! done)
            testing_support::pumpMessages (1);

        host.join();
    }

    /** Notes, when the first of the window's child controls is deleted, whether the window's timer
        still runs. */
    struct FirstChildGone : public juce::ComponentListener
    {
        explicit FirstChildGone (VortaneAudioProcessorEditor& e) : timer (e)
        {
            inside (e).versionLabel().addComponentListener (this);   // the last child control declared
        }

        void componentBeingDeleted (juce::Component&) override
        {
            timerRan = timer.isTimerRunning();
        }

        juce::Timer& timer;
        std::optional<bool> timerRan;
    };
}

TEST_F (Lifecycle, fiftyWindowsOpenAndCloseOnOneProcessor)
{
    editor.reset();

    for (int i = 0; i < 50; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        ASSERT_EQ (window->getWidth(), 512);

        // Alternate between closing at once and closing after the window's timer and posted calls ran.
        if (i % 2 == 1)
            testing_support::pumpMessages (20);

        window.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    exerciseProcessorWithoutEditor (processor);
}

TEST_F (Lifecycle, twoWindowsOnTwoProcessorsEachFollowTheirOwn)
{
    VortaneAudioProcessor secondProcessor;
    VortaneAudioProcessorEditor secondEditor (secondProcessor);

    setPlain ("vedoPedalVedo", 20.0f);
    secondProcessor.valueTreeState.getParameter ("vedoPedalVedo")->setValueNotifyingHost (0.9f);
    editor->timerCallback();
    secondEditor.timerCallback();

    EXPECT_FLOAT_EQ ((float) inside (*editor).vedoKnob().getValue(), 20.0f);
    EXPECT_FLOAT_EQ ((float) inside (secondEditor).vedoKnob().getValue(), 90.0f);

    // A drag in the second window moves only the second processor.
    recorder.clear();
    dragBy (inside (secondEditor).sensitivityKnob(), 0.0f, -50.0f);
    EXPECT_TRUE (recorder.all().empty());
    EXPECT_FLOAT_EQ (plain ("vedoPedalSensitivity"), 5.0f);
    EXPECT_GT (secondProcessor.valueTreeState.getRawParameterValue ("vedoPedalSensitivity")->load(), 5.0f);

    testing_support::pumpMessages (40);

    // Closing the first window leaves the second one working.
    editor.reset();
    secondProcessor.valueTreeState.getParameter ("vedoPedalVedo")->setValueNotifyingHost (0.1f);
    secondEditor.timerCallback();
    EXPECT_FLOAT_EQ ((float) inside (secondEditor).vedoKnob().getValue(), 10.0f);
    exerciseProcessorWithoutEditor (processor);
}

TEST_F (Lifecycle, closingWithDialogsOpenDeletesThemWithoutAResult)
{
    int results = 0;
    QelDialog::showConfirmDialog (editor.get(), "Delete Preset", "Sure?", "Delete", "Cancel", [&results] (int) { ++results; });
    QelDialog::showPresetNameDialog (editor.get(), "Save Preset", "Name", "My Preset", [&results] (int, juce::String) { ++results; });
    ASSERT_EQ (inside (*editor).dialogCount(), 2);

    // A close is already on its way when the window goes.
    auto* top = dynamic_cast<QelDialog::EmbeddedDialogHost*> (inside (*editor).topDialog().getComponent());
    ASSERT_NE (top, nullptr);
    top->close (1);

    juce::Component::SafePointer<juce::Component> lowest (inside (*editor).dialogStack().front().get());
    ASSERT_NE (lowest.getComponent(), nullptr);

    editor.reset();
    testing_support::pumpMessages (40);

    EXPECT_EQ (lowest.getComponent(), nullptr);
    EXPECT_EQ (results, 0);
    exerciseProcessorWithoutEditor (processor);
}

TEST_F (Lifecycle, aWindowDestroyedOnAnotherThreadHoldingTheMessageLockDeletesItsDialogsAndForgetsItsCallouts)
{
    bool dialogDeleted = false, calloutDeleted = false;
    inside (*editor).dialogStack().push_back (std::make_unique<DeletionProbe> (dialogDeleted));
    editor->addChildComponent (inside (*editor).dialogStack().back().get());
    inside (*editor).dialogCount() = 1;

    // A call-out that is no call-out box cannot be closed: it is only forgotten.
    auto callout = std::make_unique<DeletionProbe> (calloutDeleted);
    inside (*editor).presetCallout() = callout.get();

    testing_support::pumpMessages (20);
    destroyOnAnotherThreadHoldingTheMessageLock (editor);

    EXPECT_TRUE (dialogDeleted);
    EXPECT_FALSE (calloutDeleted);
    callout.reset();

    // Whatever the window had queued finds nothing when the message thread runs again.
    exerciseProcessorWithoutEditor (processor);
}

TEST_F (Lifecycle, theTeardownStopsTheTimerBeforeAnyChildGoesOnEitherThread)
{
    for (auto onAnotherThread : { false, true })
    {
        SCOPED_TRACE (onAnotherThread ? "another thread holding the message lock" : "the message thread");
        ASSERT_TRUE (editor->isTimerRunning());
        FirstChildGone watch (*editor);

        // The host moves a parameter just before the window goes: nothing of it may reach the window later.
        const auto moveAParameter = [this] { parameter ("vedoPedalVedo").setValueNotifyingHost (0.9f); };

        if (onAnotherThread)
        {
            destroyOnAnotherThreadHoldingTheMessageLock (editor, moveAParameter);
        }
        else
        {
            moveAParameter();
            editor.reset();
        }

        EXPECT_EQ (watch.timerRan, std::optional<bool> (false));

        exerciseProcessorWithoutEditor (processor);
        openEditor();
    }
}
