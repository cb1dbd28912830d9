#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace testing_support
{
    /** Bytes in JUCE's binary XML wrapper ("VC2!", their length, the bytes and a zero), as the host
        state and the slots carry a document. The bytes need not be XML, nor even text. */
    inline juce::MemoryBlock inBinaryXmlWrapper (const void* data, size_t size)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);   // "VC2!", little-endian
        out.writeInt ((int) size);
        out.write (data, size);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    inline juce::MemoryBlock inBinaryXmlWrapper (const juce::MemoryBlock& bytes) { return inBinaryXmlWrapper (bytes.getData(), bytes.getSize()); }
    inline juce::MemoryBlock inBinaryXmlWrapper (const std::string& bytes)       { return inBinaryXmlWrapper (bytes.data(), bytes.size()); }
    inline juce::MemoryBlock inBinaryXmlWrapper (const juce::String& text)       { return inBinaryXmlWrapper (text.toRawUTF8(), text.getNumBytesAsUTF8()); }
    inline juce::MemoryBlock inBinaryXmlWrapper (const char* text)                { return inBinaryXmlWrapper (juce::String (text)); }
}
