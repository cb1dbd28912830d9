#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** Operations on parameter-state documents ("VORTANEParamsV1" trees with one PARAM per parameter)
    and on the blobs that carry them: JUCE's binary XML wrapper around the document text. */
namespace ParameterState
{
    inline constexpr const char* stateType = "VORTANEParamsV1";
    inline constexpr size_t maxBlobBytes = 0x100000;
    inline constexpr int maxSlotTextChars = 0x200000;

    /** Parses a document that came from outside: a preset file, a host state or a slot's state.
        Every text the plug-in reads comes through here. Null for a malformed document and for one
        that JUCE's parser or the tree code after it would not survive:
        - a DOCTYPE or an entity declaration: JUCE's parser expands a document's own entities
          without limit and reads SYSTEM entities from files;
        - a processing instruction after the XML declaration: one followed by text inside an
          element sends JUCE's parser round in a loop for ever;
        - more elements or attributes than any document of the plug-in has: the parser and
          ValueTree nest one call per element level, so a deep document overflows the stack, and
          JUCE's attribute handling takes time quadratic in the number of attributes;
        - an element with two attributes of one name: the tree reads the first, and a tree written
          back out keeps the last;
        - a text that does not end with '>': the parser reads past the end of one that stops
          inside a character reference. */
    std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

    /** The number at the start of a text from outside, read as String::getDoubleValue reads it
        (leading blanks, sign, digits, point, exponent, "inf" and "nan"; whatever follows is
        ignored); nothing when the text starts with no number. An exponent of ten or more digits
        gives the infinity or zero it stands for, where JUCE's reader would overflow an int. */
    std::optional<double> readLeadingNumber (const juce::String& text);

    /** Bytes from outside as UTF-8 text for parseDocument, up to the first zero byte; empty when
        they are not strictly well-formed UTF-8, which JUCE's string and parser code would read
        past the end of. */
    juce::String textOfUtf8 (const void* data, size_t size);

    /** A file's bytes as text, as JUCE reads a text file (UTF-16 with its byte-order mark,
        otherwise UTF-8 with or without one), refusing malformed UTF-8 as textOfUtf8 does. */
    juce::String textOfFile (const void* data, size_t size);

    /** The document inside JUCE's binary XML wrapper (read as AudioProcessor::getXmlFromBinary
        reads it), through parseDocument; null for anything that is not a readable wrapper. */
    std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, size_t size);

    /** Parses a blob; null for anything that is not a readable wrapper. */
    std::unique_ptr<juce::XmlElement> readBlob (const juce::MemoryBlock& blob);

    /** The blob's document as a tree of `type`, or an invalid tree. */
    juce::ValueTree readBlobTree (const juce::MemoryBlock& blob, const juce::Identifier& type);

    /** A parameter's value in a stored state, by the rule the parameter tree itself follows when
        it adopts a state, so that what is read is what would play: the last direct child that
        carries the parameter's id, whatever its type, decides. Its "value" counts when it is a
        number, or a text that starts with one (readLeadingNumber), and that number is finite.
        Nothing when no child carries the id or the deciding child's value does not count; the
        parameter then takes its default. Root properties and deeper elements are never read. */
    std::optional<double> readStoredValue (const juce::ValueTree& tree, const juce::String& parameterID);

    /** A parameter state that came from outside, rebuilt from its parameters alone: a tree of
        stateType holding one PARAM element for each parameter that a direct child of `stored`
        carries the id of, where that parameter's deciding child stands, with the value
        readStoredValue finds as a number, or no value (the parameter's default) where it finds
        none. Nothing else of `stored` survives: no root property, no other element, no other
        attribute. So a state taken in plays what `stored` would have played, whatever the
        plug-in writes of it later is the size of its own states, and rebuilding a rebuilt state
        changes nothing. */
    juce::ValueTree rebuildFromParameters (const juce::ValueTree& stored);
}

/** Rewrites the blob without the root properties "isStateA" and "presetName". */
void stripSlotProperties (juce::MemoryBlock& blob);

/** Rewrites a slot's blob from outside as the parameter state rebuilt from its parameters
    (ParameterState::rebuildFromParameters), without bypass, which no slot holds; true when it did.
    A blob that holds no parameter state is left as it is, and gives false. */
bool rebuildSlotBlob (juce::MemoryBlock& blob);

/** Base-64 text (JUCE's own form, "<size>.<chars>") to a blob, within the slot limits; dest is left
    empty on any failure. The declared size is checked before anything is allocated. */
void decodeSlotText (juce::MemoryBlock& dest, const juce::String& text);

/** The tree's XML in the binary wrapper; false (and dest empty) when nothing was written. */
bool stateTreeToBlob (const juce::ValueTree& tree, juce::MemoryBlock& dest);

/** Removes "isStateA", "presetName" and the bypassOn PARAM: what a stored state must not carry. */
void removeTransientProperties (juce::ValueTree& tree);

/** Removes every direct child with this id (a PARAM, or any other element the tree would read). */
void removeParamById (juce::ValueTree& tree, const juce::String& id);

/** Replaces `to`'s PARAM of this id by a copy of `from`'s; false when `from` has none. */
bool copyParamById (const juce::ValueTree& from, juce::ValueTree& to, const juce::String& id);

/** Sets every PARAM element, at any depth, whose id the tree knows to that parameter's default. */
void writeDefaultValuesToTree (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters);
