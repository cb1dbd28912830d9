#include "engine/ParameterLayout.h"
#include "engine/PresetManager.h"
#include "engine/ProcessorTestAccess.h"
#include "engine/VortaneAudioProcessor.h"
#include "support/StateLoads.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    using Access = VortaneAudioProcessorTestAccess;
    using Controls = std::array<float, 14>;
    using namespace testing_support;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 32;
    constexpr int loadRounds = 300;

    void processOneBlock (VortaneAudioProcessor& p, juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (ch, i, 0.25f * std::sin (0.1f * (float) i));

        p.processBlock (block, midi);
    }

    bool sameControls (const Controls& a, const Controls& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs (a[i] - b[i]) > 1.0e-5f * juce::jmax (1.0f, std::abs (a[i])))
                return false;

        return true;
    }

    bool isOneOf (const Controls& controls, const std::vector<Controls>& wholeStates)
    {
        for (const auto& whole : wholeStates)
            if (sameControls (controls, whole))
                return true;

        return false;
    }
}

// A host restores its project state on its own thread while presets load on another and the audio
// thread runs small blocks without a pause. Every block must run on one whole state: the one before
// the loads, or one of the two host states or the two presets, never parts of two of them.
TEST (StateLoadThreads, hostStatesAndPresetsLoadingAtOnceNeverMixInABlock)
{
    ScratchFolder scratch;
    const std::vector<juce::MemoryBlock> hostStates { hostStateOf (loadSettings[0]), hostStateOf (loadSettings[1]) };
    const std::vector<juce::File> presets { scratch.folder.getChildFile ("Setting 2.qel"), scratch.folder.getChildFile ("Setting 3.qel") };
    ASSERT_TRUE (writePresetOf (loadSettings[2], presets[0]));
    ASSERT_TRUE (writePresetOf (loadSettings[3], presets[1]));

    // What the chain runs on after each whole load, read from a processor that loads them in turn.
    std::vector<Controls> wholeStates;
    {
        VortaneAudioProcessor reference;
        reference.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> block (2, blockSize);

        processOneBlock (reference, block);
        wholeStates.push_back (Access::chainLatchedControls (reference));

        for (const auto& state : hostStates)
        {
            reference.setStateInformation (state.getData(), (int) state.getSize());
            processOneBlock (reference, block);
            wholeStates.push_back (Access::chainLatchedControls (reference));
        }

        for (const auto& file : presets)
        {
            ASSERT_TRUE (reference.presetManager->loadPresetFile (file));
            processOneBlock (reference, block);
            wholeStates.push_back (Access::chainLatchedControls (reference));
        }
    }

    for (size_t i = 0; i < wholeStates.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            ASSERT_FALSE (sameControls (wholeStates[i], wholeStates[j])) << i << " " << j;

    VortaneAudioProcessor p;
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);

    std::atomic<bool> stop { false };
    std::atomic<int> loadersRunning { 2 };
    std::atomic<int> blocks { 0 }, blocksDuringLoads { 0 }, mixed { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);

        while (! stop.load())
        {
            processOneBlock (p, block);

            if (! isOneOf (Access::chainLatchedControls (p), wholeStates))
                ++mixed;

            ++blocks;

            if (loadersRunning.load() > 0)
                ++blocksDuringLoads;
        }
    });

    // Both loaders start once the audio thread runs.
    while (blocks.load() < 10)
        std::this_thread::yield();

    std::thread host ([&]
    {
        for (int round = 0; round < loadRounds; ++round)
        {
            const auto& state = hostStates[(size_t) round % 2];
            p.setStateInformation (state.getData(), (int) state.getSize());
        }

        --loadersRunning;
    });

    std::thread presetLoader ([&]
    {
        for (int round = 0; round < loadRounds; ++round)
            EXPECT_TRUE (p.presetManager->loadPresetFile (presets[(size_t) round % 2]));

        --loadersRunning;
    });

    host.join();
    presetLoader.join();

    // A few blocks after the last load: the chain must have taken the final state.
    const auto blocksAtEnd = blocks.load();

    while (blocks.load() < blocksAtEnd + 10)
        std::this_thread::yield();

    stop = true;
    audio.join();

    RecordProperty ("blocks", blocks.load());
    RecordProperty ("blocksDuringLoads", blocksDuringLoads.load());
    EXPECT_GT (blocksDuringLoads.load(), 0);
    EXPECT_EQ (mixed.load(), 0) << "of " << blocks.load() << " blocks, " << blocksDuringLoads.load() << " during the loads";
    EXPECT_TRUE (isOneOf (Access::chainLatchedControls (p), wholeStates));
}

// The audio thread stops halfway through its copy of the controls while a whole load of each kind
// begins and ends on the message thread. The copy must be dropped, so that the block runs on the
// settings of the one before, and the next block takes the new state whole.
TEST (StateLoadThreads, aLoadThatBeginsAndEndsDuringTheLatchesCopyIsDropped)
{
    for (const auto& kind : loadKinds())
    {
        SCOPED_TRACE (kind.name);
        LoadBench bench;
        ASSERT_TRUE (bench.presetLoads);
        auto& p = bench.p;
        p.setRateAndBufferSizeDetails (sampleRate, blockSize);
        p.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> block (2, blockSize);
        processOneBlock (p, block);
        const auto before = Access::chainLatchedControls (p);
        ASSERT_EQ (before, Access::chainLiveControls (p));

        std::atomic<bool> halfCopied { false }, loaded { false };

        std::thread audio ([&]
        {
            auto midCopy = [&]
            {
                halfCopied = true;

                while (! loaded.load())
                    std::this_thread::yield();
            };

            Access::chainLatchControlsAround (p, midCopy);
        });

        while (! halfCopied.load())
            std::this_thread::yield();

        kind.run (bench);
        loaded = true;
        audio.join();

        const auto after = Access::chainLiveControls (p);
        ASSERT_NE (after[0], before[0]) << "the load moves a control in the first half of the copy";
        ASSERT_NE (after[13], before[13]) << "and one in the second";
        EXPECT_EQ (Access::chainLatchedControls (p), before);

        processOneBlock (p, block);
        EXPECT_EQ (Access::chainLatchedControls (p), after);
    }
}
