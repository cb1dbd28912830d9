#include "engine/VortaneAudioProcessor.h"

#include "engine/ChainStages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// Keeps a filter run a function of its own with the filters' sample step inlined into it.
#if JUCE_GCC || JUCE_CLANG
 #define VORTANE_FILTER_RUN __attribute__ ((flatten, noinline))
#else
 #define VORTANE_FILTER_RUN
#endif

namespace
{
    constexpr double minimumSampleRate = 8000.0;
    constexpr double fallbackSampleRate = 44100.0;
    constexpr int fallbackBlockSize = 64;

    constexpr double controlRampSeconds = 0.020;
    constexpr double modeRampSeconds = 0.023;
    constexpr double polarityRampSeconds = 0.050;

    constexpr float maxDelayMs = 6.0f;
    constexpr int delayLimitSamples = 8192;
    constexpr int delayHeadroomSamples = 8;

    constexpr float userFilterLimitRatio = 0.49f;
    constexpr float lowestCutoffHz = 10.0f;
    constexpr float fixedLowPassTopHz = 20000.0f;
    constexpr float butterworthResonance = 0.70710678f;

    constexpr float saturationDrive = 1.8f;

    // Samples per run of the stage-by-stage form; its scratch lives on the stack.
    constexpr int stagedRunLength = 64;
    constexpr float activeThreshold = 1.0e-6f;

    constexpr double meterReleaseSeconds = 0.15;
    constexpr double audioRecentSeconds = 0.05;
    constexpr double transportTimeoutSeconds = 0.2;
    constexpr float meterSilence = 1.0e-5f;

    using Biquad = juce::dsp::IIR::Filter<float>;
    using StagedRun = float[2][stagedRunLength];

    // The fixed filters of the stage-by-stage form live in small functions of their own, where the
    // compiler inlines the filters' sample step, which it will not do inside the whole chain.
    template <int numChannels>
    VORTANE_FILTER_RUN void runBiquads (Biquad (&filters)[2], StagedRun& samples, int from, int to) noexcept
    {
        for (int i = from; i < to; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                samples[ch][i] = filters[ch].processSample (samples[ch][i]);
    }

    template <int numChannels>
    VORTANE_FILTER_RUN void runBiquadPairs (Biquad (&first)[2], Biquad (&second)[2], StagedRun& samples, int from, int to, float gain) noexcept
    {
        for (int i = from; i < to; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                samples[ch][i] = second[ch].processSample (first[ch].processSample (samples[ch][i])) * gain;
    }

    double nowInSeconds() noexcept { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

    double workingSampleRate (double hostRate) noexcept
    {
        return std::isfinite (hostRate) && hostRate >= minimumSampleRate ? hostRate : fallbackSampleRate;
    }

    /** A missing parameter or a value that is not finite reads as the neutral value. */
    float readParameter (const std::atomic<float>* raw, float neutral) noexcept
    {
        if (raw == nullptr)
            return neutral;

        const auto value = raw->load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : neutral;
    }

    /** Rounds a choice value half away from zero; clamping first keeps huge values well defined. */
    int readChoice (const std::atomic<float>* raw, int lastIndex) noexcept
    {
        const auto value = juce::jlimit (-1.0f, (float) lastIndex + 1.0f, readParameter (raw, 0.0f));
        return juce::jlimit (0, lastIndex, (int) std::lround (value));
    }

    float readDecibelGain (Memoised<float, float>& gainOfDb, const std::atomic<float>* raw, float limitDb) noexcept
    {
        return gainOfDb ([] (float dB) { return juce::Decibels::decibelsToGain (dB); },
                         juce::jlimit (-limitDb, limitDb, readParameter (raw, 0.0f)));
    }

    float clampCutoff (float hz, float limit) noexcept
    {
        return hz < lowestCutoffHz ? lowestCutoffHz : juce::jmin (hz, limit);
    }

    // Written as selects rather than branches, so that the staged form's loops over whole runs
    // vectorise; a comparison with infinity is false for NaN as well.
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    float finiteOr (float value, float fallback) noexcept
    {
        return std::abs (value) < infinity ? value : fallback;
    }

    void accumulatePeak (float& peak, float value) noexcept
    {
        const auto magnitude = std::abs (value);
        peak = magnitude < infinity && magnitude > peak ? magnitude : peak;
    }
}

//==================================================================================================
void VortaneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto fs = workingSampleRate (sampleRate);
    const auto fsf = (float) fs;
    preparedBlockSize = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : fallbackBlockSize;
    const juce::dsp::ProcessSpec processSpec { fs, (juce::uint32) preparedBlockSize, 2 };

    // Empty slots are filled once from the live state, so that the first switch has something to recall.
    if (! slotBlobsInitialised)
    {
        bool emptyA = false, emptyB = false;

        {
            const juce::SpinLock::ScopedLockType lock (slotBlobLock);
            emptyA = slotBlobA.isEmpty();
            emptyB = slotBlobB.isEmpty();
        }

        if (emptyA || emptyB)
        {
            juce::MemoryBlock capture;
            captureParameterState (capture);

            const juce::SpinLock::ScopedLockType lock (slotBlobLock);

            if (emptyA)
                slotBlobA = capture;

            if (emptyB)
                slotBlobB = capture;
        }

        slotBlobsInitialised = true;
    }

    inputMeterLevel = 0.0f;
    outputMeterLevel = 0.0f;
    inputMeterPosition = 0.0f;
    outputMeterPosition = 0.0f;
    lastAudioTime = lastTimerTime = nowInSeconds();

    pedalGain[0] = pedalGain[1] = pedalGainLinked = 1.0f;

    dualMonoActive = readChoice (channelModeRaw, 1) == 1 ? 1 : 0;
    dualMonoSmoothed.reset (fs, modeRampSeconds);
    dualMonoSmoothed.setCurrentAndTargetValue ((float) dualMonoActive);

    const auto highPass20 = juce::dsp::IIR::Coefficients<float>::makeHighPass (fs, 20.0f, 0.7f);
    const auto highPass12 = juce::dsp::IIR::Coefficients<float>::makeHighPass (fs, 12.0f, 0.707f);
    const auto lowPassTop = juce::dsp::IIR::Coefficients<float>::makeLowPass (fs, juce::jmin (userFilterLimitRatio * fsf, fixedLowPassTopHz), 0.7f);

    for (int channel = 0; channel < 2; ++channel)
    {
        fixedHighPass20[channel].reset();
        fixedHighPass12[channel].reset();
        fixedLowPass[channel].reset();

        fixedHighPass20[channel].coefficients = highPass20;
        fixedHighPass12[channel].coefficients = highPass12;
        fixedLowPass[channel].coefficients = lowPassTop;

        fixedHighPass20[channel].reset();
        fixedHighPass12[channel].reset();
        fixedLowPass[channel].reset();
    }

    const auto cutoffLimit = userFilterLimitRatio * fsf;
    const auto hpf = clampCutoff (readParameter (hpfRaw, 10.0f), cutoffLimit);
    const auto lpf = clampCutoff (readParameter (lpfRaw, 20000.0f), cutoffLimit);

    for (auto* filter : { &preHighPass, &preLowPass, &postHighPass, &postLowPass })
    {
        filter->prepare (processSpec);
        filter->setResonance (butterworthResonance);
    }

    for (auto* filter : { &preHighPass, &postHighPass })
    {
        filter->setType (juce::dsp::StateVariableTPTFilterType::highpass);
        filter->setCutoffFrequency (hpf);
    }

    for (auto* filter : { &preLowPass, &postLowPass })
    {
        filter->setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        filter->setCutoffFrequency (lpf);
    }

    for (auto* filter : { &preHighPass, &preLowPass, &postHighPass, &postLowPass })
        filter->reset();

    hpfSmoothed.reset (fs, controlRampSeconds);
    hpfSmoothed.setCurrentAndTargetValue (hpf);
    lpfSmoothed.reset (fs, controlRampSeconds);
    lpfSmoothed.setCurrentAndTargetValue (lpf);

    placementSmoothed.reset (fs, controlRampSeconds);
    placementSmoothed.setCurrentAndTargetValue ((float) readChoice (filterPlacementRaw, 1));

    limiterGain[0] = limiterGain[1] = limiterGainLinked = 1.0f;

    vedoSmoothed.reset (fs, controlRampSeconds);
    vedoSmoothed.setCurrentAndTargetValue (juce::jlimit (0.0f, 100.0f, readParameter (vedoRaw, 50.0f)));
    pedalOutputSmoothed.reset (fs, controlRampSeconds);
    pedalOutputSmoothed.setCurrentAndTargetValue (readDecibelGain (pedalOutputGainOfDb, pedalOutputRaw, 16.0f));

    inputGainSmoothed.reset (fs, controlRampSeconds);
    inputGainSmoothed.setCurrentAndTargetValue (readDecibelGain (inputGainOfDb, inputGainRaw, 30.0f));
    outputGainSmoothed.reset (fs, controlRampSeconds);
    outputGainSmoothed.setCurrentAndTargetValue (readDecibelGain (outputGainOfDb, outputGainRaw, 30.0f));

    limiterMode = readChoice (limiterModeRaw, 2);
    limiterReleaseCoeff = ChainStages::limiterReleaseCoefficient (limiterMode, fsf);
    limiterAmountSmoothed.reset (fs, modeRampSeconds);
    limiterAmountSmoothed.setCurrentAndTargetValue (limiterMode != 0 ? 1.0f : 0.0f);
    limiterReleaseSmoothed.reset (fs, modeRampSeconds);
    limiterReleaseSmoothed.setCurrentAndTargetValue (limiterReleaseCoeff);

    mixSmoothed.reset (fs, controlRampSeconds);
    mixSmoothed.setCurrentAndTargetValue (juce::jlimit (0.0f, 100.0f, readParameter (mixRaw, 100.0f)) / 100.0f);

    bypassWetSmoothed.reset (fs, controlRampSeconds);
    bypassWetSmoothed.setCurrentAndTargetValue (readParameter (bypassRaw, 0.0f) > 0.5f ? 0.0f : 1.0f);

    polaritySmoothed.reset (fs, polarityRampSeconds);
    polaritySmoothed.setCurrentAndTargetValue (readParameter (polarityRaw, 0.0f) > 0.5f ? -1.0f : 1.0f);

    maxDelaySamples = juce::jlimit (0, delayLimitSamples, (int) std::ceil (maxDelayMs * 0.001f * fsf));
    delayLine.setMaximumDelayInSamples (maxDelaySamples + delayHeadroomSamples);
    delayLine.prepare (processSpec);
    delayLine.reset();

    const auto delayMs = juce::jlimit (0.0f, maxDelayMs, readParameter (delayMsRaw, 0.0f));
    delaySamplesSmoothed.reset (fs, modeRampSeconds);
    delaySamplesSmoothed.setCurrentAndTargetValue (juce::jlimit (0.0f, (float) maxDelaySamples, delayMs * 0.001f * fsf));
}

//==================================================================================================
void VortaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    const auto pieceLength = juce::jmax (1, preparedBlockSize);

    // Long host blocks run as prepared-size pieces that refer to the host's own channel data. Only the
    // two processed channels are passed on, which keeps each piece's channel table allocation-free.
    if (numSamples > pieceLength && numChannels > 0 && preparedBlockSize > 0)
    {
        auto* const* channels = buffer.getArrayOfWritePointers();

        for (int start = 0; start < numSamples; start += pieceLength)
        {
            juce::AudioBuffer<float> piece (channels, numChannels, start, juce::jmin (pieceLength, numSamples - start));
            processBlock (piece, midi);
        }

        return;
    }

    const auto fs = workingSampleRate (getSampleRate());

    if (numSamples < 1 || numChannels < 1)
    {
        lastAudioTime = nowInSeconds();
        return;
    }

    auto playing = true;

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            playing = position->getIsPlaying() || position->getIsRecording();

    transportActive.store (playing, std::memory_order_relaxed);

    // Before the first prepareToPlay there is no delay storage and there are no filter states, so
    // the audio is only sanitised and metered, as while a state loads.
    if (isLoadingState.load() || preparedBlockSize <= 0)
        processLoadingBlock (buffer, numChannels, fs);
    else
        processChainBlock (buffer, numChannels, fs);

    lastAudioTime = nowInSeconds();
}

void VortaneAudioProcessor::processLoadingBlock (juce::AudioBuffer<float>& buffer, int numChannels, double fs) noexcept
{
    const auto rawInputDb = inputGainRaw != nullptr ? inputGainRaw->load (std::memory_order_relaxed) : 0.0f;
    const auto inputGain = rawInputDb > -100.0f ? std::pow (10.0f, rawInputDb / 20.0f) : 0.0f;
    const auto numSamples = buffer.getNumSamples();

    float inputPeak = 0.0f, outputPeak = 0.0f;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* data = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            if (! std::isfinite (data[i]))
            {
                data[i] = 0.0f;
                continue;
            }

            accumulatePeak (outputPeak, data[i]);
            accumulatePeak (inputPeak, data[i] * inputGain);
        }
    }

    ChainStages::updateMeter (inputMeterLevel, inputMeterPosition, inputPeak, fs, numSamples);
    ChainStages::updateMeter (outputMeterLevel, outputMeterPosition, outputPeak, fs, numSamples);
}

void VortaneAudioProcessor::resetWetStates() noexcept
{
    for (auto* filter : { &preHighPass, &preLowPass, &postHighPass, &postLowPass })
        filter->reset();

    for (int channel = 0; channel < 2; ++channel)
    {
        fixedHighPass20[channel].reset();
        fixedHighPass12[channel].reset();
        fixedLowPass[channel].reset();
    }

    pedalGain[0] = pedalGain[1] = pedalGainLinked = 1.0f;
    limiterGain[0] = limiterGain[1] = limiterGainLinked = 1.0f;
}

void VortaneAudioProcessor::processChainBlock (juce::AudioBuffer<float>& buffer, int numChannels, double fs) noexcept
{
    const auto fsf = (float) fs;
    const auto numSamples = buffer.getNumSamples();
    const auto stereo = numChannels == 2;

    // Control update: every parameter is read once and becomes the target of its ramp.
    bypassWetSmoothed.setTargetValue (readParameter (bypassRaw, 0.0f) > 0.5f ? 0.0f : 1.0f);
    inputGainSmoothed.setTargetValue (readDecibelGain (inputGainOfDb, inputGainRaw, 30.0f));
    outputGainSmoothed.setTargetValue (readDecibelGain (outputGainOfDb, outputGainRaw, 30.0f));
    mixSmoothed.setTargetValue (juce::jlimit (0.0f, 100.0f, readParameter (mixRaw, 100.0f)) / 100.0f);

    limiterMode = readChoice (limiterModeRaw, 2);
    limiterAmountSmoothed.setTargetValue (limiterMode != 0 ? 1.0f : 0.0f);
    limiterReleaseCoeff = limiterReleaseOfMode (ChainStages::limiterReleaseCoefficient, limiterMode, fsf);
    limiterReleaseSmoothed.setTargetValue (limiterReleaseCoeff);

    const auto dualMono = stereo && readChoice (channelModeRaw, 1) == 1;

    if (stereo && (dualMono ? 1 : 0) != dualMonoActive)
    {
        for (auto* state : { &limiterGain[0], &limiterGain[1], &limiterGainLinked, &pedalGain[0], &pedalGain[1], &pedalGainLinked })
            if (! std::isfinite (*state))
                *state = 1.0f;

        // Start the crossfade from consistent gains: both channels take the joint gain, or the
        // joint gain takes the more reduced channel.
        if (dualMono)
        {
            limiterGain[0] = limiterGain[1] = limiterGainLinked;
            pedalGain[0] = pedalGain[1] = pedalGainLinked;
        }
        else
        {
            limiterGainLinked = juce::jmin (limiterGain[0], limiterGain[1]);
            pedalGainLinked = juce::jmin (pedalGain[0], pedalGain[1]);
        }

        dualMonoActive = dualMono ? 1 : 0;
    }

    dualMonoSmoothed.setTargetValue (dualMono ? 1.0f : 0.0f);

    const auto sensitivity = juce::jlimit (0.0f, 10.0f, readParameter (sensitivityRaw, 5.0f));
    vedoSmoothed.setTargetValue (juce::jlimit (0.0f, 100.0f, readParameter (vedoRaw, 50.0f)));
    pedalOutputSmoothed.setTargetValue (readDecibelGain (pedalOutputGainOfDb, pedalOutputRaw, 16.0f));

    placementSmoothed.setTargetValue ((float) readChoice (filterPlacementRaw, 1));
    polaritySmoothed.setTargetValue (readParameter (polarityRaw, 0.0f) > 0.5f ? -1.0f : 1.0f);

    const auto cutoffLimit = userFilterLimitRatio * fsf;
    hpfSmoothed.setTargetValue (clampCutoff (readParameter (hpfRaw, 10.0f), cutoffLimit));
    lpfSmoothed.setTargetValue (clampCutoff (readParameter (lpfRaw, 20000.0f), cutoffLimit));

    const auto delayMs = juce::jlimit (0.0f, maxDelayMs, readParameter (delayMsRaw, 0.0f));
    delaySamplesSmoothed.setTargetValue (juce::jlimit (0.0f, (float) maxDelaySamples, delayMs * 0.001f * fsf));

    // The pedal's timing follows the Vedo ramp block by block, not sample by sample.
    const auto& pedal = pedalOfControls (ChainStages::makePedalParameters, sensitivity, vedoSmoothed.getCurrentValue(), fsf);

    const auto limiterActive = limiterAmountSmoothed.getCurrentValue() > activeThreshold
                            || limiterAmountSmoothed.getTargetValue() > activeThreshold;

    //==============================================================================================
    const auto maxDelay = (float) maxDelaySamples;
    auto limitDelay = [maxDelay] (float samples) noexcept
    {
        return std::isfinite (samples) ? juce::jlimit (0.0f, maxDelay, samples) : 0.0f;
    };

    auto inputGain = inputGainSmoothed.getCurrentValue();
    auto outputGain = outputGainSmoothed.getCurrentValue();
    auto mix = mixSmoothed.getCurrentValue();
    auto bypassWet = bypassWetSmoothed.getCurrentValue();
    auto placement = placementSmoothed.getCurrentValue();
    auto polarity = polaritySmoothed.getCurrentValue();
    auto delay = limitDelay (delaySamplesSmoothed.getCurrentValue());
    auto pedalOutput = pedalOutputSmoothed.getCurrentValue();
    auto hpf = hpfSmoothed.getCurrentValue();
    auto lpf = lpfSmoothed.getCurrentValue();
    auto limiterAmount = limiterAmountSmoothed.getCurrentValue();
    auto limiterRelease = limiterReleaseSmoothed.getCurrentValue();
    auto dual = stereo ? dualMonoSmoothed.getCurrentValue() : 1.0f;

    // In mono the dual-mono amount is never read, so its ramp alone does not force the slow loop.
    const auto ramping = inputGainSmoothed.isSmoothing() || outputGainSmoothed.isSmoothing()
                      || mixSmoothed.isSmoothing() || bypassWetSmoothed.isSmoothing()
                      || placementSmoothed.isSmoothing() || polaritySmoothed.isSmoothing()
                      || delaySamplesSmoothed.isSmoothing() || pedalOutputSmoothed.isSmoothing()
                      || hpfSmoothed.isSmoothing() || lpfSmoothed.isSmoothing()
                      || vedoSmoothed.isSmoothing() || limiterAmountSmoothed.isSmoothing()
                      || limiterReleaseSmoothed.isSmoothing() || (stereo && dualMonoSmoothed.isSmoothing());

    auto lastHpf = hpf, lastLpf = lpf;

    // The coefficients are a pure function of the cutoff, so an unchanged cutoff is skipped.
    for (auto* filter : { &preHighPass, &postHighPass })
        if (! juce::exactlyEqual (filter->getCutoffFrequency(), hpf))
            filter->setCutoffFrequency (hpf);

    for (auto* filter : { &preLowPass, &postLowPass })
        if (! juce::exactlyEqual (filter->getCutoffFrequency(), lpf))
            filter->setCutoffFrequency (lpf);

    delayLine.setDelay (delay);

    float inputPeak = 0.0f, outputPeak[2] { 0.0f, 0.0f };
    float* channelData[2] { buffer.getWritePointer (0), stereo ? buffer.getWritePointer (1) : nullptr };

    // While values ramp, every setting advances sample by sample.
    auto runLoop = [&] (auto stereoTag) noexcept
    {
        constexpr bool isStereo = decltype (stereoTag)::value;
        constexpr int numProcessed = isStereo ? 2 : 1;

        for (int i = 0; i < numSamples; ++i)
        {
            inputGain = inputGainSmoothed.getNextValue();
            outputGain = outputGainSmoothed.getNextValue();
            mix = mixSmoothed.getNextValue();
            bypassWet = bypassWetSmoothed.getNextValue();
            placement = placementSmoothed.getNextValue();
            polarity = polaritySmoothed.getNextValue();
            delay = limitDelay (delaySamplesSmoothed.getNextValue());
            pedalOutput = pedalOutputSmoothed.getNextValue();
            hpf = hpfSmoothed.getNextValue();
            lpf = lpfSmoothed.getNextValue();
            vedoSmoothed.getNextValue();
            limiterAmount = limiterAmountSmoothed.getNextValue();
            limiterRelease = limiterReleaseSmoothed.getNextValue();

            if constexpr (isStereo)
                dual = dualMonoSmoothed.getNextValue();

            // The coefficients are a pure function of the cutoff, so an unchanged cutoff is skipped.
            if (! juce::exactlyEqual (hpf, lastHpf))
            {
                preHighPass.setCutoffFrequency (hpf);
                postHighPass.setCutoffFrequency (hpf);
                lastHpf = hpf;
            }

            if (! juce::exactlyEqual (lpf, lastLpf))
            {
                preLowPass.setCutoffFrequency (lpf);
                postLowPass.setCutoffFrequency (lpf);
                lastLpf = lpf;
            }

            delayLine.setDelay (delay);
            const auto wetAmount = bypassWet * mix;

            const auto d = isStereo ? juce::jlimit (0.0f, 1.0f, dual) : 1.0f;

            float dry[2] {}, wet[2] {};

            for (int ch = 0; ch < numProcessed; ++ch)
            {
                const auto x = channelData[ch][i];
                dry[ch] = std::isfinite (x) ? x : 0.0f;
                accumulatePeak (inputPeak, dry[ch] * inputGain);
                wet[ch] = dry[ch] * inputGain;

                if (1.0f - placement > activeThreshold)
                {
                    const auto y = preLowPass.processSample (ch, preHighPass.processSample (ch, wet[ch]));
                    wet[ch] += (1.0f - placement) * (y - wet[ch]);
                }

                wet[ch] = fixedHighPass20[ch].processSample (wet[ch]);
            }

            ChainStages::pedalCompressorStage (wet[0], wet[1], isStereo, d, pedal, pedalGain, pedalGainLinked);

            for (int ch = 0; ch < numProcessed; ++ch)
            {
                auto x = fixedLowPass[ch].processSample (fixedHighPass12[ch].processSample (wet[ch]));
                x *= pedalOutput;

                if (bypassWet > activeThreshold)
                    x = ChainStages::saturate (saturationDrive * x);

                if (placement > activeThreshold)
                {
                    const auto y = postLowPass.processSample (ch, postHighPass.processSample (ch, x));
                    x += placement * (y - x);
                }

                wet[ch] = x * outputGain;
            }

            if (limiterActive)
                ChainStages::limiterStage (wet[0], wet[1], isStereo, limiterRelease, d, limiterAmount,
                                           limiterGain, limiterGainLinked);

            // A huge but finite input can still overflow inside the chain; a wet sample that is not
            // finite is dropped and the states that produced it start again, so the chain recovers
            // at once instead of holding NaN until the next prepareToPlay.
            if (! std::isfinite (wet[0]) || (isStereo && ! std::isfinite (wet[1])))
            {
                for (auto& w : wet)
                    if (! std::isfinite (w))
                        w = 0.0f;

                resetWetStates();
            }

            for (int ch = 0; ch < numProcessed; ++ch)
            {
                delayLine.pushSample (ch, wet[ch]);
                auto delayed = delayLine.popSample (ch, -1.0f);

                if (! std::isfinite (delayed))
                {
                    delayed = 0.0f;
                    delayLine.reset();
                }

                auto out = dry[ch] + (delayed * polarity - dry[ch]) * wetAmount;

                if (! std::isfinite (out))
                    out = dry[ch];

                channelData[ch][i] = out;
                accumulatePeak (outputPeak[ch], out);
            }
        }
    };

    // Without ramps every setting is fixed for the block, so the chain runs stage by stage over
    // short runs of samples, both channels side by side: the recursions of the two channels and of
    // neighbouring stages overlap in the pipeline instead of waiting on one another. Each stage does
    // per sample exactly the arithmetic of the loop above, so both forms give the same bits.
    auto runStaged = [&] (auto stereoTag) noexcept
    {
        constexpr bool isStereo = decltype (stereoTag)::value;
        constexpr int numProcessed = isStereo ? 2 : 1;

        const auto d = isStereo ? juce::jlimit (0.0f, 1.0f, dual) : 1.0f;
        const auto wetAmount = bypassWet * mix;
        const auto preActive = 1.0f - placement > activeThreshold;
        const auto postActive = placement > activeThreshold;
        const auto saturating = bypassWet > activeThreshold;

        float dry[2][stagedRunLength], wet[2][stagedRunLength];

        // The stateful stages, from the pre filters to the limiter, over wet[.][from, to).
        auto runWetStages = [&] (int from, int to) noexcept
        {
            if (preActive)
            {
                for (int i = from; i < to; ++i)
                {
                    for (int ch = 0; ch < numProcessed; ++ch)
                    {
                        const auto x = wet[ch][i];
                        const auto y = preLowPass.processSample (ch, preHighPass.processSample (ch, x));
                        wet[ch][i] = x + (1.0f - placement) * (y - x);
                    }
                }
            }

            runBiquads<numProcessed> (fixedHighPass20, wet, from, to);

            ChainStages::pedalCompressorRun<stagedRunLength> (wet[0] + from, wet[1] + from, to - from, isStereo,
                                                               d, pedal, pedalGain, pedalGainLinked);

            runBiquadPairs<numProcessed> (fixedHighPass12, fixedLowPass, wet, from, to, pedalOutput);

            if (saturating)
                for (int ch = 0; ch < numProcessed; ++ch)
                    for (int i = from; i < to; ++i)
                        wet[ch][i] = ChainStages::saturate (saturationDrive * wet[ch][i]);

            for (int i = from; i < to; ++i)
            {
                for (int ch = 0; ch < numProcessed; ++ch)
                {
                    auto x = wet[ch][i];

                    if (postActive)
                    {
                        const auto y = postLowPass.processSample (ch, postHighPass.processSample (ch, x));
                        x += placement * (y - x);
                    }

                    wet[ch][i] = x * outputGain;
                }
            }

            if (limiterActive)
                ChainStages::limiterRun (wet[0] + from, wet[1] + from, to - from, isStereo, limiterRelease, d,
                                         limiterAmount, limiterGain, limiterGainLinked);
        };

        // The peaks are gathered in locals, which stay in registers across the filter calls.
        auto runInputPeak = inputPeak;
        float runOutputPeak[2] { outputPeak[0], outputPeak[1] };

        for (int start = 0; start < numSamples; start += stagedRunLength)
        {
            const auto length = juce::jmin (stagedRunLength, numSamples - start);

            for (int ch = 0; ch < numProcessed; ++ch)
            {
                for (int i = 0; i < length; ++i)
                {
                    dry[ch][i] = finiteOr (channelData[ch][start + i], 0.0f);
                    wet[ch][i] = dry[ch][i] * inputGain;
                    accumulatePeak (runInputPeak, wet[ch][i]);
                }
            }

            if constexpr (! isStereo)
                std::fill (wet[1], wet[1] + length, 0.0f);

            runWetStages (0, length);

            // A wet sample that is not finite is dropped and the states start again; the rest of
            // the run is then worked out afresh from the reset states, as the per-sample loop does.
            for (int i = 0; i < length; ++i)
            {
                if (std::isfinite (wet[0][i]) && (! isStereo || std::isfinite (wet[1][i])))
                    continue;

                for (int ch = 0; ch < 2; ++ch)
                    if (! std::isfinite (wet[ch][i]))
                        wet[ch][i] = 0.0f;

                resetWetStates();

                for (int ch = 0; ch < numProcessed; ++ch)
                    for (int j = i + 1; j < length; ++j)
                        wet[ch][j] = dry[ch][j] * inputGain;

                runWetStages (i + 1, length);
            }

            // The delayed wet signal replaces the wet run in place.
            for (int i = 0; i < length; ++i)
            {
                for (int ch = 0; ch < numProcessed; ++ch)
                {
                    delayLine.pushSample (ch, wet[ch][i]);
                    const auto delayed = delayLine.popSample (ch, -1.0f);
                    wet[ch][i] = finiteOr (delayed, 0.0f);

                    if (! std::isfinite (delayed))
                        delayLine.reset();
                }
            }

            for (int ch = 0; ch < numProcessed; ++ch)
            {
                auto* out = channelData[ch] + start;

                for (int i = 0; i < length; ++i)
                {
                    out[i] = finiteOr (dry[ch][i] + (wet[ch][i] * polarity - dry[ch][i]) * wetAmount, dry[ch][i]);
                    accumulatePeak (runOutputPeak[ch], out[i]);
                }
            }
        }

        inputPeak = runInputPeak;
        outputPeak[0] = runOutputPeak[0];
        outputPeak[1] = runOutputPeak[1];
    };

    using Yes = std::true_type;
    using No = std::false_type;

    if (ramping)
    {
        if (stereo) runLoop (Yes{});
        else        runLoop (No{});
    }
    else
    {
        if (stereo) runStaged (Yes{});
        else        runStaged (No{});
    }

    //==============================================================================================
    if (! limiterActive)
    {
        limiterGain[0] = limiterGain[1] = limiterGainLinked = 1.0f;
        limiterAmountSmoothed.skip (numSamples);
        limiterReleaseSmoothed.skip (numSamples);
    }

    const auto meterRelease = meterReleaseOfBlock (ChainStages::meterBlockRelease, fs, numSamples);
    ChainStages::updateMeter (inputMeterLevel, inputMeterPosition, inputPeak, meterRelease);
    ChainStages::updateMeter (outputMeterLevel, outputMeterPosition,
                              stereo ? juce::jmax (outputPeak[0], outputPeak[1]) : outputPeak[0], meterRelease);
}

//==================================================================================================
void VortaneAudioProcessor::timerCallback()
{
    const auto now = nowInSeconds();
    const auto since = now - lastAudioTime;

    if (since >= transportTimeoutSeconds)
        transportActive.store (false, std::memory_order_relaxed);

    if (since < audioRecentSeconds)
    {
        lastTimerTime = now;
        return;
    }

    const auto dt = now - lastTimerTime;
    lastTimerTime = now;

    const auto factor = (float) std::exp (-juce::jlimit (0.0, meterReleaseSeconds, dt) / meterReleaseSeconds);
    const auto inputLevel = inputMeterLevel.load (std::memory_order_relaxed) * factor;
    const auto outputLevel = outputMeterLevel.load (std::memory_order_relaxed) * factor;

    if (inputLevel < meterSilence && outputLevel < meterSilence)
    {
        inputMeterLevel.store (0.0f, std::memory_order_relaxed);
        outputMeterLevel.store (0.0f, std::memory_order_relaxed);
        inputMeterPosition.store (0.0f, std::memory_order_relaxed);
        outputMeterPosition.store (0.0f, std::memory_order_relaxed);
        return;
    }

    inputMeterLevel.store (inputLevel, std::memory_order_relaxed);
    outputMeterLevel.store (outputLevel, std::memory_order_relaxed);
    inputMeterPosition.store (ChainStages::meterPositionForLevel (inputLevel), std::memory_order_relaxed);
    outputMeterPosition.store (ChainStages::meterPositionForLevel (outputLevel), std::memory_order_relaxed);
}
