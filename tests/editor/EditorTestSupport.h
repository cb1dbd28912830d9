#pragma once

#include "editor/EditorTestAccess.h"
#include "editor/VortaneAudioProcessorEditor.h"
#include "engine/VortaneAudioProcessor.h"
#include "editor/ScopedPresetHome.h"
#include "support/HostState.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/* The editor tests' shared fixture: a processor whose preset store lives in a folder of its own, its
   editor, and a listener on every parameter that records values and begin/end gestures, so that a
   test reads as a user action and its effect. Plus the synthesised mouse input the tests act with. */
namespace editortest
{
    //==============================================================================================
    /** What the host hears from the parameters: every value change and every gesture, in order. */
    struct ParameterEvent
    {
        enum Kind { begin, value, end };

        Kind kind;
        juce::String parameterID;
        float normalised = 0.0f;
    };

    class ParameterRecorder : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit ParameterRecorder (juce::AudioProcessor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }

        ~ParameterRecorder() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }

        void clear()
        {
            const juce::ScopedLock lock (eventLock);
            events.clear();
        }

        /** The events of one parameter, in order. */
        std::vector<ParameterEvent> eventsOf (const juce::String& parameterID) const
        {
            const juce::ScopedLock lock (eventLock);
            std::vector<ParameterEvent> result;

            for (const auto& event : events)
                if (event.parameterID == parameterID)
                    result.push_back (event);

            return result;
        }

        std::vector<ParameterEvent> all() const
        {
            const juce::ScopedLock lock (eventLock);
            return events;
        }

        int count (const juce::String& parameterID, ParameterEvent::Kind kind) const
        {
            int n = 0;

            for (const auto& event : eventsOf (parameterID))
                n += event.kind == kind ? 1 : 0;

            return n;
        }

        /** Exactly one begin, first, and one end, last, with at least one value change between. */
        ::testing::AssertionResult isOneGesture (const juce::String& parameterID) const
        {
            const auto list = eventsOf (parameterID);

            if (list.size() < 3)
                return ::testing::AssertionFailure() << parameterID << ": " << list.size() << " events, " << describe (list);

            if (list.front().kind != ParameterEvent::begin || list.back().kind != ParameterEvent::end)
                return ::testing::AssertionFailure() << parameterID << " not bracketed by one gesture: " << describe (list);

            for (size_t i = 1; i + 1 < list.size(); ++i)
                if (list[i].kind != ParameterEvent::value)
                    return ::testing::AssertionFailure() << parameterID << " has a nested gesture: " << describe (list);

            return ::testing::AssertionSuccess();
        }

        static std::string describe (const std::vector<ParameterEvent>& list)
        {
            juce::String text;

            for (const auto& event : list)
                text << (event.kind == ParameterEvent::begin ? "begin " : event.kind == ParameterEvent::end ? "end " : juce::String (event.normalised) + " ");

            return text.toStdString();
        }

    private:
        void parameterValueChanged (int index, float newValue) override
        {
            record (index, ParameterEvent::value, newValue);
        }

        void parameterGestureChanged (int index, bool starting) override
        {
            record (index, starting ? ParameterEvent::begin : ParameterEvent::end, 0.0f);
        }

        // Any thread: the host may move a parameter from its own thread.
        void record (int index, ParameterEvent::Kind kind, float normalised)
        {
            juce::String id;

            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
                id = withID->paramID;

            const juce::ScopedLock lock (eventLock);
            events.push_back ({ kind, id, normalised });
        }

        juce::AudioProcessor& processor;
        juce::CriticalSection eventLock;
        std::vector<ParameterEvent> events;
    };

    //==============================================================================================
    // Synthesised mouse input, delivered straight to the component as JUCE would deliver it.
    using testing_support::leftButton;
    using testing_support::rightButton;
    using testing_support::altKey;
    using testing_support::shiftKey;
    using testing_support::mouseEvent;

    /** Press at `from`, drag through `steps` equal moves to `to`, release there. */
    inline void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, int steps = 8, int extraModifiers = 0)
    {
        target.mouseDown (mouseEvent (target, from, leftButton | extraModifiers, from));

        for (int i = 1; i <= steps; ++i)
            target.mouseDrag (mouseEvent (target, from + (to - from) * ((float) i / (float) steps), leftButton | extraModifiers, from));

        target.mouseUp (mouseEvent (target, to, extraModifiers, from));
    }

    /** A drag from the component's centre by (dx, dy). */
    inline void dragBy (juce::Component& target, float dx, float dy, int steps = 8)
    {
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        drag (target, centre, centre + juce::Point<float> (dx, dy), steps);
    }

    inline void click (juce::Component& target, int modifiers = leftButton)
    {
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        target.mouseDown (mouseEvent (target, centre, modifiers, centre));
        target.mouseUp (mouseEvent (target, centre, modifiers & ~(leftButton | rightButton), centre));
    }

    inline void doubleClick (juce::Component& target)
    {
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        target.mouseDoubleClick (mouseEvent (target, centre, leftButton, centre, 2));
    }

    //==============================================================================================
    /** A processor on a preset store of its own, a recorder on its parameters, and its editor. */
    class EditorFixture : public ::testing::Test
    {
    public:
        EditorFixture() { openEditor(); }
        ~EditorFixture() override { editor.reset(); }

        /** Closes any open editor and opens a new one on the same processor. */
        VortaneAudioProcessorEditor& openEditor()
        {
            editor.reset();
            editor = std::make_unique<VortaneAudioProcessorEditor> (processor);
            return *editor;
        }

        juce::RangedAudioParameter& parameter (const juce::String& parameterID)
        {
            auto* p = processor.valueTreeState.getParameter (parameterID);
            EXPECT_NE (p, nullptr) << parameterID;
            return *p;
        }

        /** The parameter's value in its own units. */
        float plain (const juce::String& parameterID)
        {
            auto& p = parameter (parameterID);
            return p.convertFrom0to1 (p.getValue());
        }

        /** The preset name the processor holds for a slot. */
        juce::String slotName (int slot) const
        {
            juce::String names[2];
            processor.getSlotPresetNames (names[0], names[1]);
            return names[juce::jlimit (0, 1, slot)];
        }

        juce::String activeSlotName() const { return slotName (processor.getActiveSlot()); }

        /** Names the active slot, as a loaded preset or a restored host state would. */
        void nameActiveSlot (const juce::String& name) { processor.setSlotPresetName (processor.getActiveSlot(), name); }

        /** Sets a parameter in its own units, as host automation does (no gesture). */
        void setPlain (const juce::String& parameterID, float value)
        {
            auto& p = parameter (parameterID);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        }

        /** This processor's state as another instance saved it with B active, restored as a host
            reloads a project: the slots stay, B becomes the active one. */
        void restoreStateWithBActive()
        {
            VortaneAudioProcessor saved;
            saved.prepareToPlay (48000.0, 512);
            testing_support::restoreState (saved, testing_support::saveState (processor));
            saved.selectSlotB();
            testing_support::restoreState (processor, testing_support::saveState (saved));
        }

        ScopedPresetHome home;
        VortaneAudioProcessor processor;
        ParameterRecorder recorder { processor };
        std::unique_ptr<VortaneAudioProcessorEditor> editor;
    };
}
