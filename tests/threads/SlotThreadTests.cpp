#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"
#include "engine/VortaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace
{
    constexpr int stateRounds = 150;
    constexpr int switchRounds = 100;
    constexpr int firstPreparationRuns = 400;

    /** The 13 stored values of a slot, by parameter ID. */
    using Setting = std::map<juce::String, double>;

    Setting settingOf (VortaneAudioProcessor& p, int slot)
    {
        Setting setting;
        juce::ValueTree tree;

        if (p.readSlotTree (slot, tree))
            for (const auto& child : tree)
                setting[child.getProperty ("id").toString()] = child.getProperty ("value");

        return setting;
    }

    bool sameSetting (const Setting& a, const Setting& b)
    {
        if (a.size() != b.size())
            return false;

        for (const auto& [id, value] : a)
            if (b.count (id) == 0 || std::abs (b.at (id) - value) > 1.0e-6 * juce::jmax (1.0, std::abs (value)))
                return false;

        return true;
    }

    void setPlain (VortaneAudioProcessor& p, const char* id, float plain)
    {
        auto* parameter = p.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    /** Slot A and slot B with settings of their own, A active. */
    void makeTwoSettings (VortaneAudioProcessor& p)
    {
        setPlain (p, ParamIds::inputGain, 6.0f);
        setPlain (p, ParamIds::hpfHz, 120.0f);
        setPlain (p, ParamIds::globalMix, 70.0f);
        p.resetSlotToDefaults (1);
        p.selectSlotB();
        setPlain (p, ParamIds::inputGain, -6.0f);
        setPlain (p, ParamIds::lpfHz, 5000.0f);
        setPlain (p, ParamIds::limiterMode, 2.0f);
        p.selectSlotA();
    }

    void waitFor (const std::atomic<bool>& flag)
    {
        while (! flag.load())
            std::this_thread::yield();
    }

    void spinFor (std::chrono::nanoseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;

        while (std::chrono::steady_clock::now() < end)
        {
        }
    }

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

// A host saving in a loop while the user switches, copies and resets slots. Slot A is never
// written but by leaving it, so every saved state must hold A's own setting in slot A and one of
// the settings that the operations put into B; a save that fell inside a switch used to file B's
// live setting as A's.
TEST (SlotThreads, hostSavesRacingSlotOperationsNeverMixTheSlots)
{
    VortaneAudioProcessor p;
    makeTwoSettings (p);

    const auto settingA = settingOf (p, 0);
    const auto settingB = settingOf (p, 1);
    juce::MemoryBlock blobB;
    ASSERT_TRUE (p.readSlotState (1, blobB));

    VortaneAudioProcessor fresh;
    ASSERT_TRUE (fresh.resetSlotToDefaults (1));
    const auto defaults = settingOf (fresh, 1);
    ASSERT_FALSE (sameSetting (settingA, settingB));
    ASSERT_FALSE (sameSetting (settingA, defaults));

    std::atomic<bool> started { false }, stop { false };
    std::vector<juce::MemoryBlock> saves;

    std::thread host ([&]
    {
        juce::MemoryBlock state;
        started = true;

        while (! stop)
        {
            p.getStateInformation (state);
            saves.push_back (state);
        }
    });

    std::thread user ([&]
    {
        waitFor (started);

        for (int round = 0; round < switchRounds; ++round)
        {
            p.selectSlotB();
            p.selectSlotA();
            p.copySlot (0, 1);
            p.selectSlotB();
            p.resetSlotToDefaults (1);
            p.selectSlotA();
            p.writeSlotState (1, blobB);
        }

        stop = true;
    });

    user.join();
    host.join();
    ASSERT_FALSE (saves.empty());

    // Most saves repeat one another; each different one is restored into a fresh instance.
    std::set<juce::String> distinct;

    for (const auto& state : saves)
        distinct.insert (state.toBase64Encoding());

    int mixed = 0;

    for (const auto& text : distinct)
    {
        juce::MemoryBlock state;
        ASSERT_TRUE (state.fromBase64Encoding (text));

        VortaneAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());

        const auto a = settingOf (restored, 0);
        const auto b = settingOf (restored, 1);

        if (! sameSetting (a, settingA)
              || ! (sameSetting (b, settingB) || sameSetting (b, settingA) || sameSetting (b, defaults)))
            ++mixed;
    }

    EXPECT_EQ (mixed, 0) << "of " << distinct.size() << " different states in " << saves.size() << " saves";
}

// The first preparation fills the empty slots from the live state. A host state restored on
// another thread at the same moment must keep both of its slots. The preparation starts at a range
// of offsets behind the restore, up to twice as long as a restore takes, so that some runs land
// inside the fill.
TEST (SlotThreads, aStateRestoredDuringTheFirstPreparationKeepsItsSlots)
{
    VortaneAudioProcessor source;
    makeTwoSettings (source);
    const auto settingA = settingOf (source, 0);
    const auto settingB = settingOf (source, 1);

    juce::MemoryBlock state;
    source.getStateInformation (state);

    // The quickest of a few restores on this build, so that one slow first call does not spread
    // the offsets too thin.
    auto restoreTime = std::chrono::steady_clock::duration::max();

    for (int i = 0; i < 5; ++i)
    {
        VortaneAudioProcessor p;
        const auto start = std::chrono::steady_clock::now();
        p.setStateInformation (state.getData(), (int) state.getSize());
        restoreTime = std::min (restoreTime, std::chrono::steady_clock::now() - start);
    }

    int lost = 0;

    for (int run = 0; run < firstPreparationRuns; ++run)
    {
        VortaneAudioProcessor p;
        std::atomic<bool> go { false };
        const auto prepareDelay = restoreTime * (run % 40) / 20;

        std::thread restore ([&]
        {
            waitFor (go);
            p.setStateInformation (state.getData(), (int) state.getSize());
        });

        std::thread prepare ([&]
        {
            waitFor (go);
            spinFor (prepareDelay);
            p.prepareToPlay (48000.0, 512);
        });

        go = true;
        restore.join();
        prepare.join();

        if (! sameSetting (settingOf (p, 0), settingA) || ! sameSetting (settingOf (p, 1), settingB))
            ++lost;
    }

    EXPECT_EQ (lost, 0) << "of " << firstPreparationRuns << " runs";
}

// An audio thread processes a half-scale 1 kHz sine in 128-sample blocks without a pause while the
// message thread switches between two identical slots, the output at -20 dB. Identical slots
// sound identical, so every block has the same level; a block that left the chain would come out
// at the input's level, 20 dB louder. Each switch waits for blocks to run after the last one, so
// every switch has blocks running against it.
TEST (SlotThreads, switchingBetweenIdenticalSlotsLetsNoBlockThroughUnprocessed)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    constexpr int settlingBlocks = 400;   // about a second: the pedal's gain has long settled
    constexpr int switches = 200;
    constexpr float jumpDb = 1.0f;

    VortaneAudioProcessor p;
    setPlain (p, ParamIds::outputGain, -20.0f);
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);   // fills both slots with the live state
    ASSERT_TRUE (sameSetting (settingOf (p, 0), settingOf (p, 1)));

    std::atomic<bool> stop { false };
    std::atomic<int> blocksDone { 0 }, jumps { 0 };
    std::atomic<float> settledPeak { 0.0f }, worstDb { 0.0f };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        const auto step = juce::MathConstants<double>::twoPi * 1000.0 / sampleRate;

        while (! stop.load())
        {
            for (int i = 0; i < blockSize; ++i, phase += step)
                block.setSample (0, i, 0.5f * (float) std::sin (phase));

            block.copyFrom (1, 0, block, 0, 0, blockSize);
            p.processBlock (block, midi);

            const auto peak = block.getMagnitude (0, blockSize);
            const auto done = blocksDone.load();

            if (done == settlingBlocks)
                settledPeak = peak;

            if (done > settlingBlocks)
            {
                const auto deviation = std::abs (juce::Decibels::gainToDecibels (peak / settledPeak.load(), -200.0f));
                worstDb = juce::jmax (worstDb.load(), deviation);

                if (deviation > jumpDb)
                    ++jumps;
            }

            blocksDone = done + 1;
        }
    });

    auto waitForBlocks = [&] (int count)
    {
        while (blocksDone.load() < count)
            std::this_thread::yield();
    };

    waitForBlocks (settlingBlocks + 2);

    for (int i = 0; i < switches; ++i)
    {
        if (i % 2 == 0)
            p.selectSlotB();
        else
            p.selectSlotA();

        waitForBlocks (blocksDone.load() + 2);
    }

    stop = true;
    audio.join();

    EXPECT_TRUE (p.isStateA);
    EXPECT_GT (settledPeak.load(), 0.01f);
    EXPECT_EQ (jumps.load(), 0) << "of " << blocksDone.load() - settlingBlocks << " blocks; worst "
                                << worstDb.load() << " dB from the settled level";
}
