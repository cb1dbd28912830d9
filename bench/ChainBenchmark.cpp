// processBlock on stereo audio at 48 kHz, per host block size, in the default setting and with
// every stage of the chain active. Reports ns per sample frame and the real-time factor of one core.

#include "engine/ParameterLayout.h"
#include "engine/VortaneAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    constexpr double sampleRate = 48000.0;

    void setParameter (VortaneAudioProcessor& processor, const char* id, float plainValue)
    {
        if (auto* parameter = processor.valueTreeState.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void runChain (benchmark::State& state, bool allStages)
    {
        const auto blockSize = (int) state.range (0);
        VortaneAudioProcessor processor;

        if (allStages)
        {
            setParameter (processor, ParamIds::limiterMode, 2.0f);        // "Aggro"
            setParameter (processor, ParamIds::channelMode, 1.0f);        // dual mono
            setParameter (processor, ParamIds::filterPlacement, 1.0f);    // post pedal
            setParameter (processor, ParamIds::hpfHz, 60.0f);
            setParameter (processor, ParamIds::lpfHz, 16000.0f);
            setParameter (processor, ParamIds::delayMs, 3.0f);
            setParameter (processor, ParamIds::globalMix, 50.0f);
        }

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        // A second of decaying noise bursts, fed block by block.
        constexpr int sourceLength = 48000;
        juce::AudioBuffer<float> source (2, sourceLength);
        juce::Random random (7);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < sourceLength; ++i)
                source.setSample (ch, i, 0.8f * std::exp (-(float) (i % 6000) / 1200.0f) * (random.nextFloat() * 2.0f - 1.0f));

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;

        // The copy of the next input block is timed too; it costs a few ns against microseconds.
        for (auto _ : state)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, source, ch, position, blockSize);

            position = (position + blockSize) % (sourceLength - blockSize);
            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        const auto frames = (double) state.iterations() * blockSize;
        state.SetItemsProcessed ((int64_t) frames);
        state.counters["time_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
    }

    void defaultSetting (benchmark::State& state) { runChain (state, false); }
    void allStages (benchmark::State& state)      { runChain (state, true); }
}

BENCHMARK (defaultSetting)->Arg (32)->Arg (64)->Arg (512)->Arg (2048)->UseRealTime();
BENCHMARK (allStages)->Arg (32)->Arg (64)->Arg (512)->Arg (2048)->UseRealTime();

int main (int argc, char** argv)
{
    // The processor writes its factory presets under HOME; keep them out of the user's folders.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vortane-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
