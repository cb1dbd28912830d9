#pragma once

#include "engine/ChainFilters.h"
#include "engine/ChainStages.h"
#include "engine/Memoised.h"
#include "engine/ParameterLayout.h"
#include "engine/PresetLibrary.h"
#include "engine/SlotContents.h"
#include "engine/SlotPresetOutcome.h"
#include "engine/StateLoadGate.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class PresetManager;

/** The plug-in's audio processor: parameter tree, signal chain, meters, A/B slots and host state.

    The implementation is split by concern:
      VortaneAudioProcessor.cpp                lifecycle, host callbacks, change notification
      VortaneAudioProcessorState.cpp           capturing and applying parameter states
      VortaneAudioProcessorChain.cpp           preparation, block processing, pedal, limiter, meters
      VortaneAudioProcessorSlots.cpp           A/B slots, dirty tracking and the host state
      VortaneAudioProcessorPresets.cpp         loading, saving and deleting the presets of the slots
      VortaneAudioProcessorEditorSnapshot.cpp  the one reading of the processor the editor makes
*/
class VortaneAudioProcessor : public juce::AudioProcessor,
                              public juce::ChangeBroadcaster,
                              private juce::Timer,
                              private juce::AsyncUpdater,
                              private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numSlotParams = (int) ParamIds::compared.size();
    static constexpr size_t maxSlotBlobBytes = 0x100000;
    static constexpr size_t maxHostStateBytes = 0x400000;
    static inline const juce::String defaultPresetName { PresetLibrary::defaultPresetPath };

    VortaneAudioProcessor();
    ~VortaneAudioProcessor() override;

    //==============================================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;   // audio thread
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;                 // any thread
    void setStateInformation (const void* data, int sizeInBytes) override;          // any thread

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** "bypassOn": the host's bypass is the pedal's footswitch, smoothed like any other move. */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    //==============================================================================================
    /** Queues one change message for the change listeners; any number of calls before it is
        delivered coalesce into one. The editor is none of them: it reads getEditorSnapshot on its
        timer. Any thread. */
    void triggerStateChanged();

    //==============================================================================================
    // Parameter states (any thread but the audio thread)
    void captureParameterState (juce::MemoryBlock& dest);
    bool applyParameterState (const juce::MemoryBlock& blob);
    bool isValidSlotBlob (const juce::MemoryBlock& blob) const;

    //==============================================================================================
    // A/B slots (message thread, or the host's thread for the host state)
    void selectSlotA();
    void selectSlotB();
    bool copySlot (int from, int to);
    bool copyActiveSlotToOther();
    bool resetSlotToDefaults (int slot);
    bool readSlotState (int slot, juce::MemoryBlock& dest);
    bool readSlotTree (int slot, juce::ValueTree& dest);
    bool writeSlotState (int slot, const juce::MemoryBlock& blob);

    /** A slot's state, name, modified flag and baseline, read as one: no switch, load or host
        restore falls between them. */
    bool readSlotContents (int slot, SlotContents& dest);

    /** Puts `contents` into the slot as one operation (loading it when the slot plays); false,
        with nothing changed, when its state is no valid slot state. A blank name stands for the
        default preset. */
    bool writeSlotContents (int slot, const SlotContents& contents);
    void setSlotInfo (int slot, const juce::String& name, bool dirty, bool hasBaseline, const std::vector<float>& baseline);
    void setSlotPresetName (int slot, const juce::String& name);
    void getSlotPresetNames (juce::String& nameA, juce::String& nameB) const;
    void setSlotPresetNames (const juce::String& nameA, const juce::String& nameB);
    void setSlotPresetAndBaseline (int slot, const juce::String& name);
    void captureSlotBaseline (int slot);
    void ensureSlotBaseline (int slot);
    void updateSlotDirty (int slot);
    int getActiveSlot() const noexcept { return isStateA ? 0 : 1; }

    static juce::String formatValueForCompare (const juce::String& parameterID, float value);

    //==============================================================================================
    // Presets of the slots (message thread). Each is one whole operation on the slot it is given,
    // whichever slot is active by then: the active slot changes what plays, the other only what it
    // stores. Bypass is never touched.

    /** Loads the preset into the slot, names the slot after it and makes its values the slot's
        baseline. An empty name, or a missing preset under MissingPreset::fallBack, loads the
        first default that exists. */
    PresetLoadOutcome loadPresetIntoSlot (int slot, const juce::String& name,
                                          MissingPreset whenMissing = MissingPreset::fallBack);

    /** Saves `settings` (a parameter state, as the slot held it when the save was asked for) as the
        user preset `name` (validated already), names the slot after it and takes the slot's baseline
        from `settings`. Loads nothing: a slot that holds other values by now shows as modified. The
        other slot, when it holds the preset that the save replaced, takes the same baseline and
        likewise shows as modified where what it holds differs. With `target` given, the preset is
        written into that file below the user folder (a preset's own file, which the name need not
        lead to) instead of the file the name leads to. With `replacing` known (the identity of the
        file the user agreed to replace), nothing is written once another file has taken its place
        or it was rewritten: changedMeanwhile, with the message naming the preset. */
    PresetSaveOutcome saveSlotAsPreset (int slot, const juce::String& name, const juce::ValueTree& settings,
                                        const juce::File& target = {},
                                        const PresetFileIO::FileIdentity& replacing = {});

    /** Whether the slot's preset may be deleted: result `deleted` when it may, else why not, with the message. */
    PresetDeleteOutcome checkSlotPresetDelete (int slot);

    /** Deletes the preset `name`, which the slot held when the user was asked; every slot that still
        holds it takes the default preset, and nothing else changes. With `confirmedFile` (the file
        the name led to when the user was asked) given, nothing is deleted unless the name still
        leads there; with its identity then known as well, unless it is still that very file. */
    PresetDeleteOutcome deleteSlotPreset (int slot, const juce::String& name, const juce::File& confirmedFile = {},
                                          const PresetFileIO::FileIdentity& confirmedIdentity = {});

    /** The baseline of a slot holding this parameter state: each compared parameter's stored value
        normalised and clamped to 0..1, 0 where it is not a finite number, the default where the
        state lacks it (as the state would load). */
    std::vector<float> baselineFromState (const juce::ValueTree& state) const;

    /** Whether two values show differently in formatValueForCompare's texts, decided without
        building Strings: the dirty check runs on the audio thread under host automation. */
    static bool displayedValuesDiffer (const juce::String& parameterID, float a, float b) noexcept;

    juce::String joinSlotBaseline (int slot) const;
    void parseSlotBaseline (int slot, const juce::XmlElement& root, const juce::String& attributeName);

    //==============================================================================================
    /** What the editor shows of the processor, read at one moment: the active slot, both slots'
        preset names and modified flags, the transport and shortcuts flags and every parameter's
        normalised value, by the parameter's index. A plain copy, so that the editor can keep the one it last showed
        and redraw only what differs in the next. */
    struct EditorSnapshot
    {
        static constexpr int maxParameters = 16;

        int activeSlot = 0;
        juce::String slotNames[2];
        bool slotModified[2] {};
        bool transportActive = false;
        bool shortcutsEnabled = true;
        int numParameters = 0;
        std::array<float, (size_t) maxParameters> parameterValues {};

        /** The normalised value of the parameter with this index; 0 for an index it does not hold. */
        float valueOf (int parameterIndex) const noexcept
        {
            return juce::isPositiveAndBelow (parameterIndex, numParameters) ? parameterValues[(size_t) parameterIndex] : 0.0f;
        }
    };

    /** The editor's one reading of the processor per tick of its timer: the slot names under their
        lock, everything else from atomics. Never waits for a slot operation on another thread. */
    EditorSnapshot getEditorSnapshot() const;

    //==============================================================================================
    // Read by the editor.
    juce::AudioProcessorValueTreeState valueTreeState;

    std::atomic<float> inputMeterPosition { 0.0f }, outputMeterPosition { 0.0f };
    std::atomic<float> inputMeterLevel { 0.0f }, outputMeterLevel { 0.0f };

    // Atomic because parameterChanged reads them on whichever thread moved a parameter.
    std::atomic<bool> isStateA { true };
    std::atomic<bool> slotDirty[2] { false, false };
    std::atomic<float> slotBaseline[2][numSlotParams] {};
    std::atomic<bool> slotHasBaseline[2] { false, false };
    std::atomic<bool> uiShortcutsEnabled { true };   // restored by setStateInformation, on any thread
    std::atomic<bool> transportActive { false };

    /** The millisecond clock that the slot hold reads; tests replace it. */
    std::function<juce::uint32()> millisecondCounter { [] { return juce::Time::getMillisecondCounter(); } };

private:
    //==============================================================================================
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void sendUnsentDirtyChange();
    void parameterChanged (const juce::String& parameterID, float newValue) override;   // any thread

    void cacheParameterPointers();
    void onPresetLoaded (const juce::String& name);
    void switchToSlot (int slot);
    void fillEmptySlots();
    bool baselinesShowDifferently (const std::vector<float>& a, const std::vector<float>& b) const;
    void rebaseSlot (int slot, const juce::String& name, const std::vector<float>& baseline);
    juce::String slotName (int slot) const;
    static int clampSlot (int slot) noexcept { return juce::jlimit (0, 1, slot); }

    //==============================================================================================
    // Every load of the live state (host state, preset, slot switch, and a slot write, copy, paste
    // or reset into the active slot) runs as one of its loads, and every operation that decides
    // which slot the live state belongs to (slot reads, host saves, the first fill of the slots)
    // holds its turn, so that none of them sees another half done. Message and host threads take
    // it; the audio thread only reads its sequence number (latchControls).
    StateLoadGate loadGate;
    juce::SpinLock slotBlobLock;

    // The plain values that the signal chain reads: copies of the parameters' own values, which
    // processBlock takes at the start of each block (latchControls).
    std::atomic<float>* inputGainRaw = nullptr;
    std::atomic<float>* sensitivityRaw = nullptr;
    std::atomic<float>* vedoRaw = nullptr;
    std::atomic<float>* pedalOutputRaw = nullptr;
    std::atomic<float>* outputGainRaw = nullptr;
    std::atomic<float>* bypassRaw = nullptr;
    std::atomic<float>* limiterModeRaw = nullptr;
    std::atomic<float>* channelModeRaw = nullptr;
    std::atomic<float>* filterPlacementRaw = nullptr;
    std::atomic<float>* hpfRaw = nullptr;
    std::atomic<float>* lpfRaw = nullptr;
    std::atomic<float>* polarityRaw = nullptr;
    std::atomic<float>* delayMsRaw = nullptr;
    std::atomic<float>* mixRaw = nullptr;

    // The parameters' own values, and the copies that the pointers above point at. While a load
    // runs the copies are left alone, so the chain runs on with the settings of the last block and
    // the new state ramps in once it is whole.
    static constexpr int numControls = 14;
    std::atomic<float>* liveControls[numControls] {};
    std::atomic<float> latchedControls[numControls] {};


    // When the last block arrived and when the meter timer last ran, in seconds: the audio thread
    // and prepareToPlay (any thread) write them, the message thread's timer reads them.
    std::atomic<double> lastAudioTime { 0.0 }, lastTimerTime { 0.0 };
    static_assert (std::atomic<double>::is_always_lock_free);

    juce::MemoryBlock slotBlobA, slotBlobB;
    bool slotBlobsInitialised = false;

    mutable juce::SpinLock slotNameLock;
    juce::String slotPresetNames[2] { defaultPresetName, defaultPresetName };

    juce::String slotParamIds[numSlotParams];
    juce::RangedAudioParameter* slotParams[numSlotParams] {};
    std::atomic<juce::uint32> dirtyCheckHoldUntilMs { 0 };

    std::atomic<bool> stateChangePending { false };

    // A dirty flag that flipped where no message may be posted (host automation moves parameters on
    // the audio thread); the timer sends the change message.
    std::atomic<bool> dirtyChangeUnsent { false };

    //==============================================================================================
    // Signal chain
    // The rate prepareToPlay set the chain up for. Every block runs at it, whatever rate the host
    // has set since: a host that changes the rate without preparing again (some call
    // setupProcessing while active) must not mix coefficients of two rates.
    double preparedSampleRate = 44100.0;

    // The two high-passes sit far below the rate and need double precision; the low-pass does not.
    ChainFilters::PreciseBiquad fixedHighPass20, fixedHighPass12;
    ChainFilters::Biquad fixedLowPass;

    ChainFilters::StereoDelay delayLine;
    int maxDelaySamples = 0;
    juce::SmoothedValue<float> delaySamplesSmoothed;

    // The high-pass and the low-pass pair (before and after the pedal) each share one cutoff.
    ChainFilters::StateVariableState preHighPass, preLowPass, postHighPass, postLowPass;
    ChainFilters::StateVariableCoefficients highPassCoefficients, lowPassCoefficients;
    juce::SmoothedValue<float> hpfSmoothed, lpfSmoothed;

    float limiterGain[2] { 1.0f, 1.0f };
    float limiterGainLinked = 1.0f;
    float limiterReleaseCoeff = 0.0f;
    juce::SmoothedValue<float> limiterAmountSmoothed, limiterReleaseSmoothed;
    int limiterMode = -1;

    juce::SmoothedValue<float> mixSmoothed, inputGainSmoothed, outputGainSmoothed,
                               bypassWetSmoothed, pedalOutputSmoothed, vedoSmoothed;

    float pedalGain[2] { 1.0f, 1.0f };
    float pedalGainLinked = 1.0f;
    int dualMonoActive = 0;
    juce::SmoothedValue<float> dualMonoSmoothed, polaritySmoothed, placementSmoothed;

    int preparedBlockSize = 0;

    // Per-block settings derived through pow and exp, worked out again only when their inputs move.
    Memoised<float, float> inputGainOfDb, outputGainOfDb, pedalOutputGainOfDb;
    Memoised<ChainStages::PedalParameters, float, float, float> pedalOfControls;
    Memoised<float, int, float> limiterReleaseOfMode;
    Memoised<float, double, int> meterReleaseOfBlock;

    // The stages of processChainBlock, in the order it runs them (audio thread). ChainBlock holds
    // what they share: the block's channels and peaks, its fixed settings and the chain's states.
    struct ChainBlock;
    void updateControls (ChainBlock&) noexcept;
    void setUpChannelModeCrossfade (bool stereo) noexcept;
    void loadWetStates (ChainBlock&) const noexcept;
    bool anyControlRamping (bool stereo) const noexcept;
    void runRampingPass (ChainBlock&) noexcept;
    void runSettledPass (ChainBlock&) noexcept;
    void storeWetStates (const ChainBlock&) noexcept;
    void finishChainBlock (const ChainBlock&) noexcept;

    void readCurrentControls (ChainBlock&) const noexcept;
    void advanceControls (ChainBlock&) noexcept;
    void applyCutoffsAndDelay (const ChainBlock&) noexcept;

    // Signal chain helpers (audio thread)
    // Copies the live controls for the block unless a load ran during any part of the copy.
    // midCopy, when given, runs halfway through the copy: a seam for tests.
    void latchControls (void (*midCopy) (void*) = nullptr, void* context = nullptr) noexcept;
    void processUnpreparedBlock (juce::AudioBuffer<float>&, int numChannels, double sampleRate) noexcept;
    void processChainBlock (juce::AudioBuffer<float>&, int numChannels, double sampleRate) noexcept;

public:
    /** The preset store; declared last so that it goes before the signal chain and the tree. */
    std::unique_ptr<PresetManager> presetManager;

private:
    friend class VortaneAudioProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortaneAudioProcessor)
};
