/*
 * Checks the processor's host-facing shell: the bus layouts it accepts, its fixed answers to host
 * queries, and how its state-change broadcasts reach listeners. The change tests drain the message
 * queue, attach a counting listener, trigger changes, then pump again before reading the count,
 * since callbacks arrive asynchronously on the message thread.
 */
#include "engine/VortaneAudioProcessor.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
    // Counts delivered callbacks, so the count shows how many broadcasts arrived, not how many
    // triggers were made.
    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    // Lets queued asynchronous messages run, so that pending change callbacks are delivered before
    // a count is read.
    void drainMessages()
    {
        testing_support::pumpMessages (30);
    }

    // One input and one output bus, the shape checkBusesLayoutSupported is asked about below.
    juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }
}

TEST (ProcessorShell, acceptsOnlyMatchingMonoOrStereoLayouts)
{
    VortaneAudioProcessor processor;
    using Set = juce::AudioChannelSet;

    struct Case { Set in, out; bool accepted; };
    const Case cases[] {
        { Set::mono(),   Set::mono(),   true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(),   Set::stereo(), false },
        { Set::stereo(), Set::mono(),   false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.in.getDescription() + " -> " + c.out.getDescription()).toStdString());
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted);
    }

    // After construction the processor has two input and two output channels.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorShell, answersTheSimpleHostQuestions)
{
    VortaneAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "VORTANE");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), processor.valueTreeState.getParameter ("bypassOn"));

    // One program; it has a name, which VST3 requires, and nothing changes it.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (ProcessorShell, coalescesChangeNotificationsFromManyThreads)
{
    VortaneAudioProcessor processor;
    ChangeCounter counter;
    // Drained before the listener is added, so that only the triggers below can be counted.
    drainMessages();
    processor.addChangeListener (&counter);

    std::vector<std::thread> threads;

    // Four threads make 400 triggers in all, and pumping afterwards delivers them as a single
    // callback.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&processor] { for (int i = 0; i < 100; ++i) processor.triggerStateChanged(); });

    for (auto& thread : threads)
        thread.join();

    drainMessages();
    EXPECT_EQ (counter.count, 1);

    // A trigger after the last delivery is a new broadcast, so the count reaches 2.
    processor.triggerStateChanged();
    drainMessages();
    EXPECT_EQ (counter.count, 2);

    processor.removeChangeListener (&counter);
}

TEST (ProcessorShell, destroyingTheProcessorDropsAQueuedNotification)
{
    ChangeCounter counter;

    {
        VortaneAudioProcessor processor;
        drainMessages();
        processor.addChangeListener (&counter);
        // Left queued; destroying the processor at the end of the scope must drop it, so the later
        // pump delivers nothing.
        processor.triggerStateChanged();
    }

    drainMessages();
    EXPECT_EQ (counter.count, 0);
}
