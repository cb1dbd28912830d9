#include "engine/VortaneAudioProcessor.h"

#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // Long enough to cover a baseline capture racing a parameter change on another thread.
    constexpr juce::uint32 baselineHoldMs = 200;

    constexpr const char* hostStateTag = "VORTANEStateV1";
    constexpr const char* hostStateVersion = "1.2.3";
    constexpr int baselineDecimals = 9;

    // These compare as whole numbers: choices, switches and the coarse-stepped knobs.
    const char* const wholeNumberCompareIds[] {
        ParamIds::hpfHz, ParamIds::lpfHz, ParamIds::globalMix, ParamIds::limiterMode, ParamIds::filterPlacement,
        ParamIds::wetPolarity, ParamIds::channelMode
    };

    const juce::Identifier stateType { ParameterState::stateType };

    juce::MemoryBlock& blobOf (int slot, juce::MemoryBlock& a, juce::MemoryBlock& b) noexcept
    {
        return slot == 0 ? a : b;
    }

    /** Normalised values that came from outside: NaN or infinity becomes 0, everything else 0..1. */
    float toUnit (float value) noexcept
    {
        return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    }

    /** C atoi semantics (white space, sign, digits), nonzero meaning true. */
    bool readIntFlag (const juce::XmlElement& root, const char* name, bool whenMissing)
    {
        if (! root.hasAttribute (name))
            return whenMissing;

        return std::strtol (root.getStringAttribute (name).toRawUTF8(), nullptr, 10) != 0;
    }

    juce::String slotText (const juce::XmlElement& root, const char* childName)
    {
        if (auto* child = root.getChildByName (childName))
            return child->getAllSubText();

        return {};
    }
}

//==================================================================================================
namespace
{
    bool comparesAsWholeNumber (const juce::String& parameterID) noexcept
    {
        for (auto* id : wholeNumberCompareIds)
            if (parameterID == id)
                return true;

        return false;
    }
}

juce::String VortaneAudioProcessor::formatValueForCompare (const juce::String& parameterID, float value)
{
    if (comparesAsWholeNumber (parameterID))
        return juce::String (juce::roundToInt (value));

    return juce::String (value, 2);
}

bool VortaneAudioProcessor::displayedValuesDiffer (const juce::String& parameterID, float a, float b) noexcept
{
    if (comparesAsWholeNumber (parameterID))
        return juce::roundToInt (a) != juce::roundToInt (b);

    // The same fixed two-decimal text that juce::String (value, 2) holds, printed on the stack.
    char textA[64], textB[64];
    std::snprintf (textA, sizeof (textA), "%.2f", (double) a);
    std::snprintf (textB, sizeof (textB), "%.2f", (double) b);
    return std::strcmp (textA, textB) != 0;
}

//==================================================================================================
void VortaneAudioProcessor::selectSlotA()   { switchToSlot (0); }
void VortaneAudioProcessor::selectSlotB()   { switchToSlot (1); }

void VortaneAudioProcessor::switchToSlot (int slot)
{
    // Until isStateA flips below, the live state is the new slot's while the flag names the old
    // one: a host save in between would file one slot's settings under the other.
    const StateLoadGate::Turn turn (loadGate);
    const auto current = getActiveSlot();

    if (slot == current)
        return;

    // The whole switch is one load, from leaving the old slot to the new one's baseline.
    const StateLoadGate::Load switching (loadGate);

    // Capture outside the spin lock so that other threads never spin through a whole serialisation.
    juce::MemoryBlock live;
    captureParameterState (live);

    // Leaving the slot without its live state would lose the user's edits.
    if (live.isEmpty())
        return;

    juce::MemoryBlock incoming;

    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);
        blobOf (current, slotBlobA, slotBlobB) = live;
        incoming = blobOf (slot, slotBlobA, slotBlobB);
    }

    if (! applyParameterState (incoming))
        return;

    isStateA = (slot == 0);
    ensureSlotBaseline (slot);
    updateSlotDirty (slot);
    dirtyCheckHoldUntilMs = 0;
    triggerStateChanged();
}

bool VortaneAudioProcessor::copySlot (int from, int to)
{
    from = clampSlot (from);
    to = clampSlot (to);

    if (from == to)
        return true;

    const StateLoadGate::Turn turn (loadGate);
    SlotContents contents;
    return readSlotContents (from, contents) && writeSlotContents (to, contents);
}

bool VortaneAudioProcessor::readSlotContents (int slot, SlotContents& dest)
{
    slot = clampSlot (slot);
    const StateLoadGate::Turn turn (loadGate);

    SlotContents contents;

    if (! readSlotState (slot, contents.state))
        return false;

    contents.baseline.resize ((size_t) numSlotParams);

    for (int i = 0; i < numSlotParams; ++i)
        contents.baseline[(size_t) i] = slotBaseline[slot][i];

    juce::String nameA, nameB;
    getSlotPresetNames (nameA, nameB);
    contents.presetName = (slot == 0 ? nameA : nameB).trim();
    contents.modified = slotDirty[slot];
    contents.hasBaseline = slotHasBaseline[slot];

    dest = std::move (contents);
    return true;
}

bool VortaneAudioProcessor::writeSlotContents (int slot, const SlotContents& contents)
{
    slot = clampSlot (slot);
    const StateLoadGate::Turn turn (loadGate);

    if (! writeSlotState (slot, contents.state))
        return false;

    const auto name = contents.presetName.trim();
    setSlotInfo (slot, name.isEmpty() ? defaultPresetName : name, contents.modified, contents.hasBaseline, contents.baseline);
    return true;
}

bool VortaneAudioProcessor::copyActiveSlotToOther()
{
    const auto active = getActiveSlot();
    return copySlot (active, 1 - active);
}

bool VortaneAudioProcessor::resetSlotToDefaults (int slot)
{
    slot = clampSlot (slot);

    const StateLoadGate::Turn turn (loadGate);
    auto tree = valueTreeState.copyState();
    writeDefaultValuesToTree (tree, valueTreeState);
    removeTransientProperties (tree);

    juce::MemoryBlock blob;

    if (! stateTreeToBlob (tree, blob))
        return false;

    float defaults[numSlotParams] {};

    for (int i = 0; i < numSlotParams; ++i)
        if (slotParams[i] != nullptr)
            defaults[i] = toUnit (slotParams[i]->getDefaultValue());

    if (! writeSlotState (slot, blob))
        return false;

    setSlotPresetName (slot, defaultPresetName);

    for (int i = 0; i < numSlotParams; ++i)
        slotBaseline[slot][i] = defaults[i];

    slotHasBaseline[slot] = true;
    slotDirty[slot] = false;
    triggerStateChanged();
    return true;
}

bool VortaneAudioProcessor::readSlotState (int slot, juce::MemoryBlock& dest)
{
    slot = clampSlot (slot);
    const StateLoadGate::Turn turn (loadGate);

    if (slot == getActiveSlot())
    {
        // copyState flushes the parameter values first, so a knob moved a moment ago is included.
        auto tree = valueTreeState.copyState();
        removeTransientProperties (tree);

        if (! stateTreeToBlob (tree, dest))
            return false;

        return dest.getSize() <= maxSlotBlobBytes && ParameterState::readBlobTree (dest, stateType).isValid();
    }

    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);
        dest = blobOf (slot, slotBlobA, slotBlobB);
    }

    return isValidSlotBlob (dest);
}

bool VortaneAudioProcessor::readSlotTree (int slot, juce::ValueTree& dest)
{
    dest = {};

    juce::MemoryBlock blob;

    if (! readSlotState (slot, blob))
        return false;

    auto tree = ParameterState::readBlobTree (blob, stateType);

    if (! tree.isValid())
        return false;

    removeTransientProperties (tree);
    dest = tree;
    return true;
}

bool VortaneAudioProcessor::writeSlotState (int slot, const juce::MemoryBlock& blob)
{
    slot = clampSlot (slot);

    if (blob.isEmpty() || blob.getSize() > maxSlotBlobBytes)
        return false;

    // The slot keeps the blob's parameters and nothing else of it.
    juce::MemoryBlock clean (blob);

    if (! rebuildSlotBlob (clean))
        return false;

    const StateLoadGate::Turn turn (loadGate);

    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);
        blobOf (slot, slotBlobA, slotBlobB) = clean;
    }

    if (slot == getActiveSlot())
        return applyParameterState (clean);

    triggerStateChanged();
    return true;
}

//==================================================================================================
void VortaneAudioProcessor::setSlotInfo (int slot, const juce::String& name, bool dirty, bool hasBaseline,
                                         const std::vector<float>& baseline)
{
    slot = clampSlot (slot);
    setSlotPresetName (slot, name);

    for (int i = 0; i < numSlotParams; ++i)
        slotBaseline[slot][i] = (size_t) i < baseline.size() ? toUnit (baseline[(size_t) i]) : 0.0f;

    slotHasBaseline[slot] = hasBaseline;
    slotDirty[slot] = hasBaseline && dirty;
    triggerStateChanged();
}

void VortaneAudioProcessor::setSlotPresetName (int slot, const juce::String& name)
{
    slot = clampSlot (slot);
    auto stored = PresetLibrary::nameOrDefault (name);

    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    slotPresetNames[slot] = std::move (stored);
}

void VortaneAudioProcessor::getSlotPresetNames (juce::String& nameA, juce::String& nameB) const
{
    juce::String a, b;

    {
        const juce::SpinLock::ScopedLockType lock (slotNameLock);
        a = slotPresetNames[0];
        b = slotPresetNames[1];
    }

    nameA = a;
    nameB = b;
}

void VortaneAudioProcessor::setSlotPresetNames (const juce::String& nameA, const juce::String& nameB)
{
    auto a = PresetLibrary::nameOrDefault (nameA);
    auto b = PresetLibrary::nameOrDefault (nameB);

    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    slotPresetNames[0] = std::move (a);
    slotPresetNames[1] = std::move (b);
}

void VortaneAudioProcessor::setSlotPresetAndBaseline (int slot, const juce::String& name)
{
    setSlotPresetName (slot, name);
    captureSlotBaseline (slot);
}

//==================================================================================================
void VortaneAudioProcessor::captureSlotBaseline (int slot)
{
    slot = clampSlot (slot);

    // Hold off the dirty check while the baseline is half written; never shorten a longer hold.
    const auto holdUntil = millisecondCounter() + baselineHoldMs;
    auto current = dirtyCheckHoldUntilMs.load();

    while (current < holdUntil && ! dirtyCheckHoldUntilMs.compare_exchange_weak (current, holdUntil))
    {
    }

    for (int i = 0; i < numSlotParams; ++i)
        slotBaseline[slot][i] = slotParams[i] != nullptr ? toUnit (slotParams[i]->getValue()) : 0.0f;

    slotHasBaseline[slot] = true;
    slotDirty[slot] = false;
    dirtyCheckHoldUntilMs = 0;
    triggerStateChanged();
}

void VortaneAudioProcessor::ensureSlotBaseline (int slot)
{
    slot = clampSlot (slot);

    if (! slotHasBaseline[slot])
        captureSlotBaseline (slot);
}

void VortaneAudioProcessor::updateSlotDirty (int slot)
{
    slot = clampSlot (slot);

    if (! slotHasBaseline[slot])
        return;

    bool dirty = false;

    // Compared as displayed, so that a move too small to show does not count as an edit.
    for (int i = 0; i < numSlotParams && ! dirty; ++i)
    {
        if (auto* parameter = slotParams[i])
        {
            const auto live = parameter->convertFrom0to1 (toUnit (parameter->getValue()));
            const auto base = parameter->convertFrom0to1 (slotBaseline[slot][i].load());
            dirty = displayedValuesDiffer (slotParamIds[i], live, base);
        }
    }

    // Host automation flips the flag on the audio thread, where posting a message would lock and
    // write to the message queue: the timer sends the change message instead.
    if (slotDirty[slot].exchange (dirty) != dirty)
        dirtyChangeUnsent = true;
}

void VortaneAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // A load's burst of changes is no edit.
    if (loadGate.isLoading())
        return;

    // Signed difference, so the hold still works once the counter has passed 2^31 or wrapped.
    const auto hold = dirtyCheckHoldUntilMs.load();

    if (hold != 0 && static_cast<juce::int32> (hold - millisecondCounter()) > 0)
        return;

    for (const auto& id : slotParamIds)
    {
        if (id == parameterID)
        {
            updateSlotDirty (getActiveSlot());
            return;
        }
    }
}

void VortaneAudioProcessor::onPresetLoaded (const juce::String& name)
{
    const auto slot = getActiveSlot();
    setSlotPresetName (slot, name);
    captureSlotBaseline (slot);
    triggerStateChanged();
}

//==================================================================================================
juce::String VortaneAudioProcessor::joinSlotBaseline (int slot) const
{
    slot = clampSlot (slot);

    juce::StringArray values;

    for (int i = 0; i < numSlotParams; ++i)
        values.add (juce::String ((double) slotBaseline[slot][i].load(), baselineDecimals));

    return values.joinIntoString (",");
}

void VortaneAudioProcessor::parseSlotBaseline (int slot, const juce::XmlElement& root, const juce::String& attributeName)
{
    slot = clampSlot (slot);

    juce::StringArray tokens;
    tokens.addTokens (root.getStringAttribute (attributeName), ",", "");

    // A project file is outside input: keep every baseline value finite and normalised.
    for (int i = 0; i < numSlotParams; ++i)
        slotBaseline[slot][i] = i < tokens.size() ? toUnit ((float) ParameterState::readLeadingNumber (tokens[i]).value_or (0.0)) : 0.0f;
}

//==================================================================================================
void VortaneAudioProcessor::fillEmptySlots()
{
    const StateLoadGate::Turn turn (loadGate);

    if (slotBlobsInitialised)
        return;

    slotBlobsInitialised = true;

    juce::MemoryBlock capture;
    captureParameterState (capture);

    // Only a slot that is empty now takes the capture: one that a host state has filled meanwhile
    // keeps what the host restored.
    const juce::SpinLock::ScopedLockType lock (slotBlobLock);

    for (auto* blob : { &slotBlobA, &slotBlobB })
        if (blob->isEmpty())
            *blob = capture;
}

//==================================================================================================
void VortaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const StateLoadGate::Turn turn (loadGate);
    const bool activeIsA = isStateA;

    juce::XmlElement root (hostStateTag);
    root.setAttribute ("isStateA", activeIsA ? 1 : 0);
    root.setAttribute ("uiShortcutsEnabled", uiShortcutsEnabled ? 1 : 0);

    // Bypass is no slot's setting, but a project must reopen with the pedal as it was left.
    const auto* bypass = getBypassParameter();
    root.setAttribute (ParamIds::bypassOn, bypass != nullptr && bypass->getValue() >= 0.5f ? 1 : 0);

    juce::MemoryBlock live;
    captureParameterState (live);

    juce::MemoryBlock blobA, blobB;

    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);

        // An empty capture must not replace what the active slot last stored.
        if (! live.isEmpty())
            blobOf (activeIsA ? 0 : 1, slotBlobA, slotBlobB) = live;

        blobA = slotBlobA;
        blobB = slotBlobB;
    }

    juce::String nameA, nameB;
    getSlotPresetNames (nameA, nameB);
    root.setAttribute ("slotPresetA", nameA);
    root.setAttribute ("slotPresetB", nameB);

    root.setAttribute ("slotDirtyA", slotDirty[0] ? 1 : 0);
    root.setAttribute ("slotDirtyB", slotDirty[1] ? 1 : 0);
    root.setAttribute ("slotHasBaselineA", slotHasBaseline[0] ? 1 : 0);
    root.setAttribute ("slotHasBaselineB", slotHasBaseline[1] ? 1 : 0);
    root.setAttribute ("slotBaselineA01", joinSlotBaseline (0));
    root.setAttribute ("slotBaselineB01", joinSlotBaseline (1));

    root.createNewChildElement ("STATE_A")->addTextElement (blobA.toBase64Encoding());
    root.createNewChildElement ("STATE_B")->addTextElement (blobB.toBase64Encoding());

    root.setAttribute ("pluginVersion", hostStateVersion);

    copyXmlToBinary (root, destData);
}

void VortaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 1 || (size_t) sizeInBytes > maxHostStateBytes)
        return;

    const auto root = ParameterState::readBinaryXml (data, (size_t) sizeInBytes);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (hostStateTag))
        return;

    const StateLoadGate::Turn turn (loadGate);

    juce::MemoryBlock blobA, blobB;
    decodeSlotText (blobA, slotText (*root, "STATE_A"));
    decodeSlotText (blobB, slotText (*root, "STATE_B"));

    // Each slot keeps its parameters and nothing else: the project is saved again from them.
    const auto usableA = rebuildSlotBlob (blobA);
    const auto usableB = rebuildSlotBlob (blobB);

    // With neither slot usable the names, flags and baselines would describe states that are not
    // there, so such a document changes nothing, like an unreadable one.
    if (! usableA && ! usableB)
        return;

    // From here the whole restore is one load: slot data, the live state, bypass and baseline.
    const StateLoadGate::Load load (loadGate);

    setSlotPresetNames (root->getStringAttribute ("slotPresetA", defaultPresetName),
                        root->getStringAttribute ("slotPresetB", defaultPresetName));

    uiShortcutsEnabled = readIntFlag (*root, "uiShortcutsEnabled", true);
    slotDirty[0] = readIntFlag (*root, "slotDirtyA", false);
    slotDirty[1] = readIntFlag (*root, "slotDirtyB", false);
    slotHasBaseline[0] = readIntFlag (*root, "slotHasBaselineA", false);
    slotHasBaseline[1] = readIntFlag (*root, "slotHasBaselineB", false);
    parseSlotBaseline (0, *root, "slotBaselineA01");
    parseSlotBaseline (1, *root, "slotBaselineB01");

    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);
        slotBlobA = blobA;
        slotBlobB = blobB;
    }

    const auto preferred = root->getBoolAttribute ("isStateA", true) ? 0 : 1;
    int applied = -1;

    if (applyParameterState (preferred == 0 ? blobA : blobB))
        applied = preferred;
    else if (applyParameterState (preferred == 0 ? blobB : blobA))
        applied = 1 - preferred;

    if (applied < 0)
        return;

    isStateA = (applied == 0);

    // A state saved before the bypass was stored leaves it as it is.
    if (root->hasAttribute (ParamIds::bypassOn))
        if (auto* bypass = valueTreeState.getParameter (ParamIds::bypassOn))
            bypass->setValueNotifyingHost (readIntFlag (*root, ParamIds::bypassOn, false) ? 1.0f : 0.0f);

    ensureSlotBaseline (applied);
    updateSlotDirty (applied);
    dirtyCheckHoldUntilMs = 0;
    triggerStateChanged();
}
