// Saving, overwriting and deleting presets through the editor's dialogs, as a user answers them.

#include "editor/MenuTestSupport.h"

#include <functional>

using namespace editortest;
using namespace menutest;

namespace
{
struct PresetFlows : MenuFixture
{
    PresetManager& presets() { return *processor.presetManager; }
    juce::File userFile (const juce::String& name) { return presets().getUserFolder().getChildFile (name + ".qel"); }
    juce::File factoryFile (const juce::String& name) { return presets().getFactoryFolder().getChildFile (name + ".qel"); }

    /** Saves the live state as a user preset and makes it the active slot's preset. */
    void makeUserPreset (const juce::String& name)
    {
        ASSERT_EQ (presets().savePresetByName (name).code, 0);
        editor->refreshPresetList();
        editor->loadPresetEntry ("User/" + name);
        ASSERT_EQ (activeSlotName(), "User/" + name);
    }

    /** Opens the save dialog, types `name` over the offered one and presses Return in the field. */
    void saveAs (const juce::String& name)
    {
        editor->showSavePresetDialog();
        settle (5);   // the field takes its first text through a posted message; the user types later
        auto* dialog = topTextInput (*editor);
        ASSERT_NE (dialog, nullptr);
        typeInto (dialog->textEditor, name);
        dialog->textEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        settle();
    }

    void answer (bool confirm)
    {
        auto* confirmation = topConfirm (*editor);
        ASSERT_NE (confirmation, nullptr);
        (confirm ? confirmation->confirmButton : confirmation->cancelButton).triggerClick();
        settle();
    }

    void askToDelete()
    {
        editor->showDeletePresetDialog();
        settle (5);
    }
};
} // namespace

TEST_F (PresetFlows, theSaveDialogOffersANameFromTheCurrentPreset)
{
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "Factory/Default", "My Preset" }, { "factory/Glue Factory", "My Preset" }, { "", "My Preset" },
        { "User/Drums/Kick", "Kick" }, { "Kick", "Kick" }, { "User/", "User/" }, { "  User/Snare  ", "Snare" } };

    for (const auto& [current, offered] : cases)
    {
        nameActiveSlot (current);
        editor->showSavePresetDialog();
        auto* dialog = topTextInput (*editor);
        ASSERT_NE (dialog, nullptr) << current;
        EXPECT_EQ (dialog->titleLabel.getText(), "Save Preset");
        EXPECT_EQ (dialog->promptLabel.getText(), "Enter a name for the new preset");
        EXPECT_EQ (dialog->textEditor.getText(), offered) << current;
        editor->removeDialog (topHost (*editor));
    }
}

TEST_F (PresetFlows, savingATypedNameWritesTheUserPresetAndLoadsIt)
{
    setPlain ("vedoPedalSensitivity", 7.25f);
    saveAs ("My Preset");

    EXPECT_TRUE (userFile ("My Preset").existsAsFile());
    EXPECT_EQ (editor->dialogCount, 0);
    EXPECT_EQ (slotName (0), "User/My Preset");
    EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " My Preset ");
    EXPECT_NEAR (plain ("vedoPedalSensitivity"), 7.25f, 1.0e-4f);

    juce::String nameA, nameB;
    processor.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameA, "User/My Preset");
    EXPECT_FALSE (processor.slotDirty[0].load());

    // The list knows it at once: the menu shows it under USER.
    editor->showPresetMenu();
    auto* content = presetContent (*editor);
    ASSERT_NE (content, nullptr);
    EXPECT_GE (rowIndex (*content, PresetListRow::preset, "User/My Preset"), 0);
    editor->closePresetMenu();
    settle();
}

TEST_F (PresetFlows, cancellingTheNameDialogOrTypingAnInvalidNameWritesNothing)
{
    const auto before = presets().listPresets();

    editor->showSavePresetDialog();
    ASSERT_NE (topTextInput (*editor), nullptr);
    topTextInput (*editor)->cancelButton.triggerClick();
    settle();
    EXPECT_EQ (editor->dialogCount, 0);

    saveAs ("...");
    const auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "Invalid Name");
    EXPECT_EQ (shown.message, "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces.");
    EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
    answer (true);

    EXPECT_EQ (presets().listPresets(), before);
    EXPECT_EQ (slotName (0), "Factory/Default");
}

TEST_F (PresetFlows, overwriteAsksFirstAndCancelLeavesTheFileAsItWas)
{
    setPlain ("vedoPedalVedo", 30.0f);
    makeUserPreset ("Kick");
    juce::MemoryBlock original;
    ASSERT_TRUE (userFile ("Kick").loadFileAsData (original));

    setPlain ("vedoPedalVedo", 70.0f);
    saveAs ("Kick");

    auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "Overwrite Preset");
    EXPECT_EQ (shown.message, "\"Kick\" already exists. Overwrite it?");
    EXPECT_EQ (shown.buttons, juce::StringArray ("OVERWRITE", "CANCEL"));

    answer (false);
    juce::MemoryBlock afterCancel;
    ASSERT_TRUE (userFile ("Kick").loadFileAsData (afterCancel));
    EXPECT_EQ (afterCancel, original);
    EXPECT_EQ (editor->dialogCount, 0);
    EXPECT_NEAR (plain ("vedoPedalVedo"), 70.0f, 1.0e-3f) << "the live edit stays";

    saveAs ("Kick");
    answer (true);
    juce::MemoryBlock afterOverwrite;
    ASSERT_TRUE (userFile ("Kick").loadFileAsData (afterOverwrite));
    EXPECT_NE (afterOverwrite, original);
    EXPECT_EQ (slotName (0), "User/Kick");
    EXPECT_NEAR (plain ("vedoPedalVedo"), 70.0f, 1.0e-3f);
}

TEST_F (PresetFlows, aReadOnlyUserFolderShowsNoWriteAccessWithOneOk)
{
    {
        ScopedReadOnlyFolder readOnly (presets().getUserFolder());
        ASSERT_FALSE (presets().getUserFolder().hasWriteAccess());
        saveAs ("Locked Out");
    }

    const auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "No Write Access");
    EXPECT_EQ (shown.message, "This preset location is not writable. Check folder permissions.");
    EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
    EXPECT_FALSE (userFile ("Locked Out").exists());
    EXPECT_EQ (slotName (0), "Factory/Default") << "nothing is reloaded";

    answer (true);
    EXPECT_EQ (editor->dialogCount, 0);
}

TEST_F (PresetFlows, deletingAskedForThePresetAndRemovesItThenLoadsTheDefault)
{
    makeUserPreset ("Kick");
    setPlain ("vedoPedalVedo", 90.0f);

    askToDelete();
    auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "Delete Preset");
    EXPECT_EQ (shown.message, "Are you sure you want to permanently delete\n\"User/Kick\"?");
    EXPECT_EQ (shown.buttons, juce::StringArray ("DELETE", "CANCEL"));

    answer (false);
    EXPECT_TRUE (userFile ("Kick").existsAsFile());
    EXPECT_EQ (slotName (0), "User/Kick");

    askToDelete();
    answer (true);
    EXPECT_FALSE (userFile ("Kick").exists());
    EXPECT_EQ (slotName (0), "Factory/Default");
    EXPECT_NEAR (plain ("vedoPedalVedo"), 50.0f, 1.0e-3f) << "the live edits give way to the default";
    EXPECT_EQ (editor->dialogCount, 0);

    // Nothing to delete: a message, and nothing changes.
    const std::vector<std::pair<juce::String, juce::String>> refusals {
        { "Factory/Default", "Factory presets cannot be deleted." },
        { "FACTORY/Glue Factory", "Factory presets cannot be deleted." } };

    for (const auto& [name, message] : refusals)
    {
        processor.setSlotPresetName (0, name);
        askToDelete();
        shown = shownMessage (*editor);
        EXPECT_EQ (shown.title, "Delete Preset") << name;
        EXPECT_EQ (shown.message, message) << name;
        EXPECT_EQ (shown.buttons, juce::StringArray ("OK")) << name;
        answer (true);
        EXPECT_EQ (slotName (0), name);
    }

    EXPECT_TRUE (factoryFile ("Default").existsAsFile());
    EXPECT_TRUE (factoryFile ("Glue Factory").existsAsFile());
}

TEST_F (PresetFlows, noShortcutActsWhileADialogIsOpen)
{
    processor.prepareToPlay (48000.0, 512);
    makeUserPreset ("Asked");
    processor.setSlotPresetName (1, "Factory/Glue Factory");

    struct Dialog
    {
        const char* what;
        std::function<void()> open;
    };

    const std::vector<Dialog> dialogs {
        { "the name dialog", [this] { editor->showSavePresetDialog(); settle (5); } },
        { "the delete question", [this] { askToDelete(); } },
        { "a message", [this] { saveAs ("..."); } } };

    const std::vector<std::pair<const char*, juce::KeyPress>> keys {
        { "I", juce::KeyPress ('i', {}, 'i') },
        { "A", juce::KeyPress ('a', {}, 'a') },
        { "B", juce::KeyPress ('b', {}, 'b') },
        { "C", juce::KeyPress ('c', {}, 'c') },
        { "P", juce::KeyPress ('p', {}, 'p') },
        { "Shift+Right", juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0) },
        { "Shift+Left", juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0) } };

    // Everything a shortcut could change.
    const auto snapshot = [this]
    {
        juce::MemoryBlock slotB;
        processor.readSlotState (1, slotB);
        return juce::StringArray { processor.isStateA ? "A" : "B", slotName (0), slotName (1),
                                   juce::String (plain ("bypassOn")), juce::String (plain ("vedoPedalVedo")),
                                   editor->advancedPanel.isVisible() ? "panel" : "no panel",
                                   editor->presetCallout != nullptr ? "menu" : "no menu", juce::String (slotB.toBase64Encoding().hashCode64()) };
    };

    for (const auto& dialog : dialogs)
    {
        for (const auto& [name, key] : keys)
        {
            dialog.open();
            ASSERT_NE (topHost (*editor), nullptr) << dialog.what;
            const auto before = snapshot();

            EXPECT_FALSE (editor->keyListener->keyPressed (key, editor.get())) << name << " behind " << dialog.what;
            settle();
            EXPECT_EQ (snapshot().joinIntoString ("|"), before.joinIntoString ("|")) << name << " behind " << dialog.what;

            editor->removeDialog (topHost (*editor));
            settle();
        }
    }

    // The question that A could not switch away from still deletes what it asked about.
    askToDelete();
    editor->keyListener->keyPressed (juce::KeyPress ('a', {}, 'a'), editor.get());
    answer (true);
    EXPECT_FALSE (userFile ("Asked").exists());
    EXPECT_EQ (slotName (1), "Factory/Glue Factory");
}

TEST_F (PresetFlows, theOverwriteAnswerSavesTheSlotItWasAskedAbout)
{
    // Whatever switches the slots while "Overwrite?" is open, the answer writes the slot that was
    // being saved, with the settings it had, and names that slot only.
    struct Case
    {
        const char* what;
        std::function<void()> switchBehindTheQuestion;
    };

    const std::vector<Case> cases {
        { "a host restores a state with B active", [this]
          {
              VortaneAudioProcessor other;
              other.prepareToPlay (48000.0, 512);
              juce::MemoryBlock state;
              processor.getStateInformation (state);
              other.setStateInformation (state.getData(), (int) state.getSize());
              other.selectSlotB();
              other.getStateInformation (state);
              processor.setStateInformation (state.getData(), (int) state.getSize());
          } },
        { "a second editor switches to B", [this]
          {
              VortaneAudioProcessorEditor second (processor);
              second.buttonClicked (&second.slotBButton);
          } },
        { "the A key", [this] { editor->keyListener->keyPressed (juce::KeyPress ('a', {}, 'a'), editor.get()); } } };

    const auto savedVedo = [this]
    {
        const auto xml = juce::parseXML (userFile ("Asked"));
        auto* param = xml != nullptr ? xml->getChildByAttribute ("id", "vedoPedalVedo") : nullptr;
        return param != nullptr ? (float) param->getDoubleAttribute ("value") : -1.0f;
    };

    processor.prepareToPlay (48000.0, 512);

    for (const auto& c : cases)
    {
        // B: the Glue Factory at vedo 80. A: at vedo 20, to be saved over an older "Asked".
        editor->buttonClicked (&editor->slotBButton);
        editor->loadPresetEntry ("Factory/Glue Factory");
        setPlain ("vedoPedalVedo", 80.0f);
        editor->buttonClicked (&editor->slotAButton);
        setPlain ("vedoPedalVedo", 33.0f);
        ASSERT_EQ (presets().savePresetByName ("Asked").code, 0);
        editor->loadPresetEntry ("Factory/Default");
        setPlain ("vedoPedalVedo", 20.0f);
        ASSERT_EQ (processor.getActiveSlot(), 0);

        saveAs ("Asked");
        ASSERT_EQ (shownMessage (*editor).title, "Overwrite Preset") << c.what;
        c.switchBehindTheQuestion();
        settle();
        answer (true);

        EXPECT_NEAR (savedVedo(), 20.0f, 1.0e-3f) << c.what;
        EXPECT_EQ (slotName (0), "User/Asked") << c.what;
        EXPECT_EQ (slotName (1), "Factory/Glue Factory") << c.what;

        // The answer loads nothing over what plays now; the saved slot comes back clean.
        const auto active = processor.getActiveSlot();
        EXPECT_NEAR (plain ("vedoPedalVedo"), active == 0 ? 20.0f : 80.0f, 1.0e-3f) << c.what;
        editor->buttonClicked (&editor->slotAButton);
        EXPECT_NEAR (plain ("vedoPedalVedo"), 20.0f, 1.0e-3f) << c.what;
        EXPECT_FALSE (processor.slotDirty[0].load()) << c.what;
        EXPECT_EQ (editor->presetDisplayButton.getButtonText(), " Asked ") << c.what;
    }
}

TEST_F (PresetFlows, namesOutsideTheUserFolderDeleteNothing)
{
    makeUserPreset ("Kick");
    const auto outside = presets().getPresetRoot().getParentDirectory().getChildFile ("outside.qel");
    ASSERT_TRUE (outside.replaceWithText ("<VORTANEParamsV1/>"));
    const auto loose = presets().getPresetRoot().getChildFile ("Loose.qel");
    ASSERT_TRUE (loose.replaceWithText (PresetManager::getFactoryPresetXml ("Default.qel")));

    // Names that the question is asked about, each confirmed; none of them is a user preset file.
    const juce::StringArray names { "user/kick", "USER/Kick", "User/../Factory/Default", "User/../../outside",
                                    "User/Missing", "Loose", "User" };

    for (const auto& name : names)
    {
        processor.setSlotPresetName (0, name);
        askToDelete();
        ASSERT_EQ (shownMessage (*editor).buttons, juce::StringArray ("DELETE", "CANCEL")) << name;
        answer (true);

        EXPECT_TRUE (userFile ("Kick").existsAsFile()) << name;
        EXPECT_TRUE (factoryFile ("Default").existsAsFile()) << name;
        EXPECT_TRUE (outside.existsAsFile()) << name;
        EXPECT_TRUE (loose.existsAsFile()) << name;
        EXPECT_TRUE (presets().getUserFolder().isDirectory()) << name;
        EXPECT_EQ (editor->dialogCount, 0) << name << ": deleting nothing is not an error";
        EXPECT_EQ (slotName (0), "Factory/Default") << name;
    }

    outside.deleteFile();
}

TEST_F (PresetFlows, aDeleteThatFailsIsReportedAndKeepsTheSlot)
{
    makeUserPreset ("Stuck");

    askToDelete();
    {
        ScopedReadOnlyFolder readOnly (presets().getUserFolder());
        answer (true);
    }

    EXPECT_TRUE (userFile ("Stuck").existsAsFile());
    const auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "Delete Preset");
    EXPECT_EQ (shown.message, "\"User/Stuck\" could not be deleted.");
    EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
    EXPECT_EQ (slotName (0), "User/Stuck") << "the slot keeps its preset";

    answer (true);
    EXPECT_EQ (editor->dialogCount, 0);
}

TEST_F (PresetFlows, aUserFolderThatCannotBeMadeShowsPresetFolderError)
{
    const auto userFolder = presets().getUserFolder();
    ASSERT_TRUE (userFolder.deleteRecursively());
    ASSERT_TRUE (userFolder.replaceWithText ("not a folder"));

    saveAs ("Nowhere");
    const auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "Preset Folder Error");
    EXPECT_EQ (shown.message, "The preset folder could not be created.");
    EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
    answer (true);

    userFolder.deleteFile();
    userFolder.createDirectory();
}
