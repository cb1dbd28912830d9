/*
 * Helpers shared by the chain tests: they prepare a processor for a rate, block size and channel
 * count, set parameters either through the host's normalised path or straight into the audio
 * thread's atomic, push a signal through in fixed-size blocks, make test signals, and measure or
 * compare what comes out. Tests set their parameters, call prepare, and only then feed audio
 * through run or process. run works in place on one copy of the input, so every block writes into
 * the buffer it returns.
 */
#pragma once

#include "engine/ParameterLayout.h"
#include "engine/VortaneAudioProcessor.h"
#include "engine/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>


namespace ChainTest
{
    using Access = VortaneAudioProcessorTestAccess;

    /* Any channel count other than 1 gets a stereo layout. The rate and block size are set on the
       processor before prepareToPlay, so what the processor reports as its rate and block size
       agrees with the values prepareToPlay is given. */
    inline void prepare (VortaneAudioProcessor& p, double sampleRate, int blockSize, int channels = 2)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        p.setBusesLayout (layout);
        p.setRateAndBufferSizeDetails (sampleRate, blockSize);
        p.prepareToPlay (sampleRate, blockSize);
    }

    /** Sets a parameter's plain value as the host would. */
    inline void setParam (VortaneAudioProcessor& p, const char* id, float plainValue)
    {
        /* A failing ASSERT here returns only from this helper, not from the calling test, which
           then goes on with the parameter unchanged. */
        auto* param = p.valueTreeState.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        /* The plain value goes through the parameter's range into 0..1, so it is snapped and
           clamped the way a host's value would be. */
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }

    /** Writes straight into the value the audio thread reads, for values no host could send. */
    inline void setRaw (VortaneAudioProcessor& p, const char* id, float value)
    {
        /* This skips the range entirely, which is how NaN, infinities and 1e30 reach the audio
           thread. A wrong id is not checked here. */
        p.valueTreeState.getRawParameterValue (id)->store (value);
    }

    inline void process (VortaneAudioProcessor& p, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    /** Runs a signal through in blocks of blockSize; returns the processed copy. */
    inline juce::AudioBuffer<float> run (VortaneAudioProcessor& p, const juce::AudioBuffer<float>& input, int blockSize)
    {
        /* The copy is the output: each piece below points into its channel data at an offset
           without copying, so processing a piece writes the result in place. */
        juce::AudioBuffer<float> output (input);

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            /* The last piece takes what is left, e.g. 9000 samples in blocks of 1024 end on a
               piece of 808. */
            const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> piece (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            process (p, piece);
        }

        return output;
    }

    /** Decaying noise bursts, a crude drum loop, with a different seed per channel. */
    inline juce::AudioBuffer<float> drums (int channels, int numSamples, double sampleRate, float peak = 0.9f)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        /* Eight hits a second. The envelope exp(-40 t) falls to e^-5, about 0.7 %, by the end of
           each 125 ms period. */
        const auto period = (int) (sampleRate * 0.125);

        for (int ch = 0; ch < channels; ++ch)
        {
            juce::Random random (1234 + ch);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = (float) (i % period) / (float) sampleRate;
                buffer.setSample (ch, i, peak * std::exp (-t * 40.0f) * (random.nextFloat() * 2.0f - 1.0f));
            }
        }

        return buffer;
    }

    inline juce::AudioBuffer<float> sine (int channels, int numSamples, double sampleRate, float frequency, float amplitude)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

        return buffer;
    }

    /** Amplitude of the frequency component over [start, end), by correlation. */
    inline double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, int start, int end,
                               double sampleRate, double frequency)
    {
        /* Correlating with a cosine and a sine picks out that frequency's component at any phase.
           A sine of amplitude A over N samples sums to about A N / 2, hence the factor 2 / N
           below; this is exact only when [start, end) holds a whole number of cycles. */
        double re = 0.0, im = 0.0;

        for (int i = start; i < end; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
            re += buffer.getSample (channel, i) * std::cos (phase);
            im += buffer.getSample (channel, i) * std::sin (phase);
        }

        return 2.0 * std::sqrt (re * re + im * im) / (end - start);
    }

    inline bool sameBits (float a, float b)
    {
        /* Bitwise, so a NaN equals a NaN with the same bits, while 0 and -0 differ. */
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    /* Compares one channel over [start, end) bit for bit; both buffers must hold at least end
       samples on that channel. */
    inline bool bitEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, int start, int end)
    {
        for (int i = start; i < end; ++i)
            if (std::memcmp (a.getReadPointer (channel) + i, b.getReadPointer (channel) + i, sizeof (float)) != 0)
                return false;

        return true;
    }
}
