#include "engine/VortaneAudioProcessor.h"

#include "engine/ParameterLayout.h"
#include "engine/PresetManager.h"

namespace
{
    constexpr int meterTimerIntervalMs = 16;

    // Baseline order of the compared parameters; bypass is deliberately not among them.
    const char* const comparedParameterIds[VortaneAudioProcessor::numSlotParams] {
        ParamIds::inputGain, ParamIds::outputGain, ParamIds::pedalSensitivity, ParamIds::pedalOutput,
        ParamIds::pedalVedo, ParamIds::limiterMode, ParamIds::filterPlacement, ParamIds::hpfHz,
        ParamIds::lpfHz, ParamIds::wetPolarity, ParamIds::delayMs, ParamIds::globalMix, ParamIds::channelMode
    };

    double nowInSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
}

VortaneAudioProcessor::VortaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "VORTANEParamsV1", createParameterLayout())
{
    cacheParameterPointers();

    for (int i = 0; i < numSlotParams; ++i)
    {
        slotParamIds[i] = comparedParameterIds[i];
        slotParams[i] = valueTreeState.getParameter (slotParamIds[i]);

        if (slotParams[i] != nullptr)
            valueTreeState.addParameterListener (slotParamIds[i], this);
    }

    presetManager = std::make_unique<PresetManager> (valueTreeState, "qelvox-VORTANE", "VORTANE",
                                                     &isLoadingState, &isApplyingState,
                                                     [this] (const juce::String& name) { onPresetLoaded (name); });
    presetManager->loadDefaultPreset();

    lastAudioTime = lastTimerTime = nowInSeconds();
    startTimer (meterTimerIntervalMs);
}

VortaneAudioProcessor::~VortaneAudioProcessor()
{
    cancelPendingUpdate();

    for (auto& id : slotParamIds)
        if (id.isNotEmpty())
            valueTreeState.removeParameterListener (id, this);

    stopTimer();
}

void VortaneAudioProcessor::cacheParameterPointers()
{
    inputGainRaw       = valueTreeState.getRawParameterValue (ParamIds::inputGain);
    sensitivityRaw     = valueTreeState.getRawParameterValue (ParamIds::pedalSensitivity);
    vedoRaw            = valueTreeState.getRawParameterValue (ParamIds::pedalVedo);
    pedalOutputRaw     = valueTreeState.getRawParameterValue (ParamIds::pedalOutput);
    outputGainRaw      = valueTreeState.getRawParameterValue (ParamIds::outputGain);
    bypassRaw          = valueTreeState.getRawParameterValue (ParamIds::bypassOn);
    limiterModeRaw     = valueTreeState.getRawParameterValue (ParamIds::limiterMode);
    channelModeRaw     = valueTreeState.getRawParameterValue (ParamIds::channelMode);
    filterPlacementRaw = valueTreeState.getRawParameterValue (ParamIds::filterPlacement);
    hpfRaw             = valueTreeState.getRawParameterValue (ParamIds::hpfHz);
    lpfRaw             = valueTreeState.getRawParameterValue (ParamIds::lpfHz);
    polarityRaw        = valueTreeState.getRawParameterValue (ParamIds::wetPolarity);
    delayMsRaw         = valueTreeState.getRawParameterValue (ParamIds::delayMs);
    mixRaw             = valueTreeState.getRawParameterValue (ParamIds::globalMix);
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

bool VortaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output.size() != 1 && output.size() != 2)
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==================================================================================================
void VortaneAudioProcessor::triggerStateChanged()
{
    if (! stateChangePending.exchange (true))
        triggerAsyncUpdate();
}

void VortaneAudioProcessor::handleAsyncUpdate()
{
    stateChangePending = false;
    sendChangeMessage();
}
