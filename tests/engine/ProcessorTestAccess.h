#pragma once

#include "engine/VortaneAudioProcessor.h"

#include <utility>

/** The processor's private state that the engine tests reach: the signal chain's (prefixed "chain")
    and the A/B slots' (with "Slot" in their names). One definition for every test executable. */
class VortaneAudioProcessorTestAccess
{
public:
    using Smoothed = juce::SmoothedValue<float>;

    static Smoothed& chainSmoothed (VortaneAudioProcessor& p, int index)
    {
        Smoothed* all[] { &p.inputGainSmoothed, &p.outputGainSmoothed, &p.pedalOutputSmoothed, &p.vedoSmoothed,
                          &p.mixSmoothed, &p.bypassWetSmoothed, &p.hpfSmoothed, &p.lpfSmoothed,
                          &p.placementSmoothed, &p.dualMonoSmoothed, &p.limiterAmountSmoothed,
                          &p.limiterReleaseSmoothed, &p.delaySamplesSmoothed, &p.polaritySmoothed };
        return *all[index];
    }

    static constexpr int chainNumSmoothed = 14;
    static constexpr int chainFirst23ms = 9, chainPolarityIndex = 13;

    static int chainMaxDelaySamples (VortaneAudioProcessor& p)        { return p.maxDelaySamples; }
    static int chainPreparedBlockSize (VortaneAudioProcessor& p)      { return p.preparedBlockSize; }

    /** The 20 Hz and the 12 Hz fixed high-pass, as the chain holds them. */
    static std::pair<ChainFilters::PreciseBiquad, ChainFilters::PreciseBiquad> chainFixedHighPasses (VortaneAudioProcessor& p)
    {
        return { p.fixedHighPass20, p.fixedHighPass12 };
    }
    static float* chainLimiterGain (VortaneAudioProcessor& p)         { return p.limiterGain; }
    static float& chainLimiterGainLinked (VortaneAudioProcessor& p)   { return p.limiterGainLinked; }
    static float& chainLimiterReleaseCoeff (VortaneAudioProcessor& p) { return p.limiterReleaseCoeff; }
    static float* chainPedalGain (VortaneAudioProcessor& p)           { return p.pedalGain; }
    static float& chainPedalGainLinked (VortaneAudioProcessor& p)     { return p.pedalGainLinked; }
    static StateLoadGate& chainLoadGate (VortaneAudioProcessor& p)     { return p.loadGate; }
    static std::atomic<double>& chainLastAudioTime (VortaneAudioProcessor& p) { return p.lastAudioTime; }
    static std::atomic<double>& chainLastTimerTime (VortaneAudioProcessor& p) { return p.lastTimerTime; }
    static void chainTimerTick (VortaneAudioProcessor& p)             { p.timerCallback(); }
    static juce::SpinLock& chainSlotBlobLock (VortaneAudioProcessor& p) { return p.slotBlobLock; }
    static juce::SpinLock& chainSlotNameLock (VortaneAudioProcessor& p) { return p.slotNameLock; }
    static juce::MemoryBlock& chainSlotBlob (VortaneAudioProcessor& p, int slot) { return slot == 0 ? p.slotBlobA : p.slotBlobB; }

    /** The 14 controls the chain ran its last block on (latchControls' copy). */
    static std::array<float, 14> chainLatchedControls (VortaneAudioProcessor& p)
    {
        static_assert (VortaneAudioProcessor::numControls == 14);
        std::array<float, 14> values {};

        for (size_t i = 0; i < values.size(); ++i)
            values[i] = p.latchedControls[i].load();

        return values;
    }

    /** The live values of the same 14 controls, in the same order. */
    static std::array<float, 14> chainLiveControls (VortaneAudioProcessor& p)
    {
        std::array<float, 14> values {};

        for (size_t i = 0; i < values.size(); ++i)
            values[i] = p.liveControls[i] != nullptr ? p.liveControls[i]->load() : 0.0f;

        return values;
    }

    /** One latchControls as processBlock runs it, with `midCopy` run halfway through the copy. */
    template <typename Callback>
    static void chainLatchControlsAround (VortaneAudioProcessor& p, Callback& midCopy)
    {
        p.latchControls ([] (void* context) { (*static_cast<Callback*> (context))(); }, &midCopy);
    }

    // A/B slots: the dirty-check hold, the preset-loaded handler and synchronous
    // delivery of the queued change message (a flipped dirty flag's included, which the processor's
    // timer would send).
    static void setSlotDirtyCheckHold (VortaneAudioProcessor& p, juce::uint32 until) { p.dirtyCheckHoldUntilMs = until; }
    static juce::uint32 getSlotDirtyCheckHold (VortaneAudioProcessor& p)              { return p.dirtyCheckHoldUntilMs; }
    static void callSlotPresetLoaded (VortaneAudioProcessor& p, const juce::String& n) { p.onPresetLoaded (n); }
    static void callSlotParameterChanged (VortaneAudioProcessor& p, const juce::String& id, float v) { p.parameterChanged (id, v); }

    static void deliverSlotChangeMessages (VortaneAudioProcessor& p)
    {
        p.sendUnsentDirtyChange();
        p.handleUpdateNowIfNeeded();
        p.dispatchPendingMessages();
    }
};
