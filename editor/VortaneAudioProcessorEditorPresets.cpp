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

    bool isUsableFile (const juce::File& file)
    {
        return file != juce::File() && file.existsAsFile();
    }

    void showLoadMessage (juce::Component* editor, const juce::String& message)
    {
        QelDialog::showConfirmDialog (editor, "Load Preset", message, "OK", {}, [] (int) {});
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

    presetList = PresetLibrary::makePresetList (presetManager->listPresets());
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
void VortaneAudioProcessorEditor::loadPresetEntry (const juce::String& path)
{
    if (closing || presetManager == nullptr)
        return;

    closePresetMenu();

    auto name = path.trim();

    if (name.isEmpty())
        name = findFallbackPreset();

    // A preset of this window's list that has gone since (another window deleted it) is reported:
    // the fallbacks would put the default over the user's settings without a word. A name that
    // reaches outside the preset root has no file and takes the fallbacks like a missing preset.
    if (! presetFileExists (name) && isListedPreset (name))
    {
        refreshPresetList();
        showLoadMessage (this, "\"" + name + "\" was not found. The preset list has been refreshed.");
        refreshPresetDisplay();
        return;
    }

    name = presetManager->presetToLoad (name);
    const auto file = name.isEmpty() ? juce::File() : presetManager->resolvePresetFile (name);

    const auto slot = audioProcessor.getActiveSlot();

    if (! isUsableFile (file))
    {
        // Nothing to load: the slot takes the fallback's name and the parameters stay as they are.
        const auto fallbackName = findFallbackPreset();
        audioProcessor.setSlotPresetName (slot, fallbackName);

        syncFromParameters();
        updateLimiterModeButton();
        updateFilterAndPhaseButtons();
        updateChannelModeButton();
        syncSlotBaseline (slot);
    }
    else
    {
        // A preset carries no opinion on bypass: put back whatever the file set it to.
        auto* bypass = audioProcessor.valueTreeState.getParameter (ParamIds::bypassOn);
        const auto bypassWasOn = bypass != nullptr && bypass->getValue() > 0.5f;

        // A file that does not load has changed nothing, and the slot keeps its name and baseline.
        if (! presetManager->loadPresetFile (file))
        {
            showLoadMessage (this, "\"" + name + "\" could not be loaded. The file is not a readable preset.");
            refreshPresetDisplay();
            return;
        }

        if (bypass != nullptr)
        {
            const auto target = bypassWasOn ? 1.0f : 0.0f;

            if (! juce::exactlyEqual (bypass->getValue(), target))
                bypass->setValueNotifyingHost (target);
        }

        audioProcessor.setSlotPresetName (slot, name);

        syncFromParameters();
        updateLimiterModeButton();
        updateFilterAndPhaseButtons();
        updateChannelModeButton();

        presetLoadFlash.setBounds (presetDisplayButton.getBounds());
        presetLoadFlash.toFront (false);
        presetLoadFlash.flash (loadFlashFadeInMs, loadFlashFadeOutMs, loadFlashAlpha, 1, millisecondCounter());

        if (dialogCount >= 1 && topDialog != nullptr)
            topDialog->toFront (true);

        recaptureSlotBaseline (slot);
    }

    refreshPresetDisplay();
}

void VortaneAudioProcessorEditor::stepPreset (int direction)
{
    if (closing)
        return;

    if (! presetListLoaded)
        refreshPresetList();

    if (presetManager == nullptr || presetList.empty())
        return;

    const auto next = PresetLibrary::stepPresetIndex (presetList, slotPresetName (audioProcessor.getActiveSlot()), direction);
    loadPresetEntry (presetList[(size_t) next].path);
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
