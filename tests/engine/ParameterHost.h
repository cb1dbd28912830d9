#pragma once

#include "engine/ParameterLayout.h"

/** The smallest processor that owns the plug-in's parameter tree: the layout and the preset store
    can be tested without the real processor (and without its own preset store writing elsewhere).
    Given a layout of its own, it is a host for parameters the plug-in does not have. */
class ParameterHost : public juce::AudioProcessor
{
public:
    ParameterHost() : ParameterHost (createParameterLayout()) {}

    explicit ParameterHost (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "VORTANEParamsV1", std::move (layout)) {}

    const juce::String getName() const override                      { return "ParameterHost"; }
    void prepareToPlay (double, int) override                        {}
    void releaseResources() override                                 {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override                     { return 0.0; }
    bool acceptsMidi() const override                                { return false; }
    bool producesMidi() const override                               { return false; }
    juce::AudioProcessorEditor* createEditor() override              { return nullptr; }
    bool hasEditor() const override                                  { return false; }
    int getNumPrograms() override                                    { return 1; }
    int getCurrentProgram() override                                 { return 0; }
    void setCurrentProgram (int) override                            {}
    const juce::String getProgramName (int) override                 { return {}; }
    void changeProgramName (int, const juce::String&) override       {}
    void getStateInformation (juce::MemoryBlock&) override           {}
    void setStateInformation (const void*, int) override             {}

    juce::AudioProcessorValueTreeState state;
};
