#pragma once

// The built VORTANE.vst3 as a host sees it: found and loaded through JUCE's VST3 hosting, with the
// plug-in's own state read from inside the host's.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace hosttest
{
    inline const juce::File bundle { VORTANE_VST3_BUNDLE };

    inline juce::OwnedArray<juce::PluginDescription> describeBundle()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());
        return found;
    }

    /** A new instance of the bundle's one plug-in, or null (with a failed expectation on an error). */
    inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
    {
        auto found = describeBundle();

        if (found.size() != 1)
            return {};

        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    /** The plug-in's own state inside a hosted one (the "IComponent" of JUCE's VST3 wrapper state). */
    inline std::unique_ptr<juce::XmlElement> pluginStateInside (const juce::MemoryBlock& hostedState)
    {
        auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostedState.getData(), (int) hostedState.getSize());

        if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
            return {};

        juce::MemoryBlock component;
        component.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText());
        return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    }

    /** A hosted VST3's state around the plug-in's own ("IComponent"), as a host stores it. */
    inline juce::MemoryBlock hostedStateAround (const juce::MemoryBlock& pluginState)
    {
        juce::XmlElement wrapper ("VST3PluginState");
        wrapper.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
        juce::MemoryBlock hostedState;
        juce::AudioProcessor::copyXmlToBinary (wrapper, hostedState);
        return hostedState;
    }

    /** What the plug-in saves right now, read from inside the host's state. */
    inline std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hosted;
        plugin.getStateInformation (hosted);
        return pluginStateInside (hosted);
    }
}
