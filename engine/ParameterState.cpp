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

std::unique_ptr<juce::XmlElement> ParameterState::readBlob (const juce::MemoryBlock& blob)
{
    if (blob.getSize() > (size_t) std::numeric_limits<int>::max())
        return {};

    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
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
