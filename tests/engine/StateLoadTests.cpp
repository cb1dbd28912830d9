#include "engine/ParameterLayout.h"
#include "engine/ProcessorTestAccess.h"
#include "engine/StateLoadGate.h"
#include "engine/VortaneAudioProcessor.h"
#include "support/StateLoads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace
{
    using Access = VortaneAudioProcessorTestAccess;
    using namespace testing_support;

    constexpr int blockSize = 128;

    /** A parameter listener that fails: a listener of the host's or an allocation that throws. */
    struct ThrowingListener : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override { throw std::runtime_error ("listener failed"); }
    };

    juce::AudioBuffer<float> sineBlock()
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, 0.5f * std::sin (0.13f * (float) i));

        return block;
    }

    juce::AudioBuffer<float> processed (VortaneAudioProcessor& p)
    {
        auto block = sineBlock();
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
        return block;
    }
}

// Loads nest on one thread (a switch applies a state inside its own load) and end on every way out.
TEST (StateLoadGate, theSequenceIsOddWhileAnyLoadRunsAndEvenAfterEveryWayOut)
{
    StateLoadGate gate;
    EXPECT_FALSE (gate.isLoading());
    const auto start = gate.sequence();

    {
        const StateLoadGate::Load outer (gate);
        EXPECT_TRUE (gate.isLoading());

        {
            const StateLoadGate::Load inner (gate);
            EXPECT_TRUE (gate.isLoading());
        }

        EXPECT_TRUE (gate.isLoading()) << "the outer load still runs";

        const StateLoadGate::Turn turn (gate);
        EXPECT_TRUE (gate.isLoading());
    }

    EXPECT_EQ (gate.sequence(), start + 2) << "one outermost load: one rise and one fall";

    EXPECT_THROW (
        {
            const StateLoadGate::Load load (gate);
            throw std::runtime_error ("load failed");
        },
        std::runtime_error);

    EXPECT_FALSE (gate.isLoading());
    EXPECT_EQ (gate.sequence(), start + 4);
}

// A listener throws while each kind of load replaces the tree. Afterwards host automation, the
// bypass and the modified marker must work as before: nothing of the failed load stays raised.
TEST (StateLoads, aLoadThatThrowsHalfWayLeavesAutomationAndBypassReachingTheAudio)
{
    for (const auto& kind : loadKinds())
    {
        SCOPED_TRACE (kind.name);
        LoadBench bench;
        ASSERT_TRUE (bench.presetLoads);
        auto& p = bench.p;
        p.setRateAndBufferSizeDetails (48000.0, blockSize);
        p.prepareToPlay (48000.0, blockSize);
        processed (p);

        // Every load kind moves hpfHz, whose listener throws.
        ThrowingListener thrower;
        p.valueTreeState.addParameterListener (ParamIds::hpfHz, &thrower);
        EXPECT_THROW (kind.run (bench), std::runtime_error);
        p.valueTreeState.removeParameterListener (ParamIds::hpfHz, &thrower);

        EXPECT_FALSE (Access::chainLoadGate (p).isLoading());

        // Automation reaches the chain and marks the active slot modified.
        const auto slot = p.getActiveSlot();
        p.captureSlotBaseline (slot);
        ASSERT_FALSE (p.slotDirty[slot]);
        setPlainValue (p, ParamIds::outputGain, 15.0f);
        EXPECT_TRUE (p.slotDirty[slot]);

        processed (p);
        EXPECT_EQ (Access::chainLatchedControls (p), Access::chainLiveControls (p));

        // The bypass fades the output to the dry input in 20 ms; after that each block is the input.
        setPlainValue (p, ParamIds::bypassOn, 1.0f);

        for (int i = 0; i < 20; ++i)
            processed (p);

        const auto input = sineBlock();
        const auto output = processed (p);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (output.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * blockSize), 0) << ch;
    }
}
