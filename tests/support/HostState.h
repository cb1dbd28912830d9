#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/* The host state as a host keeps it: saved from a processor, restored into one, and edited as the
   document it carries. */
namespace testing_support
{
    inline juce::MemoryBlock saveState (juce::AudioProcessor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }

    inline void restoreState (juce::AudioProcessor& p, const juce::MemoryBlock& state)
    {
        p.setStateInformation (state.getData(), (int) state.getSize());
    }

    /** The document a host state carries; null when it carries none. */
    inline std::unique_ptr<juce::XmlElement> readState (const juce::MemoryBlock& state)
    {
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    }

    /** The state's document, changed by `edit` and written back in the host's binary form; empty
        when the state carries no document. */
    inline juce::MemoryBlock editedState (const juce::MemoryBlock& state, const std::function<void (juce::XmlElement&)>& edit)
    {
        auto xml = readState (state);

        if (xml == nullptr)
            return {};

        edit (*xml);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    /** Replaces the text of the child element `child` ("STATE_A", "STATE_B"), adding the child
        when the document has none, so that the edited state always holds the text. */
    inline void setSlotText (juce::XmlElement& root, const char* child, const juce::String& text)
    {
        auto* element = root.getChildByName (child);

        if (element == nullptr)
            element = root.createNewChildElement (child);

        element->deleteAllChildElements();
        element->addTextElement (text);
    }

    /** The same text in both slots. */
    inline void setBothSlotTexts (juce::XmlElement& root, const juce::String& text)
    {
        for (auto* child : { "STATE_A", "STATE_B" })
            setSlotText (root, child, text);
    }
}
