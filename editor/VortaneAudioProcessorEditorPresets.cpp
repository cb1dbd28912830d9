// The editor's preset list, preset navigation and loading, and the preset display.

#include "editor/VortaneAudioProcessorEditor.h"
#include "editor/dialog/QelDialog.h"

#include "engine/PresetManager.h"

#include <algorithm>

namespace
{
    const juce::String& defaultPath = PresetLibrary::defaultPresetPath;

    constexpr int loadFlashFadeInMs = 50;
    constexpr int loadFlashFadeOutMs = 300;
    constexpr float loadFlashAlpha = 0.4f;

    // Follows the preset's name on the display while its slot differs from its baseline.
    const juce::String modifiedMarker { " *" };

    void showLoadMessage (juce::Component* editor, const juce::String& title, const juce::String& message)
    {
        QelDialog::showConfirmDialog (editor, title, message, "OK", {}, [] (int) {});
    }
}

//==================================================================================================
bool VortaneAudioProcessorEditor::splitPresetPath (const juce::String& path, juce::String& category, juce::String& name) const
{
    return PresetLibrary::splitPresetPath (path, category, name);
}

void VortaneAudioProcessorEditor::refreshPresetList()
{
    if (presetManager == nullptr)
        return;

    // The store reads again only the folders that changed, and gives the same list while nothing
    // did, so a step or the menu can read it every time.
    auto latest = presetManager->getPresetList();

    if (latest != presetListSource || ! presetListLoaded)
    {
        presetList = *latest;
        presetListSource = std::move (latest);
    }

    presetListLoaded = true;
}

PresetCategories VortaneAudioProcessorEditor::buildPresetCategories() const
{
    return PresetLibrary::groupPresets (presetList);
}

bool VortaneAudioProcessorEditor::comparePresetNames (bool defaultFirst, const PresetEntry& a, const PresetEntry& b)
{
    return PresetLibrary::comparePresetNames (defaultFirst, a, b);
}

//==================================================================================================
bool VortaneAudioProcessorEditor::loadPresetEntry (const juce::String& path)
{
    if (closing || presetManager == nullptr)
        return false;

    closePresetMenu();

    // A preset of this window's list that has gone since (another window deleted it) is reported:
    // the fallbacks would put the default over the user's settings without a word.
    const auto name = path.trim();
    const auto outcome = audioProcessor.loadPresetIntoSlot (audioProcessor.getActiveSlot(), name,
                                                            isListedPreset (name) ? MissingPreset::report
                                                                                  : MissingPreset::fallBack);

    if (outcome.result == PresetLoadResult::notFound)
        refreshPresetList();

    if (outcome.hasMessage())
        showLoadMessage (this, outcome.title, outcome.message);

    if (outcome.result == PresetLoadResult::loaded || outcome.result == PresetLoadResult::nothingToLoad)
    {
        syncFromParameters();
        updateLimiterModeButton();
        updateFilterAndPhaseButtons();
        updateChannelModeButton();
    }

    if (outcome.result == PresetLoadResult::loaded)
        flashPresetDisplay();

    refreshPresetDisplay();
    return outcome.result == PresetLoadResult::loaded || outcome.result == PresetLoadResult::nothingToLoad;
}

void VortaneAudioProcessorEditor::flashPresetDisplay()
{
    presetLoadFlash.setBounds (presetDisplayButton.getBounds());
    presetLoadFlash.toFront (false);
    presetLoadFlash.flash (loadFlashFadeInMs, loadFlashFadeOutMs, loadFlashAlpha, 1, millisecondCounter());

    if (dialogCount >= 1 && topDialog != nullptr)
        topDialog->toFront (true);
}

void VortaneAudioProcessorEditor::stepPreset (int direction)
{
    if (closing)
        return;

    // Read afresh: other windows share the store and may have saved or deleted presets.
    refreshPresetList();

    if (presetManager == nullptr || presetList.empty())
        return;

    const auto slot = audioProcessor.getActiveSlot();
    const auto slotName = slotPresetName (slot);
    const auto goesOnPastIt = unloadedStep.slot == slot && unloadedStep.slotName == slotName
                           && unloadedStep.direction == direction;
    const auto from = goesOnPastIt ? unloadedStep.path : slotName;
    const auto path = presetList[(size_t) PresetLibrary::stepPresetIndex (presetList, from, direction)].path;

    unloadedStep = {};

    if (! loadPresetEntry (path))
        unloadedStep = { slot, slotPresetName (slot), path, direction };
}

bool VortaneAudioProcessorEditor::isListedPreset (const juce::String& path) const
{
    // The default is listed even without its file, and keeps its own fallbacks.
    return ! path.equalsIgnoreCase (defaultPath)
        && std::any_of (presetList.begin(), presetList.end(), [&path] (const PresetEntry& entry) { return entry.path == path; });
}

juce::String VortaneAudioProcessorEditor::findFallbackPreset()
{
    if (! presetListLoaded)
        refreshPresetList();

    return presetManager != nullptr ? presetManager->findFallbackPreset (presetList) : defaultPath;
}

bool VortaneAudioProcessorEditor::presetFileExists (const juce::String& path) const
{
    return presetManager != nullptr && presetManager->presetFileExists (path);
}

void VortaneAudioProcessorEditor::showPresetDisplay (const VortaneAudioProcessor::EditorSnapshot& state)
{
    const auto active = juce::jlimit (0, 1, state.activeSlot);
    auto name = state.slotNames[active].trim();

    if (name.isEmpty())
        name = defaultPath;

    juce::String category, shown;

    if (! splitPresetPath (name, category, shown))
        shown = name;

    if (shown.isEmpty())
        shown = "Default";

    // A long name is shortened, never the marker that says the slot is modified.
    const auto modified = state.slotModified[active];
    presetDisplayButton.keptTextEnding = modified ? modifiedMarker + " " : juce::String();

    if (modified)
        shown << modifiedMarker;

    presetDisplayButton.setButtonText (" " + shown + " ");
}
