// The dialogs behind the preset menu's action rows: save (with the overwrite question) and delete.

#include "editor/VortaneAudioProcessorEditor.h"
#include "editor/dialog/QelDialog.h"
#include "engine/ParameterState.h"
#include "engine/PresetManager.h"

namespace
{
const juce::String defaultSaveName { "My Preset" };
const juce::String deleteTitle { "Delete Preset" };

void showMessage (juce::Component* editor, const juce::String& title, const juce::String& message)
{
    QelDialog::showConfirmDialog (editor, title, message, "OK", {}, [] (int) {});
}

void showSaveFailure (juce::Component* editor, int code)
{
    const auto text = describeSaveFailure (code);
    showMessage (editor, text.title, text.message);
}
} // namespace

//==================================================================================================
VortaneAudioProcessorEditor::SaveRequest VortaneAudioProcessorEditor::captureSaveRequest()
{
    return { audioProcessor.getActiveSlot(), audioProcessor.valueTreeState.copyState() };
}

void VortaneAudioProcessorEditor::showSavePresetDialog()
{
    if (closing)
        return;

    if (! presetListLoaded)
        refreshPresetList();

    auto request = captureSaveRequest();
    const auto current = slotPresetName (request.slot);
    auto initial = defaultSaveName;

    if (current.isNotEmpty() && ! PresetLibrary::isFactoryPreset (current))
    {
        juce::String category, name;
        initial = (splitPresetPath (current, category, name) ? name : current).trim();

        if (initial.isEmpty())
            initial = defaultSaveName;
    }

    QelDialog::showPresetNameDialog (this, "Save Preset", "Enter a name for the new preset", initial,
                                     [safeThis = SafePointer<VortaneAudioProcessorEditor> (this),
                                      request = std::move (request)] (int result, juce::String text)
                                     {
                                         handleSavePresetResult (safeThis, result, std::move (text), request);
                                     });
}

void VortaneAudioProcessorEditor::handleSavePresetResult (SafePointer<VortaneAudioProcessorEditor> editor, int result,
                                                          juce::String text, SaveRequest request)
{
    auto* self = editor.getComponent();

    if (self == nullptr || self->closing)
        return;

    if (result != 1)
    {
        self->repaint();
        return;
    }

    juce::String error;
    const auto name = PresetManager::validatePresetName (text, error);

    if (name.isEmpty())
    {
        showSaveFailure (self, (int) PresetSaveCode::invalidName);
        self->repaint();
        return;
    }

    if (self->presetManager != nullptr && self->presetManager->getUserPresetFile (name).existsAsFile())
    {
        QelDialog::showConfirmDialog (self, "Overwrite Preset", "\"" + name + "\" already exists. Overwrite it?",
                                      "Overwrite", "Cancel",
                                      [editor, name, request] (int answer)
                                      {
                                          if (auto* e = editor.getComponent(); e != nullptr && ! e->closing)
                                          {
                                              if (answer == 1)
                                                  e->savePresetNamed (name, request);

                                              e->repaint();
                                          }
                                      });
        return;
    }

    self->savePresetNamed (name, request);
    self->repaint();
}

void VortaneAudioProcessorEditor::savePresetNamed (juce::String name, const SaveRequest& request)
{
    if (presetManager == nullptr)
        return;

    const auto saved = presetManager->savePresetByName (name, request.settings);

    if (saved.succeeded())
    {
        refreshPresetList();

        if (request.slot == audioProcessor.getActiveSlot())
            loadPresetEntry (PresetLibrary::userPrefix + name);
        else
            nameInactiveSlotAfterSave (request, PresetLibrary::userPrefix + name);

        return;
    }

    showSaveFailure (this, saved.code);
}

void VortaneAudioProcessorEditor::nameInactiveSlotAfterSave (const SaveRequest& request, const juce::String& path)
{
    // The saved slot is no longer live, so it is not loaded over what plays now: it takes the
    // preset's name and the saved values as its baseline, and shows as modified on its return only
    // if what it holds differs from them.
    std::vector<float> baseline ((size_t) numComparedParams, 0.0f);

    for (int i = 0; i < numComparedParams; ++i)
    {
        if (auto* parameter = comparedParams[i])
        {
            const auto stored = ParameterState::readStoredValue (request.settings, parameter->getParameterID());
            baseline[(size_t) i] = stored.has_value() ? juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 ((float) *stored))
                                                      : parameter->getDefaultValue();
        }
    }

    audioProcessor.setSlotInfo (request.slot, path, false, true, baseline);
    refreshPresetDisplay();
}

//==================================================================================================
void VortaneAudioProcessorEditor::showDeletePresetDialog()
{
    if (closing || presetManager == nullptr)
        return;

    if (! presetListLoaded)
        refreshPresetList();

    const auto name = slotPresetName (audioProcessor.getActiveSlot());
    const auto allowed = presetManager->checkPresetDelete (name);

    if (allowed != PresetDeleteResult::deleted)
    {
        reportUndeletedPreset (allowed, name);
        return;
    }

    // The answer deletes the preset that was asked about, whatever the slot holds by then.
    QelDialog::showConfirmDialog (this, deleteTitle, "Are you sure you want to permanently delete\n\"" + name + "\"?",
                                  "Delete", "Cancel",
                                  [safeThis = SafePointer<VortaneAudioProcessorEditor> (this), name] (int result)
                                  {
                                      handleDeletePresetResult (safeThis, result, name);
                                  });
}

void VortaneAudioProcessorEditor::handleDeletePresetResult (SafePointer<VortaneAudioProcessorEditor> editor, int result,
                                                            const juce::String& confirmedName)
{
    auto* self = editor.getComponent();

    if (self == nullptr || self->closing)
        return;

    if (result != 1 || self->presetManager == nullptr)
    {
        self->repaint();
        return;
    }

    const auto deleted = self->presetManager->deletePreset (confirmedName);

    if (deleted == PresetDeleteResult::deleted)
    {
        self->refreshPresetList();
        self->loadPresetEntry (VortaneAudioProcessor::defaultPresetName);
    }
    else
    {
        // The slot and the sound stay as they are.
        self->reportUndeletedPreset (deleted, confirmedName);
    }

    self->repaint();
}

void VortaneAudioProcessorEditor::reportUndeletedPreset (PresetDeleteResult reason, const juce::String& name)
{
    switch (reason)
    {
        case PresetDeleteResult::noName:
            showMessage (this, deleteTitle, "No preset selected. Select a preset to delete.");
            break;

        case PresetDeleteResult::factoryPreset:
            showMessage (this, deleteTitle, "Factory presets cannot be deleted.");
            break;

        case PresetDeleteResult::notFound:
            // Another window may have deleted or moved it: show the store as it is now.
            refreshPresetList();
            showMessage (this, deleteTitle, "\"" + name + "\" was not found. The preset list has been refreshed.");
            break;

        case PresetDeleteResult::failed:
        case PresetDeleteResult::deleted:
            showMessage (this, deleteTitle, "\"" + name + "\" could not be deleted.");
            break;
    }
}
