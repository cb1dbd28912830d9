#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Operations on parameter-state documents ("VORTANEParamsV1" trees with one PARAM per parameter)
    and on the blobs that carry them: JUCE's binary XML wrapper around the document text. */
namespace ParameterState
{
    inline constexpr const char* stateType = "VORTANEParamsV1";
    inline constexpr size_t maxBlobBytes = 0x100000;
    inline constexpr int maxSlotTextChars = 0x200000;

    /** Parses a document that came from outside: a preset file, a host state or a slot's state.
        Null for a malformed document and for one that carries a DOCTYPE or an entity declaration:
        JUCE's parser expands a document's own entities without limit and reads SYSTEM entities
        from files, and no document of this plug-in has a DTD. Every text the plug-in reads comes
        through here. */
    std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

    /** The document inside JUCE's binary XML wrapper (read as AudioProcessor::getXmlFromBinary
        reads it), through parseDocument; null for anything that is not a readable wrapper. */
    std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, size_t size);

    /** Parses a blob; null for anything that is not a readable wrapper. */
    std::unique_ptr<juce::XmlElement> readBlob (const juce::MemoryBlock& blob);

    /** The blob's document as a tree of `type`, or an invalid tree. */
    juce::ValueTree readBlobTree (const juce::MemoryBlock& blob, const juce::Identifier& type);
}

/** Rewrites the blob without the root properties "isStateA" and "presetName". */
void stripSlotProperties (juce::MemoryBlock& blob);

/** Base-64 text (JUCE's own form, "<size>.<chars>") to a blob, within the slot limits; dest is left
    empty on any failure. The declared size is checked before anything is allocated. */
void decodeSlotText (juce::MemoryBlock& dest, const juce::String& text);

/** The tree's XML in the binary wrapper; false (and dest empty) when nothing was written. */
bool stateTreeToBlob (const juce::ValueTree& tree, juce::MemoryBlock& dest);

/** Removes "isStateA", "presetName" and the bypassOn PARAM: what a stored state must not carry. */
void removeTransientProperties (juce::ValueTree& tree);

/** Removes every direct PARAM child with this id. */
void removeParamById (juce::ValueTree& tree, const juce::String& id);

/** Replaces `to`'s PARAM of this id by a copy of `from`'s; false when `from` has none. */
bool copyParamById (const juce::ValueTree& from, juce::ValueTree& to, const juce::String& id);

/** Sets every PARAM element, at any depth, whose id the tree knows to that parameter's default. */
void writeDefaultValuesToTree (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters);
