/*
 * Builds the processor and handles its host-facing callbacks and change notification. The
 * constructor sets a stereo bus pair and the parameter tree, caches the chain's control pointers,
 * listens to every compared parameter that exists, then creates the preset manager, which shares
 * loadGate and loads the default preset, and finally starts the meter timer. triggerStateChanged,
 * handleAsyncUpdate and sendUnsentDirtyChange together turn change requests from any thread into
 * coalesced change messages on the message thread.
 */
#include "engine/VortaneAudioProcessor.h"

#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"
#include "engine/PresetManager.h"

namespace
{
    constexpr int meterTimerIntervalMs = 16;

    double nowInSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
}

VortaneAudioProcessor::VortaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, ParameterState::stateType, createParameterLayout())
{
    // Done before the preset manager loads anything, so the first load already has live sources to
    // latch from.
    cacheParameterPointers();

    for (int i = 0; i < numSlotParams; ++i)
    {
        slotParamIds[i] = ParamIds::compared[(size_t) i];
        slotParams[i] = valueTreeState.getParameter (slotParamIds[i]);

        if (slotParams[i] != nullptr)
            valueTreeState.addParameterListener (slotParamIds[i], this);
    }

    // The manager gets loadGate, so its loads are serialised with the processor's own loads, and
    // it reports each load back through onPresetLoaded.
    presetManager = std::make_unique<PresetManager> (valueTreeState, "qelvox-VORTANE", "VORTANE",
                                                     loadGate,
                                                     [this] (const juce::String& name) { onPresetLoaded (name); });
    presetManager->loadDefaultPreset();

    // Both times start at the same moment, so the timer sees no stale gap before the first block
    // arrives.
    lastAudioTime = lastTimerTime = nowInSeconds();
    startTimer (meterTimerIntervalMs);
}

VortaneAudioProcessor::~VortaneAudioProcessor()
{
    // Cancelled first, so no queued change message is delivered while the object is being torn
    // down.
    cancelPendingUpdate();

    for (auto& id : slotParamIds)
        if (id.isNotEmpty())
            valueTreeState.removeParameterListener (id, this);

    stopTimer();
}

void VortaneAudioProcessor::cacheParameterPointers()
{
    // chainValues and ids are parallel arrays: a new control needs an entry at the same index in
    // both, and numControls raised.
    std::atomic<float>** const chainValues[numControls] {
        &inputGainRaw, &sensitivityRaw, &vedoRaw, &pedalOutputRaw, &outputGainRaw, &bypassRaw, &limiterModeRaw,
        &channelModeRaw, &filterPlacementRaw, &hpfRaw, &lpfRaw, &polarityRaw, &delayMsRaw, &mixRaw
    };

    const char* const ids[numControls] {
        ParamIds::inputGain, ParamIds::pedalSensitivity, ParamIds::pedalVedo, ParamIds::pedalOutput,
        ParamIds::outputGain, ParamIds::bypassOn, ParamIds::limiterMode, ParamIds::channelMode,
        ParamIds::filterPlacement, ParamIds::hpfHz, ParamIds::lpfHz, ParamIds::wetPolarity,
        ParamIds::delayMs, ParamIds::globalMix
    };

    // A missing parameter leaves its pointer null, which the chain reads as the neutral value.
    for (int i = 0; i < numControls; ++i)
    {
        liveControls[i] = valueTreeState.getRawParameterValue (ids[i]);
        *chainValues[i] = liveControls[i] != nullptr ? &latchedControls[i] : nullptr;
    }

    // Fills the copies once, so the chain starts from the current values instead of zeros.
    latchControls();
}

//==================================================================================================
const juce::String VortaneAudioProcessor::getName() const     { return "VORTANE"; }
void VortaneAudioProcessor::releaseResources()                 {}
double VortaneAudioProcessor::getTailLengthSeconds() const     { return 0.0; }
bool VortaneAudioProcessor::acceptsMidi() const                { return false; }
bool VortaneAudioProcessor::producesMidi() const               { return false; }
bool VortaneAudioProcessor::hasEditor() const                  { return true; }

// VST3 wants every program to have a name, so the single program is called "Default".
int VortaneAudioProcessor::getNumPrograms()                                  { return 1; }
int VortaneAudioProcessor::getCurrentProgram()                               { return 0; }
void VortaneAudioProcessor::setCurrentProgram (int)                          {}
const juce::String VortaneAudioProcessor::getProgramName (int)               { return "Default"; }
void VortaneAudioProcessor::changeProgramName (int, const juce::String&)     {}

juce::AudioProcessorParameter* VortaneAudioProcessor::getBypassParameter() const
{
    return valueTreeState.getParameter (ParamIds::bypassOn);
}

bool VortaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output.size() != 1 && output.size() != 2)
        return false;

    // Input must match output: mono in, stereo out is refused.
    return layouts.getMainInputChannelSet() == output;
}

//==================================================================================================
void VortaneAudioProcessor::triggerStateChanged()
{
    // Only the call that flips the flag from false posts an update; three calls before delivery
    // yield one message.
    if (! stateChangePending.exchange (true))
        triggerAsyncUpdate();
}

void VortaneAudioProcessor::handleAsyncUpdate()
{
    // Cleared before sending, so a call made during sendChangeMessage queues a fresh message
    // instead of being lost.
    stateChangePending = false;
    sendChangeMessage();
}

void VortaneAudioProcessor::sendUnsentDirtyChange()
{
    // The exchange clears the flag, so each recorded dirty flip leads to at most one message.
    if (dirtyChangeUnsent.exchange (false))
        triggerStateChanged();
}
