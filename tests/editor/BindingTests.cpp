// The controls bound to their parameters: host changes move the controls at the timer's next tick,
// user drags and clicks move the parameters inside one host gesture; double-click and Alt-click defaults; the delay
// control's callbacks; the small knobs' read-outs; the meters' sources.

#include "editor/EditorTestSupport.h"

#include <cmath>
#include <memory>
#include <thread>

using namespace editortest;

namespace
{
    using Bindings = EditorFixture;

    struct SliderBinding
    {
        const char* parameterID;
        juce::Slider& (*control) (VortaneAudioProcessorEditor&);
    };

    const SliderBinding sliderBindings[] {
        { "vedoPedalSensitivity", [] (VortaneAudioProcessorEditor& e) -> juce::Slider& { return inside (e).sensitivityKnob(); } },
        { "vedoPedalOutput",      [] (VortaneAudioProcessorEditor& e) -> juce::Slider& { return inside (e).outputKnob(); } },
        { "vedoPedalVedo",        [] (VortaneAudioProcessorEditor& e) -> juce::Slider& { return inside (e).vedoKnob(); } },
        { "inputGain",            [] (VortaneAudioProcessorEditor& e) -> juce::Slider& { return inside (e).inputFader(); } },
        { "outputGain",           [] (VortaneAudioProcessorEditor& e) -> juce::Slider& { return inside (e).outputFader(); } },
        { "hpfHz",                [] (VortaneAudioProcessorEditor& e) -> juce::Slider& { return inside (e).hpfKnob(); } },
        { "globalMix",            [] (VortaneAudioProcessorEditor& e) -> juce::Slider& { return inside (e).mixKnob(); } },
        { "lpfHz",                [] (VortaneAudioProcessorEditor& e) -> juce::Slider& { return inside (e).lpfKnob(); } },
    };

    struct ButtonBinding
    {
        const char* parameterID;
        juce::Button& (*control) (VortaneAudioProcessorEditor&);
    };

    const ButtonBinding buttonBindings[] {
        { "bypassOn",     [] (VortaneAudioProcessorEditor& e) -> juce::Button& { return inside (e).bypassButton(); } },
        { "wetPolarity",  [] (VortaneAudioProcessorEditor& e) -> juce::Button& { return inside (e).polarityButton(); } },
        { "filterButton", [] (VortaneAudioProcessorEditor& e) -> juce::Button& { return inside (e).filterPlacementButton(); } },
        { "channelMode",  [] (VortaneAudioProcessorEditor& e) -> juce::Button& { return inside (e).channelModeButton(); } },
    };

    /** The tolerance for comparing a control's value with its parameter's: a hundredth of a step of
        one thousandth of the range. */
    double toleranceOf (juce::RangedAudioParameter& p)
    {
        const auto& range = p.getNormalisableRange();
        return (range.end - range.start) * 1.0e-5;
    }

    std::vector<juce::String> parametersWithEvents (const ParameterRecorder& recorder)
    {
        std::vector<juce::String> ids;

        for (const auto& event : recorder.all())
            if (std::find (ids.begin(), ids.end(), event.parameterID) == ids.end())
                ids.push_back (event.parameterID);

        return ids;
    }
}

//==================================================================================================
TEST_F (Bindings, hostChangesMoveEveryBoundControlAtTheNextTick)
{
    for (const auto& binding : sliderBindings)
    {
        auto& p = parameter (binding.parameterID);

        for (auto normalised : { 0.25f, 0.8f })
        {
            // No parameter listener: the control waits for the tick.
            const auto before = binding.control (*editor).getValue();
            p.setValueNotifyingHost (normalised);
            EXPECT_EQ (binding.control (*editor).getValue(), before) << binding.parameterID;

            editor->timerCallback();
            EXPECT_NEAR (binding.control (*editor).getValue(), p.convertFrom0to1 (normalised), toleranceOf (p))
                << binding.parameterID << " at " << normalised;
        }
    }

    for (const auto& binding : buttonBindings)
    {
        for (auto on : { true, false, true })
        {
            parameter (binding.parameterID).setValueNotifyingHost (on ? 1.0f : 0.0f);
            editor->timerCallback();
            EXPECT_EQ (binding.control (*editor).getToggleState(), on) << binding.parameterID;
        }
    }
}

TEST_F (Bindings, changesFromTheHostsThreadReachTheControlsOnTheMessageThread)
{
    std::thread host ([this]
    {
        for (const auto& binding : sliderBindings)
            parameter (binding.parameterID).setValueNotifyingHost (0.3f);

        for (const auto& binding : buttonBindings)
            parameter (binding.parameterID).setValueNotifyingHost (1.0f);
    });
    host.join();

    // The window's own timer brings them, with nothing posted by the host's thread.
    const auto allFollowed = [this]
    {
        for (const auto& binding : sliderBindings)
        {
            auto& p = parameter (binding.parameterID);

            if (std::abs (binding.control (*editor).getValue() - p.convertFrom0to1 (0.3f)) > toleranceOf (p))
                return false;
        }

        for (const auto& binding : buttonBindings)
            if (! binding.control (*editor).getToggleState())
                return false;

        return true;
    };

    EXPECT_TRUE (testing_support::pumpUntil (allFollowed));
}

TEST_F (Bindings, draggingAControlMovesItsParameterInsideOneGesture)
{
    for (const auto& binding : sliderBindings)
    {
        SCOPED_TRACE (binding.parameterID);
        auto& p = parameter (binding.parameterID);
        auto& control = binding.control (*editor);
        p.setValueNotifyingHost (0.3f);
        editor->timerCallback();
        recorder.clear();

        // Upward: the knobs and the faders all turn up when dragged up.
        dragBy (control, 0.0f, -40.0f);

        EXPECT_TRUE (recorder.isOneGesture (binding.parameterID));
        EXPECT_EQ (parametersWithEvents (recorder), std::vector<juce::String> { binding.parameterID });
        EXPECT_GT (p.getValue(), 0.3f);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), control.getValue(), toleranceOf (p));

        // A wheel step is one gesture too, down from where the drag left it.
        const auto afterDrag = p.getValue();
        recorder.clear();
        const auto centre = control.getLocalBounds().getCentre().toFloat();
        control.mouseWheelMove (mouseEvent (control, centre, 0, centre), juce::MouseWheelDetails { 0.0f, -0.25f, false, false, false });

        EXPECT_TRUE (recorder.isOneGesture (binding.parameterID));
        EXPECT_LT (p.getValue(), afterDrag);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), control.getValue(), toleranceOf (p));
    }
}

TEST_F (Bindings, clickingAButtonFlipsItsParameterAsOneGesture)
{
    for (const auto& binding : buttonBindings)
    {
        SCOPED_TRACE (binding.parameterID);
        auto& p = parameter (binding.parameterID);
        auto& button = binding.control (*editor);

        for (auto expected : { 1.0f, 0.0f })
        {
            recorder.clear();
            click (button);

            const auto events = recorder.eventsOf (binding.parameterID);
            ASSERT_EQ (events.size(), 3u) << ParameterRecorder::describe (events);
            EXPECT_EQ (events[0].kind, ParameterEvent::begin);
            EXPECT_EQ (events[1].kind, ParameterEvent::value);
            EXPECT_EQ (events[1].normalised, expected);
            EXPECT_EQ (events[2].kind, ParameterEvent::end);
            EXPECT_EQ (p.getValue(), expected);
            EXPECT_EQ (button.getToggleState(), expected > 0.5f);
        }
    }

    // The two-item choices are on for their second item.
    click (inside (*editor).filterPlacementButton());
    EXPECT_EQ (processor.valueTreeState.getParameter ("filterButton")->getCurrentValueAsText(), "Post Pedal");
    click (inside (*editor).channelModeButton());
    EXPECT_EQ (processor.valueTreeState.getParameter ("channelMode")->getCurrentValueAsText(), "Dual Mono");
}

//==================================================================================================
TEST_F (Bindings, doubleClickAndAltClickReturnTheKnobsToTheirDefaults)
{
    struct Row { const char* parameterID; juce::Slider& knob; float defaultValue; };
    auto& e = *editor;

    // The faders' defaults come with their attachments; the knobs' are set by the editor as well.
    const auto in = inside (e);
    for (const auto& row : { Row { "vedoPedalSensitivity", in.sensitivityKnob(), 5.0f }, Row { "vedoPedalOutput", in.outputKnob(), 0.0f },
                             Row { "vedoPedalVedo", in.vedoKnob(), 50.0f }, Row { "hpfHz", in.hpfKnob(), 10.0f },
                             Row { "globalMix", in.mixKnob(), 100.0f }, Row { "lpfHz", in.lpfKnob(), 20000.0f },
                             Row { "inputGain", in.inputFader(), 0.0f }, Row { "outputGain", in.outputFader(), 0.0f } })
    {
        SCOPED_TRACE (row.parameterID);
        auto& p = parameter (row.parameterID);

        p.setValueNotifyingHost (0.3f);
        e.timerCallback();
        recorder.clear();
        doubleClick (row.knob);
        EXPECT_FLOAT_EQ (plain (row.parameterID), row.defaultValue);
        EXPECT_TRUE (recorder.isOneGesture (row.parameterID));

        p.setValueNotifyingHost (0.3f);
        e.timerCallback();
        recorder.clear();
        click (row.knob, leftButton | altKey);
        EXPECT_FLOAT_EQ (plain (row.parameterID), row.defaultValue);
        EXPECT_TRUE (recorder.isOneGesture (row.parameterID));
    }
}

//==================================================================================================
TEST_F (Bindings, delayCallbacksClampAndBracketTheirChangesInAGesture)
{
    auto& delay = inside (*editor).delayControl();
    ASSERT_TRUE (delay.getValue && delay.onValueChange && delay.onGestureStart && delay.onGestureEnd);

    struct Row { float given, expectedMs; };

    for (const auto& row : { Row { -1.0f, 0.0f }, Row { 7.0f, 6.0f }, Row { 2.5f, 2.5f }, Row { 6.0f, 6.0f },
                             Row { std::nanf (""), 0.0f }, Row { -0.0f, 0.0f } })
    {
        SCOPED_TRACE (row.given);
        setPlain ("msDelayForPhase", 3.0f);
        recorder.clear();

        delay.onGestureStart();
        delay.onValueChange (row.given);
        delay.onGestureEnd();

        EXPECT_TRUE (recorder.isOneGesture ("msDelayForPhase"));
        EXPECT_FLOAT_EQ (plain ("msDelayForPhase"), row.expectedMs);
        EXPECT_FLOAT_EQ (delay.getValue(), row.expectedMs);
    }

    // The host's value is what the control reads, in milliseconds.
    setPlain ("msDelayForPhase", 4.5f);
    EXPECT_FLOAT_EQ (delay.getValue(), 4.5f);
}

TEST_F (Bindings, draggingTheDelayFromZeroToTheTopSendsOneGestureOfValuesInRange)
{
    setPlain ("msDelayForPhase", 0.0f);
    recorder.clear();

    // Far beyond the full travel: the delay stops at 6 ms.
    drag (inside (*editor).delayControl(), { 30.0f, 16.0f }, { 30.0f, -1200.0f }, 20);

    ASSERT_TRUE (recorder.isOneGesture ("msDelayForPhase"));
    const auto events = recorder.eventsOf ("msDelayForPhase");

    for (const auto& event : events)
    {
        if (event.kind == ParameterEvent::value)
        {
            EXPECT_TRUE (event.normalised >= 0.0f && event.normalised <= 1.0f) << event.normalised;
        }
    }

    EXPECT_FLOAT_EQ (events[events.size() - 2].normalised, 1.0f);
    EXPECT_FLOAT_EQ (plain ("msDelayForPhase"), 6.0f);
}

//==================================================================================================
TEST_F (Bindings, smallKnobReadOutsFollowDragsOnly)
{
    auto& e = *editor;

    // The host moving a knob while nobody drags it leaves its read-out on the name.
    setPlain ("hpfHz", 400.0f);
    e.timerCallback();
    ASSERT_NEAR (inside (e).hpfKnob().getValue(), 400.0, 0.5);
    EXPECT_EQ (inside (e).hpfOverlay().displayState, SmallKnobTextOverlay::idle);

    struct Row { InteractiveSlider& knob; SmallKnobTextOverlay& overlay; const char* unit; };

    const auto in = inside (e);
    for (const auto& row : { Row { in.hpfKnob(), in.hpfOverlay(), "hz" }, Row { in.mixKnob(), in.mixOverlay(), "%" },
                             Row { in.lpfKnob(), in.lpfOverlay(), "hz" } })
    {
        SCOPED_TRACE (row.overlay.labelText);
        const auto centre = row.knob.getLocalBounds().getCentre().toFloat();
        row.knob.mouseDown (mouseEvent (row.knob, centre, leftButton, centre));
        EXPECT_EQ (row.overlay.displayState, SmallKnobTextOverlay::showing);

        row.knob.mouseDrag (mouseEvent (row.knob, centre + juce::Point<float> (0.0f, 30.0f), leftButton, centre));
        EXPECT_EQ (row.overlay.valueText, row.overlay.makeValueText());
        EXPECT_TRUE (row.overlay.valueText.endsWith (row.unit)) << row.overlay.valueText;

        const auto released = juce::Time::getMillisecondCounter();
        row.knob.mouseUp (mouseEvent (row.knob, centre + juce::Point<float> (0.0f, 30.0f), 0, centre));
        EXPECT_EQ (row.overlay.displayState, SmallKnobTextOverlay::holding);

        // Held for 1.5 s after the release, then back to the name.
        row.overlay.tick (released + 1400);
        EXPECT_EQ (row.overlay.displayState, SmallKnobTextOverlay::holding);
        row.overlay.tick (released + 1600);
        row.overlay.tick (released + 2000);
        EXPECT_EQ (row.overlay.displayState, SmallKnobTextOverlay::idle);
    }

    // The suffix the knobs append to their value texts.
    EXPECT_TRUE (inside (e).hpfKnob().getTextFromValue (100.0).endsWith ("Hz"));
    EXPECT_TRUE (inside (e).mixKnob().getTextFromValue (50.0).endsWith ("%"));
    EXPECT_TRUE (inside (e).lpfKnob().getTextFromValue (100.0).endsWith ("Hz"));
}

TEST_F (Bindings, metersReadTheProcessorsPositionsAndTheEditorsTransportCopy)
{
    auto& e = *editor;
    ASSERT_TRUE (inside (e).inputMeter().levelSource && inside (e).inputMeter().activeSource);
    ASSERT_TRUE (inside (e).outputMeter().levelSource && inside (e).outputMeter().activeSource);

    processor.inputMeterPosition = 0.625f;
    processor.outputMeterPosition = 0.25f;
    EXPECT_EQ (inside (e).inputMeter().levelSource(), 0.625f);
    EXPECT_EQ (inside (e).outputMeter().levelSource(), 0.25f);

    // The window copies the transport's state on the timer's slower tick.
    auto now = std::make_shared<juce::uint32> (0u);
    EditorTestAccess::setClock (e, [now] { return *now; });

    for (auto active : { false, true })
    {
        processor.transportActive = active;
        *now += 1000;
        e.timerCallback();
        EXPECT_EQ (inside (e).inputMeter().activeSource(), active);
        EXPECT_EQ (inside (e).outputMeter().activeSource(), active);
    }
}

TEST_F (Bindings, theAdvancedToggleFlipsOnEachClick)
{
    for (auto expected : { true, false })
    {
        click (inside (*editor).advancedToggleButton());
        EXPECT_EQ (inside (*editor).advancedToggleButton().getToggleState(), expected);
    }
}
