#include "engine/ParameterLayout.h"
#include "engine/VortaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    constexpr int stateRounds = 150;

    void expectThirteenParameters (VortaneAudioProcessor& p, int slot)
    {
        juce::ValueTree tree;
        ASSERT_TRUE (p.readSlotTree (slot, tree)) << slot;
        EXPECT_EQ (tree.getNumChildren(), VortaneAudioProcessor::numSlotParams) << slot;

        for (const auto& child : tree)
            EXPECT_NE (child.getProperty ("id").toString(), ParamIds::bypassOn) << slot;
    }
}

// Host automation moves every parameter on one thread, as the audio thread does, while another
// thread saves and restores the host state, switches, copies and resets slots.
TEST (SlotThreads, automationRacingStateAndSlotOperationsLeavesConsistentSlots)
{
    VortaneAudioProcessor p;
    ASSERT_TRUE (p.resetSlotToDefaults (1));
    p.setSlotPresetAndBaseline (0, "User/Start");

    std::atomic<bool> stop { false };
    std::atomic<int> automationRounds { 0 };

    std::thread automation ([&]
    {
        juce::Random random (1234);
        const auto parameters = p.getParameters();

        while (! stop)
        {
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (random.nextFloat());

            ++automationRounds;
        }
    });

    std::thread host ([&]
    {
        while (automationRounds.load() < 5)
            std::this_thread::yield();

        juce::MemoryBlock state, slot;
        juce::ValueTree tree;

        for (int round = 0; round < stateRounds; ++round)
        {
            p.getStateInformation (state);
            p.setStateInformation (state.getData(), (int) state.getSize());

            if (round % 2 == 0)
                p.selectSlotB();
            else
                p.selectSlotA();

            if (round % 5 == 0)
                p.copyActiveSlotToOther();

            if (round % 7 == 0)
                p.resetSlotToDefaults (1 - p.getActiveSlot());

            if (round % 3 == 0)
                p.setSlotPresetName (round % 2, "User/Round " + juce::String (round));

            p.readSlotState (0, slot);
            p.readSlotTree (1, tree);
        }

        stop = true;
    });

    host.join();
    automation.join();

    EXPECT_GT (automationRounds.load(), 5);
    expectThirteenParameters (p, 0);
    expectThirteenParameters (p, 1);

    // What the racing threads left behind saves and restores exactly.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    VortaneAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (restored.isStateA.load(), p.isStateA.load());

    juce::String namesA[2], namesB[2];
    p.getSlotPresetNames (namesA[0], namesA[1]);
    restored.getSlotPresetNames (namesB[0], namesB[1]);

    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ (namesA[s], namesB[s]) << s;
        EXPECT_EQ (restored.joinSlotBaseline (s), p.joinSlotBaseline (s)) << s;

        juce::MemoryBlock original, copy;
        ASSERT_TRUE (p.readSlotState (s, original)) << s;
        ASSERT_TRUE (restored.readSlotState (s, copy)) << s;
        EXPECT_TRUE (original == copy) << s;
    }
}
