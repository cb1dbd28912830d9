#include "engine/ParameterLayout.h"
#include "engine/PresetManager.h"
#include "engine/ProcessorTestAccess.h"
#include "engine/VortaneAudioProcessor.h"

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

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 32;
    constexpr int loadRounds = 300;

    /** Four settings of the 13 slot parameters in which every continuous control differs from the
        others and from the defaults, so that a block run on parts of two of them shows. */
    struct Setting
    {
        float inputGain, outputGain, sensitivity, pedalOutput, vedo, limiter, placement,
              hpf, lpf, polarity, delay, mix, channelMode;
    };

    const Setting settings[] {
        { -6.0f, -9.0f, 2.0f, -4.0f, 20.0f, 0.0f, 0.0f,  40.0f,  4000.0f, 0.0f, 0.5f, 30.0f, 0.0f },
        { -3.0f, -5.0f, 4.0f, -2.0f, 40.0f, 1.0f, 1.0f,  80.0f,  8000.0f, 1.0f, 1.0f, 50.0f, 1.0f },
        {  3.0f,  5.0f, 6.0f,  2.0f, 60.0f, 2.0f, 0.0f, 160.0f, 12000.0f, 0.0f, 1.5f, 70.0f, 1.0f },
        {  6.0f,  9.0f, 8.0f,  4.0f, 80.0f, 1.0f, 1.0f, 320.0f, 16000.0f, 1.0f, 2.0f, 90.0f, 0.0f },
    };

    void setPlain (VortaneAudioProcessor& p, const char* id, float plain)
    {
        auto* parameter = p.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    void apply (VortaneAudioProcessor& p, const Setting& s)
    {
        const std::pair<const char*, float> values[] {
            { ParamIds::inputGain, s.inputGain }, { ParamIds::outputGain, s.outputGain },
            { ParamIds::pedalSensitivity, s.sensitivity }, { ParamIds::pedalOutput, s.pedalOutput },
            { ParamIds::pedalVedo, s.vedo }, { ParamIds::limiterMode, s.limiter },
            { ParamIds::filterPlacement, s.placement }, { ParamIds::hpfHz, s.hpf }, { ParamIds::lpfHz, s.lpf },
            { ParamIds::wetPolarity, s.polarity }, { ParamIds::delayMs, s.delay }, { ParamIds::globalMix, s.mix },
            { ParamIds::channelMode, s.channelMode }
        };

        for (const auto& [id, value] : values)
            setPlain (p, id, value);
    }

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

    /** A folder of its own below the temporary folder, deleted afterwards. */
    struct ScratchFolder
    {
        ScratchFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("vortane-loads-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()), "", false))
        {
            folder.createDirectory();
        }

        ~ScratchFolder() { folder.deleteRecursively(); }

        juce::File folder;
    };
}

// A host restores its project state on its own thread while presets load on another and the audio
// thread runs small blocks without a pause. Every block must run on one whole state: the one before
// the loads, or one of the two host states or the two presets, never parts of two of them.
TEST (StateLoadThreads, hostStatesAndPresetsLoadingAtOnceNeverMixInABlock)
{
    ScratchFolder scratch;
    std::vector<juce::MemoryBlock> hostStates;
    std::vector<juce::File> presets;

    for (int i = 0; i < 4; ++i)
    {
        VortaneAudioProcessor source;
        apply (source, settings[i]);

        if (i < 2)
        {
            hostStates.emplace_back();
            source.getStateInformation (hostStates.back());
        }
        else
        {
            presets.push_back (scratch.folder.getChildFile ("Setting " + juce::String (i) + ".qel"));
            ASSERT_TRUE (source.presetManager->savePresetFile (presets.back()).succeeded());
        }
    }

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
