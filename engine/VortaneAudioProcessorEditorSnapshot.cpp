/*
 * Collects in one call what an editor displays of the processor: the active slot, both slot preset
 * names and their modified flags, the transport and shortcut flags, and up to maxParameters
 * normalised parameter values, each read from its own atomic.
 */
#include "engine/VortaneAudioProcessor.h"

VortaneAudioProcessor::EditorSnapshot VortaneAudioProcessor::getEditorSnapshot() const
{
    EditorSnapshot snapshot;
    snapshot.activeSlot = getActiveSlot();
    getSlotPresetNames (snapshot.slotNames[0], snapshot.slotNames[1]);

    for (int slot = 0; slot < 2; ++slot)
        snapshot.slotModified[slot] = slotDirty[slot].load();

    snapshot.transportActive = transportActive.load();
    snapshot.shortcutsEnabled = uiShortcutsEnabled.load();

    // Each parameter keeps its value in an atomic of its own, which getValue reads.
    const auto& parameters = getParameters();
    jassert (parameters.size() <= EditorSnapshot::maxParameters);
    // Parameters past maxParameters are silently left out in release builds; only the jassert in
    // debug builds flags it.
    snapshot.numParameters = juce::jmin (parameters.size(), EditorSnapshot::maxParameters);

    for (int i = 0; i < snapshot.numParameters; ++i)
        snapshot.parameterValues[(size_t) i] = parameters.getUnchecked (i)->getValue();

    return snapshot;
}
