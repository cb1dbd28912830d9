// The dialogs behind the preset menu's action rows: save (with the overwrite question) and delete.

#include "editor/VortaneAudioProcessorEditor.h"
#include "editor/dialog/QelDialog.h"
#include "engine/PresetManager.h"

namespace
{
const juce::String defaultSaveName { "My Preset" };
const juce::String deleteTitle { "Delete Preset" };

void showMessage (juce::Component* editor, const juce::String& title, const juce::String& message)
{
    QelDialog::showConfirmDialog (editor, title, message, "OK", {}, [] (int) {});
}
} // namespace

//==================================================================================================
VortaneAudioProcessorEditor::SaveRequest VortaneAudioProcessorEditor::captureSaveRequest()
{
    return { audioProcessor.getActiveSlot(), audioProcessor.valueTreeState.copyState(), {}, {} };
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
        else if (presetManager != nullptr)
            request.ownFile = presetManager->userPresetFileOf (current);
    }

    request.offeredName = initial;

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

    // The name offered for the loaded user preset is that preset's: it is written back to its own
    // file, which may lie in a folder or carry a name that no typed name leads to. Any other name
    // goes where it leads.
    const auto writesBack = request.ownFile != juce::File() && text.trim() == request.offeredName;

    juce::String error;
    const auto name = writesBack ? text.trim() : PresetManager::validatePresetName (text, error);

    if (name.isEmpty())
    {
        const auto refusal = describeSaveFailure ((int) PresetSaveCode::invalidName);
        showMessage (self, refusal.title, refusal.message);
        self->repaint();
        return;
    }

    if (self->presetManager == nullptr)
    {
        self->repaint();
        return;
    }

    const auto target = writesBack ? request.ownFile : self->presetManager->getUserPresetFile (name);

    if (target.existsAsFile())
    {
        // The answer replaces the file that was asked about, and only while it is still that one.
        QelDialog::showConfirmDialog (self, "Overwrite Preset",
                                      "\"" + self->presetManager->userPresetNameOf (target, name) + "\" already exists. Overwrite it?",
                                      "Overwrite", "Cancel",
                                      [editor, name, request, target, identity = PresetFileIO::identityOf (target)] (int answer)
                                      {
                                          if (auto* e = editor.getComponent(); e != nullptr && ! e->closing)
                                          {
                                              if (answer == 1)
                                                  e->savePresetNamed (name, request, target, identity);

                                              e->repaint();
                                          }
                                      });
        return;
    }

    self->savePresetNamed (name, request, target);
    self->repaint();
}

void VortaneAudioProcessorEditor::savePresetNamed (juce::String name, const SaveRequest& request, const juce::File& target,
                                                   const PresetFileIO::FileIdentity& replacing)
{
    if (presetManager == nullptr)
        return;

    const auto outcome = audioProcessor.saveSlotAsPreset (request.slot, name, request.settings, target, replacing);

    if (outcome.hasMessage())
    {
        // Another window's save took the preset's place: show the store as it is now.
        if (outcome.result == PresetSaveCode::changedMeanwhile)
            refreshPresetList();

        showMessage (this, outcome.title, outcome.message);
        return;
    }

    refreshPresetList();

    if (request.slot == audioProcessor.getActiveSlot())
        flashPresetDisplay();

    refreshPresetDisplay();
}

//==================================================================================================
void VortaneAudioProcessorEditor::showDeletePresetDialog()
{
    if (closing || presetManager == nullptr)
        return;

    if (! presetListLoaded)
        refreshPresetList();

    const auto slot = audioProcessor.getActiveSlot();
    const auto allowed = audioProcessor.checkSlotPresetDelete (slot);

    if (allowed.result != PresetDeleteResult::deleted)
    {
        showDeleteOutcome (allowed);
        return;
    }

    // The answer deletes the preset that was asked about, whatever the slots hold by then, and
    // only while its file is the one it was when asked.
    const auto file = presetManager->resolvePresetFile (allowed.presetName);

    QelDialog::showConfirmDialog (this, deleteTitle, "Are you sure you want to permanently delete\n\"" + allowed.presetName + "\"?",
                                  "Delete", "Cancel",
                                  [safeThis = SafePointer<VortaneAudioProcessorEditor> (this), slot, name = allowed.presetName,
                                   file, identity = PresetFileIO::identityOf (file)] (int result)
                                  {
                                      handleDeletePresetResult (safeThis, result, slot, name, file, identity);
                                  });
}

void VortaneAudioProcessorEditor::handleDeletePresetResult (SafePointer<VortaneAudioProcessorEditor> editor, int result,
                                                            int slot, const juce::String& confirmedName,
                                                            const juce::File& confirmedFile,
                                                            const PresetFileIO::FileIdentity& confirmedIdentity)
{
    auto* self = editor.getComponent();

    if (self == nullptr || self->closing)
        return;

    if (result != 1 || self->presetManager == nullptr)
    {
        self->repaint();
        return;
    }

    const auto outcome = self->audioProcessor.deleteSlotPreset (slot, confirmedName, confirmedFile, confirmedIdentity);

    if (outcome.result == PresetDeleteResult::deleted)
    {
        // A slot that held the preset may be the one that plays, on the default now.
        self->refreshPresetList();
        self->syncFromParameters();
        self->updateLimiterModeButton();
        self->updateFilterAndPhaseButtons();
        self->updateChannelModeButton();
        self->refreshPresetDisplay();
    }
    else
    {
        // The slots and the sound stay as they are.
        self->showDeleteOutcome (outcome);
    }

    self->repaint();
}

void VortaneAudioProcessorEditor::showDeleteOutcome (const PresetDeleteOutcome& outcome)
{
    // Another window may have deleted, moved or replaced it: show the store as it is now.
    if (outcome.result == PresetDeleteResult::notFound || outcome.result == PresetDeleteResult::changed)
        refreshPresetList();

    if (outcome.hasMessage())
        showMessage (this, outcome.title, outcome.message);
}
