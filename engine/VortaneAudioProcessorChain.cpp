#include "engine/VortaneAudioProcessor.h"

#include "engine/ChainBatch.h"
#include "engine/ChainStages.h"

#include <cmath>
#include <limits>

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

    constexpr float activeThreshold = 1.0e-6f;

    // Samples per run of the stage-by-stage form; its scratch lives on the stack.
    constexpr int settledRunLength = 64;

    constexpr double meterReleaseSeconds = 0.15;
    constexpr double audioRecentSeconds = 0.05;
    constexpr double transportTimeoutSeconds = 0.2;
    constexpr float meterSilence = 1.0e-5f;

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

    // A comparison with infinity is false for NaN as well.
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    void accumulatePeak (float& peak, float value) noexcept
    {
        const auto magnitude = std::abs (value);
        peak = magnitude < infinity && magnitude > peak ? magnitude : peak;
    }

    //==============================================================================================
    // The signal chain with both channels in the lanes of one register.
    using F = ChainVector::Float4;
    using ChainVector::select;

    /** The settings of one sample (of every sample when nothing ramps), as lanes. */
    struct ChainSettings
    {
        F inputGain, outputGain, pedalOutput, placement, oneMinusPlacement, d, oneMinusD, polarity, wetAmount;
        ChainFilters::StateVariableCoefficientLanes highPass, lowPass;
        ChainStages::LimiterLaneParameters limiter;
        bool preActive, postActive, saturating;
    };

    /** The states of the wet chain, held in registers for a block. */
    struct WetStates
    {
        ChainFilters::BiquadLanes highPass20, highPass12, lowPass;
        ChainFilters::StateVariableLanes preHigh, preLow, postHigh, postLow;
        F pedalGains, limiterGains;
        bool wereReset;

        void reset() noexcept
        {
            for (auto* f : { &highPass20, &highPass12, &lowPass })
                f->s1 = f->s2 = F::zero();

            for (auto* f : { &preHigh, &preLow, &postHigh, &postLow })
                f->s1 = f->s2 = F::zero();

            pedalGains = limiterGains = F::broadcast (1.0f);
            wereReset = true;
        }
    };

    // One sample through each group of stages. The settled form runs each group as a pass over a
    // run of frames, with the states it needs copied into locals that stay in registers.

    forcedinline F preFilterStep (F wet, ChainFilters::StateVariableLanes& high, ChainFilters::StateVariableLanes& low,
                                  const ChainSettings& s) noexcept
    {
        const auto y = low.step<false> (high.step<true> (wet, s.highPass), s.lowPass);
        return wet + s.oneMinusPlacement * (y - wet);
    }

    /** The pedal, the fixed filters after it and the pedal's output gain. */
    template <bool stereo>
    forcedinline F pedalStep (F wet, F targets, F& gains, ChainFilters::BiquadLanes& highPass12, ChainFilters::BiquadLanes& lowPass,
                              const ChainStages::PedalLaneParameters& pedal, const ChainSettings& s) noexcept
    {
        wet = stereo ? ChainStages::applyPedalStereo (wet, targets, s.d, s.oneMinusD, pedal, gains)
                     : ChainStages::applyPedalMono (wet, targets, pedal, gains);
        return lowPass.step (highPass12.step (wet)) * s.pedalOutput;
    }

    /** The post filters, the output gain and the limiter. */
    template <bool stereo, bool post, bool limiter>
    forcedinline F outputStep (F wet, ChainFilters::StateVariableLanes& high, ChainFilters::StateVariableLanes& low,
                               F& limiterGains, const ChainSettings& s) noexcept
    {
        if constexpr (post)
        {
            const auto y = low.step<false> (high.step<true> (wet, s.highPass), s.lowPass);
            wet = wet + s.placement * (y - wet);
        }

        wet = wet * s.outputGain;

        if constexpr (limiter)
            wet = stereo ? ChainStages::limiterStereoLanes (wet, s.d, s.oneMinusD, s.limiter, limiterGains)
                         : ChainStages::limiterMonoLanes (wet, s.limiter, limiterGains);

        return wet;
    }

    template <bool stereo, bool post, bool limiter>
    F outputStep (F wet, WetStates& states, const ChainSettings& s) noexcept
    {
        return outputStep<stereo, post, limiter> (wet, states.postHigh, states.postLow, states.limiterGains, s);
    }

    // The passes also run in AVX encoding where the processor has it (VORTANE_AVX_CLONES: the same
    // instructions, three operands instead of two): fewer register copies in the recursions' loops.

    F loadFrame (const float* pairs, int i) noexcept     { return F::loadAdjacentPair (pairs + 2 * i); }
    void storeFrame (float* pairs, int i, F x) noexcept { x.storeAdjacentPair (pairs + 2 * i); }

    VORTANE_AVX_CLONES void preFilterPass (float* wet, int from, int to, WetStates& states, const ChainSettings& settings) noexcept
    {
        auto high = states.preHigh, low = states.preLow;
        const auto s = settings;

        for (int i = from; i < to; ++i)
            storeFrame (wet, i, preFilterStep (loadFrame (wet, i), high, low, s));

        states.preHigh = high;
        states.preLow = low;
    }

    VORTANE_AVX_CLONES void biquadPass (float* wet, int from, int to, ChainFilters::BiquadLanes& filter) noexcept
    {
        auto f = filter;

        for (int i = from; i < to; ++i)
            storeFrame (wet, i, f.step (loadFrame (wet, i)));

        filter = f;
    }

    template <bool stereo>
    VORTANE_AVX_CLONES void pedalPass (float* wet, const float* targets, const float* linked, int from, int to, WetStates& states,
                    const ChainStages::PedalLaneParameters& pedalLanes, const ChainSettings& settings) noexcept
    {
        auto gains = states.pedalGains;
        auto highPass12 = states.highPass12, lowPass = states.lowPass;
        const auto pedal = pedalLanes;
        const auto s = settings;

        for (int i = from; i < to; ++i)
            storeFrame (wet, i, pedalStep<stereo> (loadFrame (wet, i), loadFrame (targets, i).withLane2 (linked[i]),
                                                   gains, highPass12, lowPass, pedal, s));

        states.pedalGains = gains;
        states.highPass12 = highPass12;
        states.lowPass = lowPass;
    }

    template <bool stereo, bool post, bool limiter>
    VORTANE_AVX_CLONES void outputPass (float* wet, int from, int to, WetStates& states, const ChainSettings& settings) noexcept
    {
        auto high = states.postHigh, low = states.postLow;
        auto gains = states.limiterGains;
        const auto s = settings;

        for (int i = from; i < to; ++i)
            storeFrame (wet, i, outputStep<stereo, post, limiter> (loadFrame (wet, i), high, low, gains, s));

        states.postHigh = high;
        states.postLow = low;
        states.limiterGains = gains;
    }

    template <bool stereo>
    void outputPass (float* wet, int from, int to, WetStates& states, const ChainSettings& settings, bool limiter) noexcept
    {
        if (settings.postActive)
            limiter ? outputPass<stereo, true, true> (wet, from, to, states, settings)
                    : outputPass<stereo, true, false> (wet, from, to, states, settings);
        else
            limiter ? outputPass<stereo, false, true> (wet, from, to, states, settings)
                    : outputPass<stereo, false, false> (wet, from, to, states, settings);
    }
}

//==================================================================================================
void VortaneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto fs = workingSampleRate (sampleRate);
    const auto fsf = (float) fs;
    preparedBlockSize = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : fallbackBlockSize;
    latchControls();

    // Empty slots are filled once from the live state, so that the first switch has something to recall.
    fillEmptySlots();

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

    fixedHighPass20.setCoefficients (*highPass20);
    fixedHighPass12.setCoefficients (*highPass12);
    fixedLowPass.setCoefficients (*lowPassTop);

    const auto cutoffLimit = userFilterLimitRatio * fsf;
    const auto hpf = clampCutoff (readParameter (hpfRaw, 10.0f), cutoffLimit);
    const auto lpf = clampCutoff (readParameter (lpfRaw, 20000.0f), cutoffLimit);

    userFilterSampleRate = fs;
    highPassCoefficients.set (hpf, butterworthResonance, userFilterSampleRate);
    lowPassCoefficients.set (lpf, butterworthResonance, userFilterSampleRate);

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

    latchControls();

    // Before the first prepareToPlay there is no delay storage and there are no filter states, so
    // the audio is only sanitised and metered.
    if (preparedBlockSize <= 0)
        processUnpreparedBlock (buffer, numChannels, fs);
    else
        processChainBlock (buffer, numChannels, fs);

    lastAudioTime = nowInSeconds();
}

void VortaneAudioProcessor::processUnpreparedBlock (juce::AudioBuffer<float>& buffer, int numChannels, double fs) noexcept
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

void VortaneAudioProcessor::latchControls() noexcept
{
    // While a state replaces the tree its values arrive one by one: the chain keeps the last
    // block's settings until the state is whole, then the new values ramp in.
    if (isLoadingState.load())
        return;

    // A load that began during the copy may already have changed some of the values. Reading them
    // with acquire makes its raised flag visible to the check below whenever one of them was read.
    float values[numControls];

    for (int i = 0; i < numControls; ++i)
        values[i] = liveControls[i] != nullptr ? liveControls[i]->load (std::memory_order_acquire) : 0.0f;

    if (isLoadingState.load())
        return;

    for (int i = 0; i < numControls; ++i)
        latchedControls[i].store (values[i], std::memory_order_relaxed);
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

    // The coefficients are a pure function of the cutoff, so an unchanged cutoff keeps them.
    auto updateCutoffs = [this] (float highPassHz, float lowPassHz) noexcept
    {
        if (! juce::exactlyEqual (highPassCoefficients.cutoff, highPassHz))
            highPassCoefficients.set (highPassHz, butterworthResonance, userFilterSampleRate);

        if (! juce::exactlyEqual (lowPassCoefficients.cutoff, lowPassHz))
            lowPassCoefficients.set (lowPassHz, butterworthResonance, userFilterSampleRate);
    };

    updateCutoffs (hpf, lpf);
    delayLine.setDelay (delay);

    const auto zero = F::zero();
    const auto infinity4 = F::broadcast (infinity);
    const auto pedalLanes = ChainStages::PedalLaneParameters::of (pedal);
    const auto drive = F::broadcast (saturationDrive);

    auto settingsNow = [&]() noexcept
    {
        const auto d = stereo ? juce::jlimit (0.0f, 1.0f, dual) : 1.0f;
        return ChainSettings { F::broadcast (inputGain), F::broadcast (outputGain), F::broadcast (pedalOutput),
                               F::broadcast (placement), F::broadcast (1.0f - placement),
                               F::broadcast (d), F::broadcast (1.0f - d),
                               F::broadcast (polarity), F::broadcast (bypassWet * mix),
                               ChainFilters::StateVariableCoefficientLanes::of (highPassCoefficients),
                               ChainFilters::StateVariableCoefficientLanes::of (lowPassCoefficients),
                               ChainStages::LimiterLaneParameters::of (limiterRelease, limiterAmount),
                               1.0f - placement > activeThreshold, placement > activeThreshold, bypassWet > activeThreshold };
    };

    auto loadStates = [this]() noexcept
    {
        using namespace ChainFilters;
        return WetStates { lanesOf (fixedHighPass20), lanesOf (fixedHighPass12), lanesOf (fixedLowPass),
                           StateVariableLanes::of (preHighPass), StateVariableLanes::of (preLowPass),
                           StateVariableLanes::of (postHighPass), StateVariableLanes::of (postLowPass),
                           F::lanes (pedalGain[0], pedalGain[1], pedalGainLinked, 1.0f),
                           F::lanes (limiterGain[0], limiterGain[1], limiterGainLinked, 1.0f),
                           false };
    };

    // In mono only the left states move; the right ones keep their values unless the chain
    // started again.
    auto storeStates = [this, stereo] (const WetStates& states) noexcept
    {
        auto storePair = [&] (float* pair, F lanes, float resetValue) noexcept
        {
            pair[0] = lanes.lane0();

            if (stereo)
                pair[1] = lanes.lane1();
            else if (states.wereReset)
                pair[1] = resetValue;
        };

        for (auto [filter, lanes] : { std::pair { &fixedHighPass20, &states.highPass20 }, std::pair { &fixedHighPass12, &states.highPass12 },
                                      std::pair { &fixedLowPass, &states.lowPass } })
        {
            storePair (filter->s1, lanes->s1, 0.0f);
            storePair (filter->s2, lanes->s2, 0.0f);
        }

        for (auto [state, lanes] : { std::pair { &preHighPass, &states.preHigh }, std::pair { &preLowPass, &states.preLow },
                                     std::pair { &postHighPass, &states.postHigh }, std::pair { &postLowPass, &states.postLow } })
        {
            storePair (state->s1, lanes->s1, 0.0f);
            storePair (state->s2, lanes->s2, 0.0f);
        }

        storePair (pedalGain, states.pedalGains, 1.0f);
        storePair (limiterGain, states.limiterGains, 1.0f);

        if (stereo || states.wereReset)
        {
            pedalGainLinked = stereo ? states.pedalGains.lane2() : 1.0f;
            limiterGainLinked = stereo ? states.limiterGains.lane2() : 1.0f;
        }
    };

    //==============================================================================================

    // A huge but finite input can still overflow inside the chain; a wet sample that is not finite
    // is dropped and the states that produced it start again, so the chain recovers at once
    // instead of holding NaN until the next prepareToPlay. Returns whether that happened.
    const auto channelLanes = stereo ? 3 : 1;   // lane bits

    auto dropOverflow = [&] (F& wet, WetStates& s) noexcept
    {
        const auto finite = ChainVector::abs (wet) < infinity4;

        if ((finite.signMask() & channelLanes) == channelLanes)
            return false;

        wet = select (finite, wet, zero);
        s.reset();
        return true;
    };

    auto delayStage = [&] (F wet) noexcept
    {
        return stereo ? delayLine.processPair (wet) : F::lanes (delayLine.processFinite (0, wet.lane0()), 0.0f, 0.0f, 0.0f);
    };

    // Largest finite magnitude per lane: the peaks start at 0, so a maximum over the finite
    // magnitudes, with 0 for the others, is the same.
    auto raisePeak = [infinity4, zero] (F peak, F x) noexcept
    {
        const auto magnitude = ChainVector::abs (x);
        return ChainVector::max (peak, select (magnitude < infinity4, magnitude, zero));
    };

    auto* const left = buffer.getWritePointer (0);
    auto* const right = stereo ? buffer.getWritePointer (1) : left;
    auto inPeak = zero, outPeak = zero;

    auto loadInput = [&] (int i) noexcept
    {
        const auto input = stereo ? F::loadPair (left + i, right + i) : F::loadSingle (left + i);
        return select (ChainVector::abs (input) < infinity4, input, zero);
    };

    auto writeOutput = [&] (int i, F dry, F delayed, const ChainSettings& settings) noexcept
    {
        auto out = dry + (delayed * settings.polarity - dry) * settings.wetAmount;
        out = select (ChainVector::abs (out) < infinity4, out, dry);
        outPeak = raisePeak (outPeak, out);
        out.storeLane0 (left + i);

        if (stereo)
            out.storeLane1 (right + i);
    };

    auto states = loadStates();

    if (ramping)
    {
        // While values ramp, every setting advances sample by sample and the whole chain runs
        // sample by sample.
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

            if (stereo)
                dual = dualMonoSmoothed.getNextValue();

            updateCutoffs (hpf, lpf);
            delayLine.setDelay (delay);
            const auto settings = settingsNow();

            const auto dry = loadInput (i);
            auto wet = dry * settings.inputGain;
            inPeak = raisePeak (inPeak, wet);

            if (settings.preActive)
                wet = preFilterStep (wet, states.preHigh, states.preLow, settings);

            wet = states.highPass20.step (wet);

            if (stereo)
                wet = pedalStep<true> (wet, ChainStages::pedalStereoTargets (wet, pedalLanes), states.pedalGains,
                                       states.highPass12, states.lowPass, pedalLanes, settings);
            else
                wet = pedalStep<false> (wet, ChainStages::pedalMonoTargets (wet, pedalLanes), states.pedalGains,
                                        states.highPass12, states.lowPass, pedalLanes, settings);

            if (settings.saturating)
                wet = ChainStages::saturateLanes (drive * wet);

            if (settings.postActive)
                wet = stereo ? (limiterActive ? outputStep<true, true, true> (wet, states, settings) : outputStep<true, true, false> (wet, states, settings))
                             : (limiterActive ? outputStep<false, true, true> (wet, states, settings) : outputStep<false, true, false> (wet, states, settings));
            else
                wet = stereo ? (limiterActive ? outputStep<true, false, true> (wet, states, settings) : outputStep<true, false, false> (wet, states, settings))
                             : (limiterActive ? outputStep<false, false, true> (wet, states, settings) : outputStep<false, false, false> (wet, states, settings));

            dropOverflow (wet, states);
            writeOutput (i, dry, delayStage (wet), settings);
        }
    }
    else
    {
        // Without ramps every setting is fixed for the block, and the chain runs stage by stage
        // over short runs of samples: a recursion then has only its own latency to wait for, and
        // the costly stateless steps (the pedal's cube roots, the saturation) work on several
        // frames at once. Each stage does per sample exactly the arithmetic of the loop above.
        // A run holds its frames as pairs (left, right); a mono run leaves the right ones unused.
        const auto settings = settingsNow();
        alignas (16) float dryRun[2 * settledRunLength], wetRun[2 * settledRunLength], targetRun[2 * settledRunLength];
        float linkedRun[settledRunLength];

        auto wetAt = [&wetRun] (int i) noexcept { return loadFrame (wetRun, i); };
        auto setWet = [&wetRun] (int i, F x) noexcept { storeFrame (wetRun, i, x); };

        // The stateful stages, from the pre filters to the limiter, over frames [from, to).
        auto runWetStages = [&] (int from, int to) noexcept
        {
            if (settings.preActive)
                preFilterPass (wetRun, from, to, states, settings);

            biquadPass (wetRun, from, to, states.highPass20);
            ChainBatch::pedalTargets (wetRun + 2 * from, to - from, pedal, targetRun + 2 * from, linkedRun + from);

            if (stereo)
                pedalPass<true> (wetRun, targetRun, linkedRun, from, to, states, pedalLanes, settings);
            else
                pedalPass<false> (wetRun, targetRun, linkedRun, from, to, states, pedalLanes, settings);

            if (settings.saturating)
                ChainBatch::saturate (wetRun + 2 * from, 2 * (to - from), saturationDrive);

            if (stereo)
                outputPass<true> (wetRun, from, to, states, settings, limiterActive);
            else
                outputPass<false> (wetRun, from, to, states, settings, limiterActive);
        };

        for (int start = 0; start < numSamples; start += settledRunLength)
        {
            const auto length = juce::jmin (settledRunLength, numSamples - start);

            for (int i = 0; i < length; ++i)
            {
                const auto dry = loadInput (start + i);
                const auto wet = dry * settings.inputGain;
                dry.storeAdjacentPair (dryRun + 2 * i);
                setWet (i, wet);
                inPeak = raisePeak (inPeak, wet);
            }

            runWetStages (0, length);

            // After an overflow the rest of the run is worked out afresh from the reset states,
            // as the loop above does.
            for (int i = 0; i < length; ++i)
            {
                auto wet = wetAt (i);

                if (! dropOverflow (wet, states))
                    continue;

                setWet (i, wet);

                for (int j = i + 1; j < length; ++j)
                    setWet (j, F::loadAdjacentPair (dryRun + 2 * j) * settings.inputGain);

                runWetStages (i + 1, length);
            }

            if (stereo)
                delayLine.processPairs (wetRun, length);
            else
                delayLine.processLefts (wetRun, length);

            for (int i = 0; i < length; ++i)
                writeOutput (start + i, F::loadAdjacentPair (dryRun + 2 * i), wetAt (i), settings);
        }
    }

    storeStates (states);
    const auto inputPeak = juce::jmax (inPeak.lane0(), inPeak.lane1());
    const float outputPeak[2] { outPeak.lane0(), outPeak.lane1() };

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
    sendUnsentDirtyChange();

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
