// The editor's timer: what a tick shows of bypass, the mode buttons and the bus layout; the limiter
// button's cycle; the level meters following audio processed on another thread; the button flashes.

#include "editor/EditorTestSupport.h"
#include "kit/Palette.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace editortest;
using testing_support::pumpUntil;

namespace
{
    using Sync = EditorFixture;

    juce::AudioProcessor::BusesLayout monoLayout()
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        return mono;
    }

    /** Makes the next tick run its 33 ms part too: bus layout, transport copy and meters. */
    void tickWithSlowRefresh (VortaneAudioProcessorEditor& e)
    {
        inside (e).lastSlowRefreshMs() = juce::Time::getMillisecondCounter() - 100;
        e.timerCallback();
    }
}

TEST_F (Sync, aTickWithBypassOnHidesTheLedAndFadesTheDimmerInAndBypassOffReversesBoth)
{
    auto& e = *editor;
    ASSERT_TRUE (inside (e).ledImageComponent().isVisible());
    ASSERT_FALSE (inside (e).bypassDimmer().isVisible());

    setPlain ("bypassOn", 1.0f);
    e.timerCallback();

    EXPECT_FALSE (inside (e).ledImageComponent().isVisible());
    ASSERT_TRUE (inside (e).bypassDimmer().isVisible());
    const auto fadeInStart = inside (e).bypassDimmer().startMs;
    e.tickAnimations (fadeInStart + 100);
    EXPECT_NEAR (inside (e).bypassDimmer().getAlpha(), 0.36f, 0.01f);
    e.tickAnimations (fadeInStart + 1000);
    EXPECT_NEAR (inside (e).bypassDimmer().getAlpha(), 0.72f, 0.005f);

    // The dimmer sits above the pedal's controls but under the header.
    const auto z = [&e] (juce::Component& c) { return e.getIndexOfChildComponent (&c); };
    EXPECT_GT (z (inside (e).bypassDimmer()), z (inside (e).vedoKnob()));
    EXPECT_LT (z (inside (e).bypassDimmer()), z (inside (e).presetDisplayButton()));

    // The tick's own animation step reads the real clock, which the stamps above have run ahead
    // of; from here the sync alone stands for the tick.
    setPlain ("bypassOn", 0.0f);
    e.syncFromParameters();

    EXPECT_TRUE (inside (e).ledImageComponent().isVisible());
    EXPECT_NEAR (inside (e).bypassDimmer().fromAlpha, 0.72f, 0.005f);
    const auto fadeOutStart = inside (e).bypassDimmer().startMs;
    e.tickAnimations (fadeOutStart + 100);
    EXPECT_NEAR (inside (e).bypassDimmer().getAlpha(), 0.36f, 0.01f);
    e.tickAnimations (fadeOutStart + 200);
    EXPECT_FALSE (inside (e).bypassDimmer().isVisible());

    // On and off again inside the fade-in: the fade-out starts from the alpha reached, not the peak.
    setPlain ("bypassOn", 1.0f);
    e.timerCallback();
    e.tickAnimations (inside (e).bypassDimmer().startMs + 50);
    const auto reached = inside (e).bypassDimmer().getAlpha();
    setPlain ("bypassOn", 0.0f);
    e.syncFromParameters();
    EXPECT_NEAR (inside (e).bypassDimmer().fromAlpha, reached, 0.005f);
    EXPECT_NEAR (reached, 0.18f, 0.01f);
}

TEST_F (Sync, theFirstSyncStylesEveryButtonFromTheParameters)
{
    struct Case
    {
        float limiter, filters, polarity, channelMode;
        const char* limiterText;
        const char* filterText;
        const char* polarityText;
        const char* channelText;
    };

    // The buttons are built with texts of their own; only the first sync can make them true.
    for (const auto& c : { Case { 0.0f, 0.0f, 0.0f, 0.0f, "OFF", "FILTERS: PRE", "PH 0", "STEREO" },
                           Case { 1.0f, 1.0f, 1.0f, 1.0f, "SAFE", "FILTERS: POST", "PH 180", "DUAL MONO" },
                           Case { 2.0f, 0.0f, 1.0f, 0.0f, "AGGRO", "FILTERS: PRE", "PH 180", "STEREO" } })
    {
        editor.reset();
        setPlain ("limiterButton", c.limiter);
        setPlain ("filterButton", c.filters);
        setPlain ("wetPolarity", c.polarity);
        setPlain ("channelMode", c.channelMode);
        auto& e = openEditor();

        SCOPED_TRACE (c.limiterText);
        EXPECT_EQ (inside (e).limiterModeButton().getButtonText(), c.limiterText);
        EXPECT_EQ (inside (e).filterPlacementButton().getButtonText(), c.filterText);
        EXPECT_EQ (inside (e).polarityButton().getButtonText(), c.polarityText);
        EXPECT_EQ (inside (e).channelModeButton().getButtonText(), c.channelText);
        EXPECT_EQ (inside (e).channelModeButton().getToggleState(), c.channelMode > 0.5f);
        EXPECT_EQ (inside (e).shortcutsButton().getToggleState(), processor.uiShortcutsEnabled.load());

        // With bypass off the dimmer is left alone.
        EXPECT_FALSE (inside (e).bypassDimmer().isVisible());
        EXPECT_TRUE (inside (e).ledImageComponent().isVisible());
    }

    // Light fills show dark text; a dark fill white text.
    EXPECT_EQ (inside (*editor).limiterModeButton().customFill, Palette::silver);
    EXPECT_EQ (inside (*editor).limiterModeButton().customText, Palette::charcoal);
    EXPECT_EQ (inside (*editor).filterPlacementButton().customFill, Palette::charcoal);
    EXPECT_EQ (inside (*editor).polarityButton().customFill, Palette::silver);
}

TEST_F (Sync, aNewEditorOnABypassedProcessorStartsDimmed)
{
    editor.reset();
    setPlain ("bypassOn", 1.0f);
    auto& e = openEditor();

    EXPECT_FALSE (inside (e).ledImageComponent().isVisible());
    EXPECT_TRUE (inside (e).bypassDimmer().isVisible());
    EXPECT_EQ (inside (e).bypassDimmer().mode, EphemeralOverlay::fadeInHold);
}

TEST_F (Sync, aTickFollowsModeChangesFromTheHost)
{
    auto& e = *editor;

    setPlain ("limiterButton", 2.0f);
    setPlain ("filterButton", 1.0f);
    setPlain ("channelMode", 1.0f);
    e.timerCallback();

    EXPECT_EQ (inside (e).limiterModeButton().getButtonText(), "AGGRO");
    EXPECT_EQ (inside (e).filterPlacementButton().getButtonText(), "FILTERS: POST");
    EXPECT_EQ (inside (e).channelModeButton().getButtonText(), "DUAL MONO");
    EXPECT_TRUE (inside (e).channelModeButton().getToggleState());
}

TEST_F (Sync, aMonoBusReadsMonoAndTakesNoClicks)
{
    editor.reset();
    ASSERT_TRUE (processor.setBusesLayout (monoLayout()));
    setPlain ("channelMode", 1.0f);
    auto& e = openEditor();
    e.setVisible (true);
    e.setAdvancedPanelVisible (true);

    const auto checkMono = [&e]
    {
        EXPECT_EQ (inside (e).channelModeButton().getButtonText(), "MONO");
        EXPECT_FALSE (inside (e).channelModeButton().getClickingTogglesState());
        EXPECT_EQ (inside (e).channelModeButton().customText, Palette::grey);
        EXPECT_EQ (inside (e).channelModeButton().hoverValue, 0.0f);

        // A click where the button lies reaches the panel behind it, not the button.
        const auto centre = inside (e).channelModeButton().getBounds().getCentre() + inside (e).advancedPanel().getPosition();
        EXPECT_EQ (e.getComponentAt (centre), &inside (e).advancedPanel());
    };

    checkMono();

    // "channelMode" moving from the host does not bring the stereo texts back.
    setPlain ("channelMode", 0.0f);
    e.timerCallback();
    checkMono();

    // The bus is read again every 33 ms: the host switching to stereo wakes the button.
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (stereo));
    tickWithSlowRefresh (e);

    EXPECT_EQ (inside (e).inputChannels(), 2);
    EXPECT_EQ (inside (e).channelModeButton().getButtonText(), "STEREO");
    EXPECT_TRUE (inside (e).channelModeButton().getClickingTogglesState());
    EXPECT_EQ (e.getComponentAt (inside (e).channelModeButton().getBounds().getCentre() + inside (e).advancedPanel().getPosition()),
              &inside (e).channelModeButton());

    // And back to mono while the window is open.
    ASSERT_TRUE (processor.setBusesLayout (monoLayout()));
    tickWithSlowRefresh (e);
    checkMono();
}

TEST_F (Sync, threeLimiterClicksCycleOffSafeAggroWithOneGestureEach)
{
    auto& e = *editor;
    ASSERT_EQ (inside (e).limiterModeButton().getButtonText(), "OFF");

    for (const auto* expected : { "SAFE", "AGGRO", "OFF" })
    {
        recorder.clear();
        click (inside (e).limiterModeButton());

        EXPECT_EQ (inside (e).limiterModeButton().getButtonText(), expected);
        EXPECT_TRUE (recorder.isOneGesture ("limiterButton"));
        EXPECT_EQ (recorder.count ("limiterButton", ParameterEvent::value), 1);
    }

    EXPECT_EQ (plain ("limiterButton"), 0.0f);
}

TEST_F (Sync, metersFollowTheProcessorFedOnAnotherThread)
{
    processor.prepareToPlay (48000.0, 480);
    std::atomic<bool> running { true };

    // A host's audio thread: a steady sine at half scale, in blocks of 10 ms.
    std::thread audio ([this, &running]
    {
        juce::AudioBuffer<float> block (2, 480);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (running)
        {
            for (int i = 0; i < block.getNumSamples(); ++i, phase += 2.0 * juce::MathConstants<double>::pi * 200.0 / 48000.0)
                for (int channel = 0; channel < 2; ++channel)
                    block.setSample (channel, i, 0.5f * (float) std::sin (phase));

            processor.processBlock (block, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    });

    auto& e = *editor;
    const auto near = [] (float shown, float processorPosition) { return std::abs (shown - processorPosition) < 0.03f; };

    // The processor's positions settle; the meters catch up with them on the editor's own timer.
    const auto followed = pumpUntil ([&]
    {
        return processor.inputMeterPosition > 0.1f
               && near (inside (e).inputMeter().displayLevel, processor.inputMeterPosition)
               && near (inside (e).outputMeter().displayLevel, processor.outputMeterPosition);
    });

    EXPECT_TRUE (followed) << inside (e).inputMeter().displayLevel << " shown for " << processor.inputMeterPosition.load();
    EXPECT_TRUE (inside (e).transportActiveCopy());

    running = false;
    audio.join();

    // With the audio gone both fall back to zero.
    EXPECT_TRUE (pumpUntil ([&] { return inside (e).inputMeter().displayLevel < 0.0005f && inside (e).outputMeter().displayLevel < 0.0005f; }))
        << inside (e).inputMeter().displayLevel << " shown for " << processor.inputMeterPosition.load();
    EXPECT_EQ (processor.inputMeterPosition.load(), 0.0f);
}

TEST_F (Sync, aModifiedSlotMarksTheDisplayAtTheNextTick)
{
    auto& e = *editor;
    ASSERT_EQ (inside (e).presetDisplayButton().getButtonText(), " Default ");

    setPlain ("vedoPedalSensitivity", 8.0f);
    ASSERT_TRUE (processor.slotDirty[0]);
    e.timerCallback();
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Default * ");

    setPlain ("vedoPedalSensitivity", 5.0f);
    e.timerCallback();
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Default ");
}

TEST_F (Sync, aHostStateThatSwitchesTheShortcutsShowsOnTheirButtonAtTheNextTick)
{
    auto& e = *editor;
    ASSERT_TRUE (inside (e).shortcutsButton().getToggleState());

    for (auto enabled : { false, true })
    {
        const auto state = testing_support::editedState (testing_support::saveState (processor), [enabled] (juce::XmlElement& root)
        {
            root.setAttribute ("uiShortcutsEnabled", enabled ? 1 : 0);
        });

        testing_support::restoreState (processor, state);
        ASSERT_EQ (processor.uiShortcutsEnabled.load(), enabled);
        e.timerCallback();

        EXPECT_EQ (inside (e).shortcutsButton().getToggleState(), enabled);
        EXPECT_EQ (inside (e).shortcutsButton().customFill, enabled ? Palette::accent : Palette::charcoal);
    }
}

TEST_F (Sync, flashesCoverTheButtonInItsOwnParent)
{
    auto& e = *editor;

    e.flashButton (inside (e).nextPresetButton(), 0.4f);
    EXPECT_EQ (inside (e).buttonFlash().getParentComponent(), &e);
    EXPECT_EQ (inside (e).buttonFlash().getBounds(), inside (e).nextPresetButton().getBounds());
    EXPECT_EQ (inside (e).buttonFlash().flashColour, juce::Colour (0xffffffff));
    EXPECT_EQ (inside (e).buttonFlash().peakAlpha, 0.4f);
    EXPECT_EQ (inside (e).buttonFlash().repeatsLeft, 1);
    EXPECT_TRUE (inside (e).buttonFlash().roundTopRight && ! inside (e).buttonFlash().roundTopLeft);
    EXPECT_EQ (e.getIndexOfChildComponent (&inside (e).buttonFlash()), e.getNumChildComponents() - 1);

    // A button inside a panel is flashed there, above its neighbours; a peak above 1 is cut to 1.
    e.flashButton (inside (e).manualButton(), 3.0f);
    EXPECT_EQ (inside (e).buttonFlash().getParentComponent(), &inside (e).infoPanel());
    EXPECT_EQ (inside (e).buttonFlash().getBounds(), inside (e).manualButton().getBounds());
    EXPECT_EQ (inside (e).buttonFlash().peakAlpha, 1.0f);
    EXPECT_EQ (e.getIndexOfChildComponent (&inside (e).buttonFlash()), -1);

    // Any slot but A or B means the one not active: B while A is.
    for (auto slot : { -1, 1, 7 })
    {
        e.flashSlotButton (slot);
        EXPECT_EQ (inside (e).buttonFlash().getParentComponent(), &e);
        EXPECT_EQ (inside (e).buttonFlash().getBounds(), inside (e).slotBButton().getBounds()) << slot;
        EXPECT_EQ (inside (e).buttonFlash().flashColour, Palette::warning);
        EXPECT_EQ (inside (e).buttonFlash().repeatsLeft, 2);
        EXPECT_EQ (inside (e).buttonFlash().peakAlpha, 0.4f);
    }

    e.flashSlotButton (0);
    EXPECT_EQ (inside (e).buttonFlash().getBounds(), inside (e).slotAButton().getBounds());

    // Two pulses of 60 ms in and 260 ms out: still lit after the first, gone after the second.
    const auto start = inside (e).buttonFlash().startMs;
    e.tickAnimations (start + 60);
    e.tickAnimations (start + 320);
    e.tickAnimations (start + 330);
    EXPECT_TRUE (inside (e).buttonFlash().isVisible());
    EXPECT_EQ (inside (e).buttonFlash().repeatsLeft, 1);
}
