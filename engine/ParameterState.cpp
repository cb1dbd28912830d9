#include "engine/ParameterState.h"

namespace
{
    const juce::Identifier paramType { "PARAM" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };
    const juce::Identifier isStateAProperty { "isStateA" };
    const juce::Identifier presetNameProperty { "presetName" };

    bool isParamWithId (const juce::ValueTree& child, const juce::String& id)
    {
        return child.hasType (paramType) && child.getProperty (idProperty).toString() == id;
    }
}

std::unique_ptr<juce::XmlElement> ParameterState::parseDocument (const juce::String& text)
{
    // Looked for anywhere, not only where the parser would take a DTD: refusing a stray one costs
    // nothing, and the check cannot then disagree with the parser about where the prolog ends.
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> ParameterState::readBinaryXml (const void* data, size_t size)
{
    constexpr size_t headerBytes = 8;
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!"

    if (data == nullptr || size <= headerBytes || size > (size_t) std::numeric_limits<int>::max()
          || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto declared = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declared <= 0)
        return {};

    const auto length = juce::jmin ((size_t) declared, size - headerBytes);
    return parseDocument (juce::String::fromUTF8 (static_cast<const char*> (data) + headerBytes, (int) length));
}

std::unique_ptr<juce::XmlElement> ParameterState::readBlob (const juce::MemoryBlock& blob)
{
    return readBinaryXml (blob.getData(), blob.getSize());
}

juce::ValueTree ParameterState::readBlobTree (const juce::MemoryBlock& blob, const juce::Identifier& type)
{
    if (auto xml = readBlob (blob))
    {
        auto tree = juce::ValueTree::fromXml (*xml);

        if (tree.isValid() && tree.hasType (type))
            return tree;
    }

    return {};
}

void stripSlotProperties (juce::MemoryBlock& blob)
{
    if (blob.isEmpty())
        return;

    auto xml = ParameterState::readBlob (blob);

    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    tree.removeProperty (isStateAProperty, nullptr);
    tree.removeProperty (presetNameProperty, nullptr);

    if (auto stripped = tree.createXml())
    {
        juce::MemoryBlock rewritten;
        juce::AudioProcessor::copyXmlToBinary (*stripped, rewritten);
        blob = std::move (rewritten);
    }
}

void decodeSlotText (juce::MemoryBlock& dest, const juce::String& text)
{
    dest.reset();

    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || trimmed.length() > ParameterState::maxSlotTextChars)
        return;

    const auto dot = trimmed.indexOfChar ('.');

    if (dot < 0)
        return;

    // fromBase64Encoding would allocate whatever the text declares, so check the declaration first.
    // A count of more than ten characters cannot be in range and could overflow the parse.
    const auto count = trimmed.substring (0, dot);

    if (count.length() > 10)
        return;

    const auto declared = count.getLargeIntValue();

    if (declared < 1 || (size_t) declared > ParameterState::maxBlobBytes)
        return;

    juce::MemoryBlock decoded;

    if (decoded.fromBase64Encoding (trimmed) && decoded.getSize() == (size_t) declared)
        dest = std::move (decoded);
}

bool stateTreeToBlob (const juce::ValueTree& tree, juce::MemoryBlock& dest)
{
    auto xml = tree.createXml();

    if (xml == nullptr)
    {
        dest.reset();
        return false;
    }

    juce::MemoryBlock written;
    juce::AudioProcessor::copyXmlToBinary (*xml, written);
    dest = std::move (written);
    return ! dest.isEmpty();
}

void removeTransientProperties (juce::ValueTree& tree)
{
    tree.removeProperty (isStateAProperty, nullptr);
    tree.removeProperty (presetNameProperty, nullptr);
    removeParamById (tree, "bypassOn");
}

void removeParamById (juce::ValueTree& tree, const juce::String& id)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (isParamWithId (tree.getChild (i), id))
            tree.removeChild (i, nullptr);
}

bool copyParamById (const juce::ValueTree& from, juce::ValueTree& to, const juce::String& id)
{
    removeParamById (to, id);

    for (const auto& child : from)
    {
        if (isParamWithId (child, id))
        {
            to.appendChild (child.createCopy(), nullptr);
            return true;
        }
    }

    return false;
}

void writeDefaultValuesToTree (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        if (child.hasType (paramType))
        {
            if (auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString()))
            {
                const auto& range = parameter->getNormalisableRange();
                const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
                const auto plain = range.snapToLegalValue (range.convertFrom0to1 (normalised));
                child.setProperty (valueProperty, (double) plain, nullptr);
            }
        }

        writeDefaultValuesToTree (child, parameters);
    }
}
