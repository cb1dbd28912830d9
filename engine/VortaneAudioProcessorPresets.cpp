/*
 * Loads presets into one of two slots, saves a slot as a user preset, and checks or deletes the
 * preset a slot names, returning outcome structs whose title and message are empty on success or
 * silent fallback. A loaded preset replaces the live state when its slot is active, and is
 * otherwise serialised into that slot's stored state. Each slot keeps a baseline, a vector of
 * normalised values taken from the preset tree, against which it is judged modified. Loading,
 * rebasing after a save and deleting hold a turn of loadGate so the live state stays with one slot
 * meanwhile.
 */
#include "engine/VortaneAudioProcessor.h"

#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"
#include "engine/PresetManager.h"

#include <cmath>

namespace
{
    // Titles given only to outcomes that carry a message for the user.
    const char* const loadTitle = "Load Preset";
    const char* const deleteTitle = "Delete Preset";

    juce::String quoted (const juce::String& name)
    {
        return "\"" + name + "\"";
    }

    juce::String notFoundText (const juce::String& name)
    {
        return quoted (name) + " was not found. The preset list has been refreshed.";
    }

    // Result deleted returns at once with empty title and message; every other result gets the
    // delete title and a message naming the preset, e.g. failed for Pad gives "Pad" could not be
    // deleted.
    PresetDeleteOutcome describeDelete (PresetDeleteResult result, const juce::String& name)
    {
        PresetDeleteOutcome outcome { result, name, {}, {} };

        switch (result)
        {
            case PresetDeleteResult::deleted:       return outcome;
            case PresetDeleteResult::noName:        outcome.message = "No preset selected. Select a preset to delete."; break;
            case PresetDeleteResult::factoryPreset: outcome.message = "Factory presets cannot be deleted."; break;
            case PresetDeleteResult::notFound:      outcome.message = notFoundText (name); break;
            case PresetDeleteResult::changed:
                outcome.message = quoted (name) + " was changed by another window or program after you were asked, "
                                  "so it has not been deleted.";
                break;
            case PresetDeleteResult::failed:        outcome.message = quoted (name) + " could not be deleted."; break;
        }

        outcome.title = deleteTitle;
        return outcome;
    }
}

//==================================================================================================
std::vector<float> VortaneAudioProcessor::baselineFromState (const juce::ValueTree& state) const
{
    // One entry per slot parameter; entries for null parameters stay 0.
    std::vector<float> baseline ((size_t) numSlotParams, 0.0f);

    for (int i = 0; i < numSlotParams; ++i)
    {
        if (auto* parameter = slotParams[i])
        {
            const auto stored = ParameterState::readStoredValue (state, slotParamIds[i]);
            // A stored value is normalised through the parameter's range, and a missing one falls
            // back to the parameter's default.
            const auto normalised = stored.has_value() ? parameter->convertTo0to1 ((float) *stored)
                                                       : parameter->getDefaultValue();
            // A NaN or infinite result becomes 0 and anything else is clamped, so a normalised 1.3
            // is kept as 1.0.
            baseline[(size_t) i] = std::isfinite (normalised) ? juce::jlimit (0.0f, 1.0f, normalised) : 0.0f;
        }
    }

    return baseline;
}

// Compares in real units through displayedValuesDiffer, so baselines that differ only below what
// the display shows count as equal; returns true at the first parameter that differs. Both vectors
// need numSlotParams entries.
bool VortaneAudioProcessor::baselinesShowDifferently (const std::vector<float>& a, const std::vector<float>& b) const
{
    for (int i = 0; i < numSlotParams; ++i)
        if (auto* parameter = slotParams[i])
            if (displayedValuesDiffer (slotParamIds[i], parameter->convertFrom0to1 (a[(size_t) i]),
                                       parameter->convertFrom0to1 (b[(size_t) i])))
                return true;

    return false;
}

juce::String VortaneAudioProcessor::slotName (int slot) const
{
    juce::String names[2];
    getSlotPresetNames (names[0], names[1]);
    // The index is clamped, so any int picks one of the two names; the name is trimmed before it
    // is returned.
    return names[clampSlot (slot)].trim();
}

//==================================================================================================
PresetLoadOutcome VortaneAudioProcessor::loadPresetIntoSlot (int slot, const juce::String& name, MissingPreset whenMissing)
{
    slot = clampSlot (slot);

    if (presetManager == nullptr)
        return { PresetLoadResult::nothingToLoad, name.trim(), {}, {} };

    // No switch, copy or host restore may move the live state to the other slot half way through.
    const StateLoadGate::Turn turn (loadGate);

    auto& store = *presetManager;
    const auto fallback = [&store] { return store.findFallbackPreset (*store.getPresetList()); };

    auto requested = name.trim();

    if (requested.isEmpty())
        requested = fallback();

    // Only report mode checks the requested name up front; otherwise a missing preset falls
    // through to the nothing-to-load path below.
    if (whenMissing == MissingPreset::report && ! store.presetFileExists (requested))
        return { PresetLoadResult::notFound, requested, loadTitle, notFoundText (requested) };

    // presetToLoad may give a different name than was requested; an empty one, or a file that does
    // not exist, leads to the branch below.
    const auto toLoad = store.presetToLoad (requested);
    const auto file = toLoad.isEmpty() ? juce::File() : store.resolvePresetFile (toLoad);

    if (file == juce::File() || ! file.existsAsFile())
    {
        // Nothing to load: the slot takes the fallback's name and keeps its values, and a slot that
        // plays without a baseline takes one from them.
        const auto stood = fallback();
        setSlotPresetName (slot, stood);

        if (slot == getActiveSlot())
            ensureSlotBaseline (slot);

        triggerStateChanged();
        return { PresetLoadResult::nothingToLoad, stood, {}, {} };
    }

    auto tree = store.readPresetFile (file);

    // An unreadable file leaves the slot's name, state and baseline unchanged.
    if (! tree.isValid())
        return { PresetLoadResult::unreadable, toLoad, loadTitle,
                 quoted (toLoad) + " could not be loaded. The file is not a readable preset." };

    // The baseline is captured after the live state is replaced, so it reflects the loaded values.
    if (slot == getActiveSlot())
    {
        store.replaceLiveState (tree);
        setSlotPresetName (slot, toLoad);
        captureSlotBaseline (slot);
        return { PresetLoadResult::loaded, toLoad, {}, {} };
    }

    // The other slot stores the preset without a sound of it.
    const auto baseline = baselineFromState (tree);
    removeTransientProperties (tree);
    juce::MemoryBlock blob;

    // A failure to serialise or store is reported with the same text as an unreadable file.
    if (! stateTreeToBlob (tree, blob) || ! writeSlotState (slot, blob))
        return { PresetLoadResult::unreadable, toLoad, loadTitle,
                 quoted (toLoad) + " could not be loaded. The file is not a readable preset." };

    // The slot is marked unmodified, since its stored state is the preset itself.
    setSlotInfo (slot, toLoad, false, true, baseline);
    return { PresetLoadResult::loaded, toLoad, {}, {} };
}

PresetSaveOutcome VortaneAudioProcessor::saveSlotAsPreset (int slot, const juce::String& name, const juce::ValueTree& settings,
                                                           const juce::File& targetFile,
                                                           const PresetFileIO::FileIdentity& replacing)
{
    slot = clampSlot (slot);
    const auto trimmed = name.trim();

    if (presetManager == nullptr)
    {
        const auto text = describeSaveFailure ((int) PresetSaveCode::noFolder);
        return { PresetSaveCode::noFolder, trimmed, text.title, text.message };
    }

    // What is written is what the baseline is taken from, so a state that is no tree is replaced
    // by the live one before either happens.
    const auto state = settings.isValid() ? settings : valueTreeState.copyState();
    // A given target file takes precedence over the name; the identity the user agreed to replace
    // is passed along with the write.
    const auto saved = targetFile != juce::File() ? presetManager->saveUserPresetFile (targetFile, state, replacing)
                                                  : presetManager->savePresetByName (trimmed, state, replacing);
    const auto target = targetFile != juce::File() ? targetFile : presetManager->getUserPresetFile (trimmed);

    if (! saved.succeeded())
    {
        // A preset that changed meanwhile is named as the overwrite question named it.
        const auto text = describeSaveFailure (saved.code, saved.code == (int) PresetSaveCode::changedMeanwhile
                                                               ? presetManager->userPresetNameOf (target, trimmed)
                                                               : juce::String());
        return { (PresetSaveCode) saved.code, trimmed, text.title, text.message };
    }

    // The gate is taken only once the file is written, for the rebasing below.
    const StateLoadGate::Turn turn (loadGate);
    const auto baseline = baselineFromState (state);

    // The slot takes the name the listing gives the file, which leads back to it alone.
    auto path = presetManager->listedNameOf (target);

    if (path.isEmpty())
        path = PresetLibrary::userPrefix + trimmed;

    // The other slot may hold the preset that was just replaced: it is now judged against the
    // file as it stands, like the slot that saved it.
    const auto other = 1 - slot;
    const auto otherName = slotName (other);

    rebaseSlot (slot, path, baseline);

    // The other slot is rebased only when its own name resolves to the saved file, and it keeps
    // that name.
    if (presetManager->resolvePresetFile (otherName) == target)
        rebaseSlot (other, otherName, baseline);

    // Listeners are told of the change whenever a save succeeds.
    triggerStateChanged();
    return { PresetSaveCode::saved, path, {}, {} };
}

void VortaneAudioProcessor::rebaseSlot (int slot, const juce::String& name, const std::vector<float>& baseline)
{
    // The slot plays on as it is; where what it plays differs from the baseline, it shows as modified.
    if (slot == getActiveSlot())
    {
        setSlotInfo (slot, name, false, true, baseline);
        updateSlotDirty (slot);
    }
    else
    {
        juce::ValueTree stored;
        // A stored state that cannot be read counts as unmodified; otherwise the stored values are
        // compared as displayed against the new baseline.
        const auto dirty = readSlotTree (slot, stored) && baselinesShowDifferently (baselineFromState (stored), baseline);
        setSlotInfo (slot, name, dirty, true, baseline);
    }
}

//==================================================================================================
PresetDeleteOutcome VortaneAudioProcessor::checkSlotPresetDelete (int slot)
{
    // Only checks; nothing is changed, and a missing preset manager is reported as not found.
    const auto name = slotName (slot);

    if (presetManager == nullptr)
        return describeDelete (PresetDeleteResult::notFound, name);

    return describeDelete (presetManager->checkPresetDelete (name), name);
}

PresetDeleteOutcome VortaneAudioProcessor::deleteSlotPreset (int slot, const juce::String& name, const juce::File& confirmedFile,
                                                             const PresetFileIO::FileIdentity& confirmedIdentity)
{
    slot = clampSlot (slot);

    if (presetManager == nullptr)
        return describeDelete (PresetDeleteResult::notFound, name);

    const StateLoadGate::Turn turn (loadGate);

    // The slots that hold the file, judged before it goes: the one that was asked about first.
    const auto file = confirmedFile != juce::File() ? confirmedFile : presetManager->resolvePresetFile (name);
    std::vector<int> holders;

    // Holders are found before the delete, while their names still resolve to the file; the slot
    // that asked is listed first.
    for (const auto s : { slot, 1 - slot })
        if (file != juce::File() && presetManager->resolvePresetFile (slotName (s)) == file)
            holders.push_back (s);

    const auto result = presetManager->deletePreset (name, file, confirmedIdentity);

    // Only a completed delete reloads the holders, each from defaultPresetName, with their
    // outcomes ignored.
    if (result == PresetDeleteResult::deleted)
        for (const auto s : holders)
            (void) loadPresetIntoSlot (s, defaultPresetName);

    // Listeners are told after every delete attempt, whatever its result.
    triggerStateChanged();
    return describeDelete (result, name);
}
