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
        ChainFilters::PreciseBiquadLanes highPass20, highPass12;
        ChainFilters::BiquadLanes lowPass;
        ChainFilters::StateVariableLanes preHigh, preLow, postHigh, postLow;
        F pedalGains, limiterGains;
        bool wereReset;

        void reset() noexcept
        {
            highPass20.reset();
            highPass12.reset();
            lowPass.s1 = lowPass.s2 = F::zero();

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
    forcedinline F pedalStep (F wet, F targets, F& gains, ChainFilters::PreciseBiquadLanes& highPass12, ChainFilters::BiquadLanes& lowPass,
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

    VORTANE_AVX_CLONES void biquadPass (float* wet, int from, int to, ChainFilters::PreciseBiquadLanes& filter) noexcept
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
        auto highPass12 = states.highPass12;
        auto lowPass = states.lowPass;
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

    /** The dispatch of the per-sample form: outputStep with its settings chosen at run time. */
    forcedinline F outputStep (F wet, WetStates& states, const ChainSettings& s, bool stereo, bool limiter) noexcept
    {
        if (s.postActive)
            return stereo ? (limiter ? outputStep<true, true, true> (wet, states, s) : outputStep<true, true, false> (wet, states, s))
                          : (limiter ? outputStep<false, true, true> (wet, states, s) : outputStep<false, true, false> (wet, states, s));

        return stereo ? (limiter ? outputStep<true, false, true> (wet, states, s) : outputStep<true, false, false> (wet, states, s))
                      : (limiter ? outputStep<false, false, true> (wet, states, s) : outputStep<false, false, false> (wet, states, s));
    }

    //==============================================================================================
    /** The smoothed controls' values: one sample's while they ramp, every sample's when settled. */
    struct ControlValues
    {
        float inputGain = 1.0f, outputGain = 1.0f, mix = 1.0f, bypassWet = 1.0f, placement = 0.0f, polarity = 1.0f,
              delay = 0.0f, pedalOutput = 1.0f, hpf = lowestCutoffHz, lpf = fixedLowPassTopHz,
              limiterAmount = 0.0f, limiterRelease = 0.0f;

        // A mono block never reads the dual-mono amount.
        float dual = 1.0f;

        ChainSettings settings (bool stereo, const ChainFilters::StateVariableCoefficients& highPass,
                                const ChainFilters::StateVariableCoefficients& lowPass) const noexcept
        {
            const auto d = stereo ? juce::jlimit (0.0f, 1.0f, dual) : 1.0f;
            return ChainSettings { F::broadcast (inputGain), F::broadcast (outputGain), F::broadcast (pedalOutput),
                                   F::broadcast (placement), F::broadcast (1.0f - placement),
                                   F::broadcast (d), F::broadcast (1.0f - d),
                                   F::broadcast (polarity), F::broadcast (bypassWet * mix),
                                   ChainFilters::StateVariableCoefficientLanes::of (highPass),
                                   ChainFilters::StateVariableCoefficientLanes::of (lowPass),
                                   ChainStages::LimiterLaneParameters::of (limiterRelease, limiterAmount),
                                   1.0f - placement > activeThreshold, placement > activeThreshold, bypassWet > activeThreshold };
        }
    };

    float limitDelay (float samples, int maxDelaySamples) noexcept
    {
        return std::isfinite (samples) ? juce::jlimit (0.0f, (float) maxDelaySamples, samples) : 0.0f;
    }

    // Largest finite magnitude per lane: the peaks start at 0, so a maximum over the finite
    // magnitudes, with 0 for the others, is the same.
    forcedinline F raisePeak (F peak, F x) noexcept
    {
        const auto magnitude = ChainVector::abs (x);
        return ChainVector::max (peak, select (magnitude < F::broadcast (infinity), magnitude, F::zero()));
    }

    /** The block's channels (in mono the left one twice) and the peaks of what goes in and out. */
    struct ChannelIO
    {
        ChannelIO (float* leftChannel, float* rightChannel, bool isStereo) noexcept
            : left (leftChannel), right (rightChannel), stereo (isStereo) {}

        /** A frame of the input, its samples that are not finite replaced by 0. */
        forcedinline F loadInput (int i) const noexcept
        {
            const auto input = stereo ? F::loadPair (left + i, right + i) : F::loadSingle (left + i);
            return select (ChainVector::abs (input) < F::broadcast (infinity), input, F::zero());
        }

        forcedinline void raiseInputPeak (F wet) noexcept { inPeak = raisePeak (inPeak, wet); }

        /** The dry/wet mix of a frame, written back in place; a mix that is not finite gives the dry frame. */
        forcedinline void writeOutput (int i, F dry, F delayed, const ChainSettings& settings) noexcept
        {
            auto out = dry + (delayed * settings.polarity - dry) * settings.wetAmount;
            out = select (ChainVector::abs (out) < F::broadcast (infinity), out, dry);
            outPeak = raisePeak (outPeak, out);
            out.storeLane0 (left + i);

            if (stereo)
                out.storeLane1 (right + i);
        }

        float* left;
        float* right;
        bool stereo;
        F inPeak = F::zero(), outPeak = F::zero();
    };

    // A huge but finite input can still overflow inside the chain; a wet sample that is not finite
    // is dropped and the states that produced it start again, so the chain recovers at once
    // instead of holding NaN until the next prepareToPlay. Returns whether that happened.
    forcedinline bool dropOverflow (F& wet, WetStates& states, bool stereo) noexcept
    {
        const auto channelLanes = stereo ? 3 : 1;   // lane bits
        const auto finite = ChainVector::abs (wet) < F::broadcast (infinity);

        if ((finite.signMask() & channelLanes) == channelLanes)
            return false;

        wet = select (finite, wet, F::zero());
        states.reset();
        return true;
    }

    /** The frames of one run of the settled pass, stored as pairs (left, right); a mono run leaves
        the right ones unused. It lives on the stack. */
    struct SettledRun
    {
        alignas (16) float dry[2 * settledRunLength];
        alignas (16) float wet[2 * settledRunLength];
        alignas (16) float targets[2 * settledRunLength];
        float linked[settledRunLength];
    };
}

//==================================================================================================
void VortaneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto fs = workingSampleRate (sampleRate);
    const auto fsf = (float) fs;
    preparedSampleRate = fs;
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

    const auto highPass20 = juce::dsp::IIR::Coefficients<double>::makeHighPass (fs, 20.0, 0.7);
    const auto highPass12 = juce::dsp::IIR::Coefficients<double>::makeHighPass (fs, 12.0, 0.707);
    const auto lowPassTop = juce::dsp::IIR::Coefficients<float>::makeLowPass (fs, juce::jmin (userFilterLimitRatio * fsf, fixedLowPassTopHz), 0.7f);

    fixedHighPass20.setCoefficients (*highPass20);
    fixedHighPass12.setCoefficients (*highPass12);
    fixedLowPass.setCoefficients (*lowPassTop);

    const auto cutoffLimit = userFilterLimitRatio * fsf;
    const auto hpf = clampCutoff (readParameter (hpfRaw, 10.0f), cutoffLimit);
    const auto lpf = clampCutoff (readParameter (lpfRaw, 20000.0f), cutoffLimit);

    highPassCoefficients.set (hpf, butterworthResonance, preparedSampleRate);
    lowPassCoefficients.set (lpf, butterworthResonance, preparedSampleRate);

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

    const auto fs = preparedSampleRate;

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

void VortaneAudioProcessor::latchControls (void (*midCopy) (void*), void* context) noexcept
{
    // While a load replaces the tree its values arrive one by one: the chain keeps the last
    // block's settings until the state is whole, then the new values ramp in.
    const auto sequenceBefore = loadGate.sequence();

    if (StateLoadGate::isLoading (sequenceBefore))
        return;

    // A load may begin, or begin and end, while the values are copied. Reading them with acquire
    // makes the sequence number that load raised visible to the check below whenever one of its
    // values was read, so a copy that overlaps any part of a load is dropped.
    float values[numControls];

    const auto copy = [this, &values] (int from, int to) noexcept
    {
        for (int i = from; i < to; ++i)
            values[i] = liveControls[i] != nullptr ? liveControls[i]->load (std::memory_order_acquire) : 0.0f;
    };

    copy (0, numControls / 2);

    if (midCopy != nullptr)
        midCopy (context);

    copy (numControls / 2, numControls);

    if (loadGate.sequence() != sequenceBefore)
        return;

    for (int i = 0; i < numControls; ++i)
        latchedControls[i].store (values[i], std::memory_order_relaxed);
}

/** What the stages of one chain block share: its channels and peaks, the settings that hold for
    the whole block, the smoothed controls' values and the wet chain's states in lanes. */
struct VortaneAudioProcessor::ChainBlock
{
    ChainBlock (juce::AudioBuffer<float>& buffer, int numChannels, double sampleRate) noexcept
        : numSamples (buffer.getNumSamples()), stereo (numChannels == 2), fs (sampleRate), fsf ((float) sampleRate),
          io (buffer.getWritePointer (0), numChannels == 2 ? buffer.getWritePointer (1) : buffer.getWritePointer (0), numChannels == 2)
    {
    }

    /** The stateful stages, from the pre filters to the limiter, over frames [from, to) of a run. */
    void runWetStages (SettledRun& run, int from, int to, const ChainSettings& settings) noexcept
    {
        if (settings.preActive)
            preFilterPass (run.wet, from, to, states, settings);

        biquadPass (run.wet, from, to, states.highPass20);
        ChainBatch::pedalTargets (run.wet + 2 * from, to - from, pedal.scalar, run.targets + 2 * from, run.linked + from);

        if (stereo)
            pedalPass<true> (run.wet, run.targets, run.linked, from, to, states, pedal, settings);
        else
            pedalPass<false> (run.wet, run.targets, run.linked, from, to, states, pedal, settings);

        if (settings.saturating)
            ChainBatch::saturate (run.wet + 2 * from, 2 * (to - from), saturationDrive);

        if (stereo)
            outputPass<true> (run.wet, from, to, states, settings, limiterActive);
        else
            outputPass<false> (run.wet, from, to, states, settings, limiterActive);
    }

    const int numSamples;
    const bool stereo;
    const double fs;
    const float fsf;
    ChannelIO io;

    // Fixed for the block by the control update.
    ChainStages::PedalLaneParameters pedal {};
    bool limiterActive = false;

    ControlValues controls;
    WetStates states {};
};

void VortaneAudioProcessor::processChainBlock (juce::AudioBuffer<float>& buffer, int numChannels, double fs) noexcept
{
    ChainBlock block (buffer, numChannels, fs);

    updateControls (block);
    setUpChannelModeCrossfade (block.stereo);
    loadWetStates (block);

    if (anyControlRamping (block.stereo))
        runRampingPass (block);
    else
        runSettledPass (block);

    storeWetStates (block);
    finishChainBlock (block);
}

/** Every parameter is read once and becomes the target of its ramp; the pedal and the limiter get
    their settings for the block. */
void VortaneAudioProcessor::updateControls (ChainBlock& block) noexcept
{
    const auto fsf = block.fsf;

    bypassWetSmoothed.setTargetValue (readParameter (bypassRaw, 0.0f) > 0.5f ? 0.0f : 1.0f);
    inputGainSmoothed.setTargetValue (readDecibelGain (inputGainOfDb, inputGainRaw, 30.0f));
    outputGainSmoothed.setTargetValue (readDecibelGain (outputGainOfDb, outputGainRaw, 30.0f));
    mixSmoothed.setTargetValue (juce::jlimit (0.0f, 100.0f, readParameter (mixRaw, 100.0f)) / 100.0f);

    limiterMode = readChoice (limiterModeRaw, 2);
    limiterAmountSmoothed.setTargetValue (limiterMode != 0 ? 1.0f : 0.0f);
    limiterReleaseCoeff = limiterReleaseOfMode (ChainStages::limiterReleaseCoefficient, limiterMode, fsf);
    limiterReleaseSmoothed.setTargetValue (limiterReleaseCoeff);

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
    block.pedal = ChainStages::PedalLaneParameters::of (pedalOfControls (ChainStages::makePedalParameters, sensitivity,
                                                                         vedoSmoothed.getCurrentValue(), fsf));

    block.limiterActive = limiterAmountSmoothed.getCurrentValue() > activeThreshold
                       || limiterAmountSmoothed.getTargetValue() > activeThreshold;
}

/** Reads the channel mode and makes it the target of the dual-mono crossfade. A switch in stereo
    first makes the gain states consistent, so that the crossfade starts from gains that agree. */
void VortaneAudioProcessor::setUpChannelModeCrossfade (bool stereo) noexcept
{
    const auto dualMono = stereo && readChoice (channelModeRaw, 1) == 1;

    if (stereo && (dualMono ? 1 : 0) != dualMonoActive)
    {
        for (auto* state : { &limiterGain[0], &limiterGain[1], &limiterGainLinked, &pedalGain[0], &pedalGain[1], &pedalGainLinked })
            if (! std::isfinite (*state))
                *state = 1.0f;

        // Both channels take the joint gain, or the joint gain takes the more reduced channel.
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
}

// In mono the dual-mono amount is never read, so its ramp alone does not force the ramping pass.
bool VortaneAudioProcessor::anyControlRamping (bool stereo) const noexcept
{
    return inputGainSmoothed.isSmoothing() || outputGainSmoothed.isSmoothing()
        || mixSmoothed.isSmoothing() || bypassWetSmoothed.isSmoothing()
        || placementSmoothed.isSmoothing() || polaritySmoothed.isSmoothing()
        || delaySamplesSmoothed.isSmoothing() || pedalOutputSmoothed.isSmoothing()
        || hpfSmoothed.isSmoothing() || lpfSmoothed.isSmoothing()
        || vedoSmoothed.isSmoothing() || limiterAmountSmoothed.isSmoothing()
        || limiterReleaseSmoothed.isSmoothing() || (stereo && dualMonoSmoothed.isSmoothing());
}

void VortaneAudioProcessor::readCurrentControls (ChainBlock& block) const noexcept
{
    auto& c = block.controls;
    c.inputGain = inputGainSmoothed.getCurrentValue();
    c.outputGain = outputGainSmoothed.getCurrentValue();
    c.mix = mixSmoothed.getCurrentValue();
    c.bypassWet = bypassWetSmoothed.getCurrentValue();
    c.placement = placementSmoothed.getCurrentValue();
    c.polarity = polaritySmoothed.getCurrentValue();
    c.delay = limitDelay (delaySamplesSmoothed.getCurrentValue(), maxDelaySamples);
    c.pedalOutput = pedalOutputSmoothed.getCurrentValue();
    c.hpf = hpfSmoothed.getCurrentValue();
    c.lpf = lpfSmoothed.getCurrentValue();
    c.limiterAmount = limiterAmountSmoothed.getCurrentValue();
    c.limiterRelease = limiterReleaseSmoothed.getCurrentValue();

    if (block.stereo)
        c.dual = dualMonoSmoothed.getCurrentValue();
}

/** Every smoothed control one sample on. The Vedo moves too, though only the next block's pedal
    settings read it. */
void VortaneAudioProcessor::advanceControls (ChainBlock& block) noexcept
{
    auto& c = block.controls;
    c.inputGain = inputGainSmoothed.getNextValue();
    c.outputGain = outputGainSmoothed.getNextValue();
    c.mix = mixSmoothed.getNextValue();
    c.bypassWet = bypassWetSmoothed.getNextValue();
    c.placement = placementSmoothed.getNextValue();
    c.polarity = polaritySmoothed.getNextValue();
    c.delay = limitDelay (delaySamplesSmoothed.getNextValue(), maxDelaySamples);
    c.pedalOutput = pedalOutputSmoothed.getNextValue();
    c.hpf = hpfSmoothed.getNextValue();
    c.lpf = lpfSmoothed.getNextValue();
    vedoSmoothed.getNextValue();
    c.limiterAmount = limiterAmountSmoothed.getNextValue();
    c.limiterRelease = limiterReleaseSmoothed.getNextValue();

    if (block.stereo)
        c.dual = dualMonoSmoothed.getNextValue();
}

/** The user filters' cutoffs and the delay for the controls' present values. The coefficients are
    a pure function of the cutoff, so an unchanged cutoff keeps them. */
void VortaneAudioProcessor::applyCutoffsAndDelay (const ChainBlock& block) noexcept
{
    const auto& c = block.controls;

    if (! juce::exactlyEqual (highPassCoefficients.cutoff, c.hpf))
        highPassCoefficients.set (c.hpf, butterworthResonance, preparedSampleRate);

    if (! juce::exactlyEqual (lowPassCoefficients.cutoff, c.lpf))
        lowPassCoefficients.set (c.lpf, butterworthResonance, preparedSampleRate);

    delayLine.setDelay (c.delay);
}

void VortaneAudioProcessor::loadWetStates (ChainBlock& block) const noexcept
{
    using namespace ChainFilters;
    block.states = WetStates { lanesOf (fixedHighPass20), lanesOf (fixedHighPass12), lanesOf (fixedLowPass),
                               StateVariableLanes::of (preHighPass), StateVariableLanes::of (preLowPass),
                               StateVariableLanes::of (postHighPass), StateVariableLanes::of (postLowPass),
                               F::lanes (pedalGain[0], pedalGain[1], pedalGainLinked, 1.0f),
                               F::lanes (limiterGain[0], limiterGain[1], limiterGainLinked, 1.0f),
                               false };
}

/** While values ramp, every setting advances sample by sample and the whole chain runs sample by
    sample. */
void VortaneAudioProcessor::runRampingPass (ChainBlock& block) noexcept
{
    const auto stereo = block.stereo;
    const auto& pedal = block.pedal;
    const auto drive = F::broadcast (saturationDrive);
    auto& states = block.states;
    auto io = block.io;

    for (int i = 0; i < block.numSamples; ++i)
    {
        advanceControls (block);
        applyCutoffsAndDelay (block);
        const auto settings = block.controls.settings (stereo, highPassCoefficients, lowPassCoefficients);

        const auto dry = io.loadInput (i);
        auto wet = dry * settings.inputGain;
        io.raiseInputPeak (wet);

        if (settings.preActive)
            wet = preFilterStep (wet, states.preHigh, states.preLow, settings);

        wet = states.highPass20.step (wet);

        if (stereo)
            wet = pedalStep<true> (wet, ChainStages::pedalStereoTargets (wet, pedal), states.pedalGains,
                                   states.highPass12, states.lowPass, pedal, settings);
        else
            wet = pedalStep<false> (wet, ChainStages::pedalMonoTargets (wet, pedal), states.pedalGains,
                                    states.highPass12, states.lowPass, pedal, settings);

        if (settings.saturating)
            wet = ChainStages::saturateLanes (drive * wet);

        wet = outputStep (wet, states, settings, stereo, block.limiterActive);
        dropOverflow (wet, states, stereo);

        const auto delayed = stereo ? delayLine.processPair (wet)
                                    : F::lanes (delayLine.processFinite (0, wet.lane0()), 0.0f, 0.0f, 0.0f);
        io.writeOutput (i, dry, delayed, settings);
    }

    block.io = io;
}

/** Without ramps every setting is fixed for the block, and the chain runs stage by stage over short
    runs of samples: a recursion then has only its own latency to wait for, and the costly stateless
    steps (the pedal's cube roots, the saturation) work on several frames at once. Each stage does
    per sample exactly the arithmetic of the ramping pass. */
void VortaneAudioProcessor::runSettledPass (ChainBlock& block) noexcept
{
    readCurrentControls (block);
    applyCutoffsAndDelay (block);

    const auto settings = block.controls.settings (block.stereo, highPassCoefficients, lowPassCoefficients);
    auto io = block.io;
    SettledRun run;

    auto wetAt = [&run] (int i) noexcept { return loadFrame (run.wet, i); };
    auto setWet = [&run] (int i, F x) noexcept { storeFrame (run.wet, i, x); };

    for (int start = 0; start < block.numSamples; start += settledRunLength)
    {
        const auto length = juce::jmin (settledRunLength, block.numSamples - start);

        for (int i = 0; i < length; ++i)
        {
            const auto dry = io.loadInput (start + i);
            const auto wet = dry * settings.inputGain;
            dry.storeAdjacentPair (run.dry + 2 * i);
            setWet (i, wet);
            io.raiseInputPeak (wet);
        }

        block.runWetStages (run, 0, length, settings);

        // After an overflow the rest of the run is worked out afresh from the reset states, as the
        // ramping pass does.
        for (int i = 0; i < length; ++i)
        {
            auto wet = wetAt (i);

            if (! dropOverflow (wet, block.states, block.stereo))
                continue;

            setWet (i, wet);

            for (int j = i + 1; j < length; ++j)
                setWet (j, F::loadAdjacentPair (run.dry + 2 * j) * settings.inputGain);

            block.runWetStages (run, i + 1, length, settings);
        }

        if (block.stereo)
            delayLine.processPairs (run.wet, length);
        else
            delayLine.processLefts (run.wet, length);

        for (int i = 0; i < length; ++i)
            io.writeOutput (start + i, F::loadAdjacentPair (run.dry + 2 * i), wetAt (i), settings);
    }

    block.io = io;
}

// In mono only the left states move; the right ones keep their values unless the chain started
// again.
void VortaneAudioProcessor::storeWetStates (const ChainBlock& block) noexcept
{
    const auto stereo = block.stereo;
    const auto& states = block.states;

    auto storePair = [&] (float* pair, F lanes, float resetValue) noexcept
    {
        pair[0] = lanes.lane0();

        if (stereo)
            pair[1] = lanes.lane1();
        else if (states.wereReset)
            pair[1] = resetValue;
    };

    auto storePrecisePair = [&] (double* pair, ChainVector::Double2 lanes) noexcept
    {
        pair[0] = lanes.lane0();

        if (stereo)
            pair[1] = lanes.lane1();
        else if (states.wereReset)
            pair[1] = 0.0;
    };

    for (auto [filter, lanes] : { std::pair { &fixedHighPass20, &states.highPass20 }, std::pair { &fixedHighPass12, &states.highPass12 } })
    {
        storePrecisePair (filter->s1, lanes->s1);
        storePrecisePair (filter->s2, lanes->s2);
    }

    storePair (fixedLowPass.s1, states.lowPass.s1, 0.0f);
    storePair (fixedLowPass.s2, states.lowPass.s2, 0.0f);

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
}

/** A limiter that was off for the whole block rests at unity; the meters take the block's peaks. */
void VortaneAudioProcessor::finishChainBlock (const ChainBlock& block) noexcept
{
    if (! block.limiterActive)
    {
        limiterGain[0] = limiterGain[1] = limiterGainLinked = 1.0f;
        limiterAmountSmoothed.skip (block.numSamples);
        limiterReleaseSmoothed.skip (block.numSamples);
    }

    const auto& io = block.io;
    const auto inputPeak = juce::jmax (io.inPeak.lane0(), io.inPeak.lane1());
    const auto outputPeak = block.stereo ? juce::jmax (io.outPeak.lane0(), io.outPeak.lane1()) : io.outPeak.lane0();

    const auto meterRelease = meterReleaseOfBlock (ChainStages::meterBlockRelease, block.fs, block.numSamples);
    ChainStages::updateMeter (inputMeterLevel, inputMeterPosition, inputPeak, meterRelease);
    ChainStages::updateMeter (outputMeterLevel, outputMeterPosition, outputPeak, meterRelease);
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
