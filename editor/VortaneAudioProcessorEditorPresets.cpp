// The editor's preset list, preset navigation and loading, and the preset display.

#include "editor/VortaneAudioProcessorEditor.h"
#include "editor/dialog/QelDialog.h"

#include "engine/PresetManager.h"

#include <algorithm>

namespace
{
    const juce::String& defaultPath = PresetLibrary::defaultPresetPath;
    const juce::String rootDefaultPath { PresetLibrary::defaultName };

    constexpr int loadFlashFadeInMs = 50;
    constexpr int loadFlashFadeOutMs = 300;
    constexpr float loadFlashAlpha = 0.4f;

    // Follows the preset's name on the display while its slot differs from its baseline.
    const juce::String modifiedMarker { " *" };

    /** Digits by value, letter case ignored: "Kick 2" before "Kick 10". */
    bool naturallyBefore (const juce::String& a, const juce::String& b)
    {
        return a.compareNatural (b, false) < 0;
    }

    PresetEntry defaultEntry()
    {
        return { defaultPath, PresetLibrary::defaultName, true };
    }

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
    const auto firstSlash = path.indexOfChar ('/');

    if (firstSlash <= 0 || firstSlash == path.length() - 1)
        return false;

    category = path.substring (0, firstSlash);
    name = path.fromLastOccurrenceOf ("/", false, false);
    return category.isNotEmpty() && name.isNotEmpty();
}

void VortaneAudioProcessorEditor::refreshPresetList()
{
    if (presetManager == nullptr)
        return;

    presetList.clear();

    for (const auto& listed : presetManager->listPresets())
    {
        const auto path = listed.trim();

        if (path.isEmpty())
            continue;

        juce::String category, name;
        presetList.push_back ({ path, splitPresetPath (path, category, name) ? name : path,
                                PresetLibrary::isFactoryPreset (path) });
    }

    std::sort (presetList.begin(), presetList.end(),
               [] (const PresetEntry& a, const PresetEntry& b) { return naturallyBefore (a.path, b.path); });

    // The default preset is always offered, last when its file is missing.
    if (std::none_of (presetList.begin(), presetList.end(),
                      [] (const PresetEntry& entry) { return entry.path.equalsIgnoreCase (defaultPath); }))
        presetList.push_back (defaultEntry());

    presetListLoaded = true;
}

PresetCategories VortaneAudioProcessorEditor::buildPresetCategories() const
{
    PresetCategories result;

    for (const auto& entry : presetList)
    {
        juce::String category, name;

        if (splitPresetPath (entry.path, category, name))
            result.categories[category].push_back ({ entry.path, name, entry.isFactory });
        else
            result.loose.push_back (entry);
    }

    for (auto& [category, entries] : result.categories)
    {
        const auto defaultFirst = category.equalsIgnoreCase (PresetLibrary::factoryFolder);
        std::sort (entries.begin(), entries.end(),
                   [defaultFirst] (const PresetEntry& a, const PresetEntry& b) { return comparePresetNames (defaultFirst, a, b); });
    }

    std::sort (result.loose.begin(), result.loose.end(),
               [] (const PresetEntry& a, const PresetEntry& b) { return naturallyBefore (a.path, b.path); });

    if (result.categories.empty() && result.loose.empty())
        result.loose.push_back (defaultEntry());

    return result;
}

bool VortaneAudioProcessorEditor::comparePresetNames (bool defaultFirst, const PresetEntry& a, const PresetEntry& b)
{
    if (defaultFirst)
    {
        const auto aIsDefault = a.path.equalsIgnoreCase (defaultPath);
        const auto bIsDefault = b.path.equalsIgnoreCase (defaultPath);

        if (aIsDefault != bIsDefault)
            return aIsDefault;
    }

    return naturallyBefore (a.displayName.toLowerCase(), b.displayName.toLowerCase());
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

    // Only the preset manager turns a name into a file: a name that reaches outside the preset
    // root gives no file and takes the fallbacks like a missing preset.
    auto file = name.isEmpty() ? juce::File() : presetManager->resolvePresetFile (name);

    // A preset of this window's list that has gone since (another window deleted it) is reported:
    // the fallbacks below would put the default over the user's settings without a word.
    if (! isUsableFile (file) && isListedPreset (name))
    {
        refreshPresetList();
        showLoadMessage (this, "\"" + name + "\" was not found. The preset list has been refreshed.");
        refreshPresetDisplay();
        return;
    }

    for (const auto& fallback : { defaultPath, rootDefaultPath })
    {
        if (isUsableFile (file) || name.equalsIgnoreCase (fallback))
            continue;

        const auto fallbackFile = presetManager->resolvePresetFile (fallback);

        if (isUsableFile (fallbackFile))
        {
            name = fallback;
            file = fallbackFile;
        }
    }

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
        presetLoadFlash.flash (loadFlashFadeInMs, loadFlashFadeOutMs, loadFlashAlpha, 1);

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

    auto current = slotPresetName (audioProcessor.getActiveSlot());

    if (current.isEmpty())
        current = presetList.front().path;

    const auto found = std::find_if (presetList.begin(), presetList.end(),
                                     [&current] (const PresetEntry& entry) { return entry.path.equalsIgnoreCase (current); });
    const auto index = found == presetList.end() ? 0 : (int) std::distance (presetList.begin(), found);
    const auto count = (int) presetList.size();
    const auto next = ((index + direction) % count + count) % count;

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

    for (const auto& candidate : { defaultPath, rootDefaultPath })
        if (presetFileExists (candidate))
            return candidate;

    for (const auto& entry : presetList)
        if (presetFileExists (entry.path))
            return entry.path;

    return defaultPath;
}

bool VortaneAudioProcessorEditor::presetFileExists (const juce::String& path) const
{
    return presetManager != nullptr && path.isNotEmpty() && isUsableFile (presetManager->resolvePresetFile (path));
}

void VortaneAudioProcessorEditor::refreshPresetDisplay()
{
    const auto active = audioProcessor.getActiveSlot();
    auto name = slotPresetName (active);

    if (name.isEmpty())
        name = defaultPath;

    juce::String category, shown;

    if (! splitPresetPath (name, category, shown))
        shown = name;

    if (shown.isEmpty())
        shown = "Default";

    // A long name is shortened, never the marker that says the slot is modified.
    const auto modified = audioProcessor.slotDirty[active].load();
    presetDisplayButton.keptTextEnding = modified ? modifiedMarker + " " : juce::String();

    if (modified)
        shown << modifiedMarker;

    presetDisplayButton.setButtonText (" " + shown + " ");
}
