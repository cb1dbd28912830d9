// Saving, overwriting and deleting presets through the editor's dialogs, as a user answers them.

#include "editor/MenuTestSupport.h"

#include <cstdio>
#include <functional>

using namespace editortest;
using namespace menutest;

namespace
{
// The fixture supplies the processor and editor. The helpers below answer the editor's dialogs the
// way a user would, calling settle after each step before the test looks again.
struct PresetFlows : MenuFixture
{
    PresetManager& presets() { return *processor.presetManager; }
    // Preset files carry the ".qel" extension, so userFile ("Kick") is Kick.qel in the user folder
    // and factoryFile works the same in the factory folder.
    juce::File userFile (const juce::String& name) { return presets().getUserFolder().getChildFile (name + ".qel"); }
    juce::File factoryFile (const juce::String& name) { return presets().getFactoryFolder().getChildFile (name + ".qel"); }

    /** Saves the live state as a user preset and makes it the active slot's preset. */
    void makeUserPreset (const juce::String& name)
    {
        // A code of 0 is success. refreshPresetList has to come before loadPresetEntry so the new
        // "User/…" entry can be found, and the last check proves the load named the active slot.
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
        // Return pressed in the field submits the typed name; what follows may be a written file,
        // an overwrite question or an error message.
        dialog->textEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        settle();
    }

    void answer (bool confirm)
    {
        // answer (true) is also how the tests dismiss the one-button messages, whose only button
        // is OK.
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
    // A current name starting with "Factory/" in any case, or no name at all, offers "My Preset".
    // A user path offers its last segment, so "User/Drums/Kick" gives "Kick", and surrounding
    // spaces are trimmed first. "User/", with nothing after the slash, is offered as it stands.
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
        // Each dialog is removed before the next case so topTextInput finds the new one rather
        // than a leftover.
        editor->removeDialog (topHost (*editor));
    }
}

TEST_F (PresetFlows, savingATypedNameWritesTheUserPresetAndLoadsIt)
{
    // 7.25 must survive both the save and the load of the saved preset that follows it.
    setPlain ("vedoPedalSensitivity", 7.25f);
    saveAs ("My Preset");

    EXPECT_TRUE (userFile ("My Preset").existsAsFile());
    EXPECT_EQ (inside (*editor).dialogCount(), 0);
    EXPECT_EQ (slotName (0), "User/My Preset");
    // The display pads the preset name with one space on each side and shows it without the
    // "User/" prefix.
    EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " My Preset ");
    EXPECT_NEAR (plain ("vedoPedalSensitivity"), 7.25f, 1.0e-4f);

    juce::String nameA, nameB;
    processor.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameA, "User/My Preset");
    // Just saved and reloaded, slot A matches its preset, so it is not dirty.
    EXPECT_FALSE (processor.slotDirty[0].load());

    // The list knows it at once: the menu shows it under USER.
    editor->showPresetMenu();
    auto* content = presetContent (*editor);
    ASSERT_NE (content, nullptr);
    // The new preset is listed without any refresh by the test itself.
    EXPECT_GE (rowIndex (*content, PresetListRow::preset, "User/My Preset"), 0);
    editor->closePresetMenu();
    settle();
}

TEST_F (PresetFlows, aSaveAnsweredAfterTheHostMovedAKnobKeepsTheMoveAndShowsTheSlotModified)
{
    setPlain ("vedoPedalVedo", 30.0f);
    editor->showSavePresetDialog();
    settle (5);

    // The host's automation moves the knob while the dialog is open; then the user answers.
    setPlain ("vedoPedalVedo", 77.0f);
    auto* dialog = topTextInput (*editor);
    ASSERT_NE (dialog, nullptr);
    typeInto (dialog->textEditor, "Kick");
    dialog->textEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    settle();

    // The file holds 30, the value when the dialog opened, while the live value stays at the
    // host's 77. The slot's preset and the live state now differ, so the slot is dirty and the
    // display adds " * ".
    const auto xml = juce::parseXML (userFile ("Kick"));
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "vedoPedalVedo")->getDoubleAttribute ("value"), 30.0, 1.0e-3)
        << "the file holds what was asked about";
    EXPECT_NEAR (plain ("vedoPedalVedo"), 77.0f, 1.0e-3f) << "the save threw the host's move away";
    EXPECT_EQ (slotName (0), "User/Kick");
    EXPECT_TRUE (processor.slotDirty[0].load());
    EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " Kick * ");
    EXPECT_TRUE (inside (*editor).presetLoadFlash().isVisible()) << "the display flashes for the saved preset";
}

TEST_F (PresetFlows, cancellingTheNameDialogOrTypingAnInvalidNameWritesNothing)
{
    // A snapshot of the preset list, compared after both the cancel and the refused name.
    const auto before = presets().listPresets();

    editor->showSavePresetDialog();
    ASSERT_NE (topTextInput (*editor), nullptr);
    topTextInput (*editor)->cancelButton.triggerClick();
    settle();
    EXPECT_EQ (inside (*editor).dialogCount(), 0);

    // "..." consists only of dots, which the Invalid Name message below refuses; that message
    // offers a single OK.
    saveAs ("...");
    const auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "Invalid Name");
    EXPECT_EQ (shown.message, "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces.");
    EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
    answer (true);

    EXPECT_EQ (presets().listPresets(), before);
    // The slot keeps its starting name because nothing was saved or loaded.
    EXPECT_EQ (slotName (0), "Factory/Default");
}

TEST_F (PresetFlows, overwriteAsksFirstAndCancelLeavesTheFileAsItWas)
{
    setPlain ("vedoPedalVedo", 30.0f);
    makeUserPreset ("Kick");
    juce::MemoryBlock original;
    // The file is kept as raw bytes so the cancel can be shown to leave it exactly as it was.
    ASSERT_TRUE (userFile ("Kick").loadFileAsData (original));

    setPlain ("vedoPedalVedo", 70.0f);
    // Saving under an existing user name stops at a question instead of writing.
    saveAs ("Kick");

    auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "Overwrite Preset");
    EXPECT_EQ (shown.message, "\"Kick\" already exists. Overwrite it?");
    EXPECT_EQ (shown.buttons, juce::StringArray ("OVERWRITE", "CANCEL"));

    answer (false);
    juce::MemoryBlock afterCancel;
    ASSERT_TRUE (userFile ("Kick").loadFileAsData (afterCancel));
    EXPECT_EQ (afterCancel, original);
    EXPECT_EQ (inside (*editor).dialogCount(), 0);
    EXPECT_NEAR (plain ("vedoPedalVedo"), 70.0f, 1.0e-3f) << "the live edit stays";

    saveAs ("Kick");
    answer (true);
    juce::MemoryBlock afterOverwrite;
    ASSERT_TRUE (userFile ("Kick").loadFileAsData (afterOverwrite));
    // Confirming writes the live 70 over the stored 30, so the bytes now differ from the original
    // and the slot is named User/Kick.
    EXPECT_NE (afterOverwrite, original);
    EXPECT_EQ (slotName (0), "User/Kick");
    EXPECT_NEAR (plain ("vedoPedalVedo"), 70.0f, 1.0e-3f);
}

TEST_F (PresetFlows, aReadOnlyUserFolderShowsNoWriteAccessWithOneOk)
{
    {
        // The folder is read-only only within this scope. The message is read after write access
        // returns, so only the save attempt itself met the locked folder.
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
    EXPECT_EQ (inside (*editor).dialogCount(), 0);
}

TEST_F (PresetFlows, deletingAskedForThePresetAndRemovesItThenLoadsTheDefault)
{
    makeUserPreset ("Kick");
    // 90 is a live edit not stored in Kick; after the delete, the default preset's 50 replaces it.
    setPlain ("vedoPedalVedo", 90.0f);

    askToDelete();
    auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "Delete Preset");
    // The delete question quotes the full slot path with its "User/" prefix, unlike the overwrite
    // question, which drops it.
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
    EXPECT_EQ (inside (*editor).dialogCount(), 0);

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
    // Slot B gets a factory preset of its own, so any key that changed either slot's name or B's
    // stored state would change the snapshot.
    processor.setSlotPresetName (1, "Factory/Glue Factory");

    struct Dialog
    {
        const char* what;
        std::function<void()> open;
    };

    // The three dialog kinds: the name dialog, the delete question, and the Invalid Name message
    // that saveAs ("...") leaves open.
    const std::vector<Dialog> dialogs {
        { "the name dialog", [this] { editor->showSavePresetDialog(); settle (5); } },
        { "the delete question", [this] { askToDelete(); } },
        { "a message", [this] { saveAs ("..."); } } };

    // Seven presses are tried behind each of the three dialogs, 21 rounds in all, each round
    // opening and closing its dialog.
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
        // Slot B's stored state enters as a hash of its Base64 text, so a change to its bytes
        // shows as a different number.
        juce::MemoryBlock slotB;
        processor.readSlotState (1, slotB);
        return juce::StringArray { processor.isStateA ? "A" : "B", slotName (0), slotName (1),
                                   juce::String (plain ("bypassOn")), juce::String (plain ("vedoPedalVedo")),
                                   inside (*editor).advancedPanel().isVisible() ? "panel" : "no panel",
                                   inside (*editor).presetCallout() != nullptr ? "menu" : "no menu", juce::String (slotB.toBase64Encoding().hashCode64()) };
    };

    for (const auto& dialog : dialogs)
    {
        for (const auto& [name, key] : keys)
        {
            dialog.open();
            ASSERT_NE (topHost (*editor), nullptr) << dialog.what;
            const auto before = snapshot();

            // false means the listener did not take the key. The snapshot compared after settle
            // shows nothing was done later through a posted message either.
            EXPECT_FALSE (inside (*editor).keyListener()->keyPressed (key, editor.get())) << name << " behind " << dialog.what;
            settle();
            EXPECT_EQ (snapshot().joinIntoString ("|"), before.joinIntoString ("|")) << name << " behind " << dialog.what;

            // Each round closes its dialog, so the next round opens the same dialog afresh.
            editor->removeDialog (topHost (*editor));
            settle();
        }
    }

    // The question that A could not switch away from still deletes what it asked about.
    askToDelete();
    // Confirming after the ignored A deletes Asked.qel, the preset slot 0 held when asked, and
    // slot 1 keeps its factory name.
    inside (*editor).keyListener()->keyPressed (juce::KeyPress ('a', {}, 'a'), editor.get());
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

    // Three ways to make B active while the question is open: a host state restore, another editor
    // on the same processor, and a key press.
    const std::vector<Case> cases {
        { "a host restores a state with B active", [this] { restoreStateWithBActive(); } },
        { "a second editor switches to B", [this]
          {
              // The second editor shares the processor, so its slot B click switches the same
              // slots; it is destroyed when the lambda ends, before the answer.
              VortaneAudioProcessorEditor second (processor);
              second.buttonClicked (&inside (second).slotBButton());
          } },
        { "the A key", [this] { inside (*editor).keyListener()->keyPressed (juce::KeyPress ('a', {}, 'a'), editor.get()); } } };

    // Returns vedo as stored in Asked.qel, or -1 when the file or the parameter is missing, so a
    // missing file fails the check against 20.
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
        editor->buttonClicked (&inside (*editor).slotBButton());
        editor->loadPresetEntry ("Factory/Glue Factory");
        setPlain ("vedoPedalVedo", 80.0f);
        editor->buttonClicked (&inside (*editor).slotAButton());
        setPlain ("vedoPedalVedo", 33.0f);
        ASSERT_EQ (presets().savePresetByName ("Asked").code, 0);
        editor->loadPresetEntry ("Factory/Default");
        setPlain ("vedoPedalVedo", 20.0f);
        ASSERT_EQ (processor.getActiveSlot(), 0);

        // Asked exists, so the save stops at the Overwrite question with slot A active.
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
        // Switching back to A shows the written 20, with the slot clean and the display reading "
        // Asked ".
        editor->buttonClicked (&inside (*editor).slotAButton());
        EXPECT_NEAR (plain ("vedoPedalVedo"), 20.0f, 1.0e-3f) << c.what;
        EXPECT_FALSE (processor.slotDirty[0].load()) << c.what;
        EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " Asked ") << c.what;
    }
}

TEST_F (PresetFlows, aNameThatDeleteWouldNotRemoveIsRefusedWithAMessageBeforeAnyQuestion)
{
    makeUserPreset ("Kick");
    // A preset-like file one level above the preset root, the target of the escaping path case
    // below.
    const auto outside = presets().getPresetRoot().getParentDirectory().getChildFile ("outside.qel");
    ASSERT_TRUE (outside.replaceWithText ("<VORTANEParamsV1/>"));

    // The not-found message repeats the name exactly as the slot holds it.
    const auto notFound = [] (const juce::String& name) { return "\"" + name + "\" was not found. The preset list has been refreshed."; };
    const juce::String factory { "Factory presets cannot be deleted." };

    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "user/kick", notFound ("user/kick") },          // another file on a file system that tells case apart
        { "User/Missing", notFound ("User/Missing") },
        { "User", notFound ("User") },                    // the folder, not a preset
        { "User/../../outside", notFound ("User/../../outside") },
        { "User/../Factory/Default", factory },
        { "Glue Factory", factory },                      // a bare name that finds the factory file
    };

    for (const auto& [name, message] : cases)
    {
        // Each name is set directly on slot 0 without loading anything, next to a live edit of 77
        // that a refusal must keep.
        processor.setSlotPresetName (0, name);
        setPlain ("vedoPedalVedo", 77.0f);
        askToDelete();

        const auto shown = shownMessage (*editor);
        EXPECT_EQ (shown.title, "Delete Preset") << name;
        EXPECT_EQ (shown.message, message) << name;
        EXPECT_EQ (shown.buttons, juce::StringArray ("OK")) << name;
        answer (true);

        // No question follows the refusal. After the OK, every file and the user folder still
        // exist, and the slot name and the live 77 are unchanged.
        EXPECT_EQ (inside (*editor).dialogCount(), 0) << name;
        EXPECT_EQ (slotName (0), name);
        EXPECT_NEAR (plain ("vedoPedalVedo"), 77.0f, 1.0e-3f) << name;
        EXPECT_TRUE (userFile ("Kick").existsAsFile()) << name;
        EXPECT_TRUE (factoryFile ("Default").existsAsFile()) << name;
        EXPECT_TRUE (factoryFile ("Glue Factory").existsAsFile()) << name;
        EXPECT_TRUE (outside.existsAsFile()) << name;
        EXPECT_TRUE (presets().getUserFolder().isDirectory()) << name;
    }

    // Removes the file made above the root so later tests find the folder as before.
    outside.deleteFile();
}

TEST_F (PresetFlows, aPresetOutsideTheUserFolderIsDeletedLikeAUserPreset)
{
    // One preset directly in the preset root and one in a folder of its own, neither under User.
    for (const juce::String name : { "Loose", "Mixing/Bus Glue" })
    {
        const auto file = presets().getPresetRoot().getChildFile (name + ".qel");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        // savePresetFile writes the live state to the given file. After the refresh the entry is
        // listed under its bare path, "Loose" or "Mixing/Bus Glue", and loads by that path.
        ASSERT_EQ (presets().savePresetFile (file).code, 0);
        editor->refreshPresetList();
        editor->loadPresetEntry (name);
        ASSERT_EQ (slotName (0), name);
        setPlain ("vedoPedalVedo", 77.0f);

        askToDelete();
        // The question quotes the bare path, since there is no "User/" prefix to show.
        EXPECT_EQ (shownMessage (*editor).message, "Are you sure you want to permanently delete\n\"" + name + "\"?");
        answer (true);

        EXPECT_FALSE (file.exists()) << name;
        EXPECT_EQ (inside (*editor).dialogCount(), 0) << name;
        EXPECT_EQ (slotName (0), "Factory/Default") << name;
        EXPECT_NEAR (plain ("vedoPedalVedo"), 50.0f, 1.0e-3f) << name;
        // After the delete, no list entry keeps the removed path.
        EXPECT_TRUE (std::none_of (inside (*editor).presetList().begin(), inside (*editor).presetList().end(),
                                   [&name] (const PresetEntry& entry) { return entry.path == name; })) << name;
    }
}

TEST_F (PresetFlows, aPresetGoneBeforeTheAnswerIsReportedAndKeepsTheSlot)
{
    makeUserPreset ("Kick");
    setPlain ("vedoPedalVedo", 77.0f);
    askToDelete();

    // Another window deletes it while the question is open.
    ASSERT_TRUE (userFile ("Kick").deleteFile());
    answer (true);

    const auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "Delete Preset");
    EXPECT_EQ (shown.message, "\"User/Kick\" was not found. The preset list has been refreshed.");
    EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
    EXPECT_EQ (slotName (0), "User/Kick");
    EXPECT_NEAR (plain ("vedoPedalVedo"), 77.0f, 1.0e-3f);
    answer (true);
    EXPECT_EQ (inside (*editor).dialogCount(), 0);
}

TEST_F (PresetFlows, oddNamesSaveListLoadAndDeleteOrAreRefusedBeforeAnythingIsWritten)
{
    struct Case { juce::String typed, saved; };
    // Names with a leading tilde or dot, inner spaces, a percent sign, a hash or UTF-8 letters
    // save verbatim. "CON" and a name of only spaces are refused, and they come last so the folder
    // is empty when they are checked.
    const Case cases[] {
        { "~Tilde", "~Tilde" }, { ".Dotted", ".Dotted" }, { "Big Room Kick", "Big Room Kick" }, { "100% Wet", "100% Wet" },
        { "Kick #2", "Kick #2" }, { juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")), juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")) },
        { "CON", "" }, { "   ", "" } };

    const auto user = presets().getUserFolder();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        setPlain ("vedoPedalVedo", 61.0f);
        saveAs (c.typed);

        if (c.saved.isEmpty())
        {
            EXPECT_EQ (shownMessage (*editor).title, "Invalid Name");
            answer (true);
            // Every earlier case deleted its file, so an empty recursive search over files and
            // folders proves the refused name wrote nothing at all.
            EXPECT_TRUE (user.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
            continue;
        }

        EXPECT_EQ (inside (*editor).dialogCount(), 0) << shownMessage (*editor).message;
        const auto path = "User/" + c.saved;
        EXPECT_EQ (slotName (0), path);

        // The search is not recursive and finds exactly one file, because each earlier case ended
        // by deleting its own.
        const auto files = user.findChildFiles (juce::File::findFiles, false);
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0].getFileName(), c.saved + ".qel");
        EXPECT_TRUE (std::any_of (inside (*editor).presetList().begin(), inside (*editor).presetList().end(),
                                  [&path] (const PresetEntry& entry) { return entry.path == path; }));

        // Loading another preset first means reloading the saved path has to restore 61 from the
        // file, not from the live state.
        editor->loadPresetEntry ("Factory/Glue Factory");
        editor->loadPresetEntry (path);
        EXPECT_NEAR (plain ("vedoPedalVedo"), 61.0f, 1.0e-3f);

        askToDelete();
        answer (true);
        // The delete removes the very file found above and loads the default into slot 0.
        EXPECT_FALSE (files[0].exists());
        EXPECT_EQ (slotName (0), "Factory/Default");
    }
}

TEST_F (PresetFlows, aDeleteThatFailsIsReportedAndKeepsTheSlot)
{
    makeUserPreset ("Stuck");

    askToDelete();
    {
        // The folder is locked only for the answer, after the question was asked, so the delete
        // itself fails.
        ScopedReadOnlyFolder readOnly (presets().getUserFolder());
        answer (true);
    }

    EXPECT_TRUE (userFile ("Stuck").existsAsFile());
    const auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "Delete Preset");
    EXPECT_EQ (shown.message, "\"User/Stuck\" could not be deleted.");
    EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
    // A failed delete leaves the slot on its preset and loads nothing.
    EXPECT_EQ (slotName (0), "User/Stuck") << "the slot keeps its preset";

    answer (true);
    EXPECT_EQ (inside (*editor).dialogCount(), 0);
}

TEST_F (PresetFlows, aUserFolderThatCannotBeMadeShowsPresetFolderError)
{
    const auto userFolder = presets().getUserFolder();
    // Replacing the user folder with a plain file of the same name leaves no way to create the
    // folder.
    ASSERT_TRUE (userFolder.deleteRecursively());
    ASSERT_TRUE (userFolder.replaceWithText ("not a folder"));

    saveAs ("Nowhere");
    const auto shown = shownMessage (*editor);
    EXPECT_EQ (shown.title, "Preset Folder Error");
    EXPECT_EQ (shown.message, "The preset folder could not be created.");
    EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
    answer (true);

    // Restores the user folder for the fixture.
    userFolder.deleteFile();
    userFolder.createDirectory();
}

TEST_F (PresetFlows, aDeleteConfirmedAfterAnotherWindowReplacedThePresetKeepsTheNewOne)
{
    // While "Delete?" is open, another window puts a new preset in the place of "Kick": a save
    // renames a whole new file over it, or another preset is renamed onto its name.
    struct Case
    {
        const char* what;
        std::function<void()> replace;
    };

    // Reads Glue Factory's preset state, content that differs from Kick's.
    const auto glue = [this] { return presets().readPresetFile (factoryFile ("Glue Factory")); };

    const std::vector<Case> cases {
        { "a save over it", [this, glue] { ASSERT_EQ (presets().savePresetByName ("Kick", glue()).code, 0); } },
        { "another preset renamed onto its name", [this, glue]
          {
              ASSERT_EQ (presets().savePresetByName ("Snare", glue()).code, 0);
              // ::rename moves Snare.qel onto Kick.qel, replacing the old Kick in one step.
              ASSERT_EQ (::rename (userFile ("Snare").getFullPathName().toRawUTF8(), userFile ("Kick").getFullPathName().toRawUTF8()), 0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeUserPreset ("Kick");
        setPlain ("vedoPedalVedo", 77.0f);
        askToDelete();

        c.replace();
        juce::MemoryBlock fresh;
        // `fresh` is read after the replacement, so the check below proves the answered delete
        // left the new file byte for byte.
        ASSERT_TRUE (userFile ("Kick").loadFileAsData (fresh));
        answer (true);

        const auto shown = shownMessage (*editor);
        EXPECT_EQ (shown.title, "Delete Preset");
        EXPECT_EQ (shown.message, "\"User/Kick\" was changed by another window or program after you were asked, "
                                  "so it has not been deleted.");
        EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
        answer (true);

        juce::MemoryBlock after;
        EXPECT_TRUE (userFile ("Kick").loadFileAsData (after));
        EXPECT_EQ (after, fresh);
        // The refused delete loads nothing: the slot keeps User/Kick and the live 77.
        EXPECT_EQ (slotName (0), "User/Kick");
        EXPECT_NEAR (plain ("vedoPedalVedo"), 77.0f, 1.0e-3f);
        EXPECT_EQ (inside (*editor).dialogCount(), 0);
    }
}

TEST_F (PresetFlows, aSaveUnderTheOfferedNameWritesBackToTheLoadedPresetsOwnFile)
{
    // Presets whose names the dialog offers alike: each file holds its own Sensitivity.
    const std::vector<std::pair<juce::String, float>> store {
        { "Kick.qel", 1.1f }, { "Drums/Kick.qel", 2.2f }, { "Kick.qel.qel", 9.5f }, { "Kick .qel", 4.4f } };

    struct Case
    {
        juce::String loaded, typed;   // typed empty: the offered name, as it stands
        juce::String question;        // empty: none is asked
        juce::String written, slot;
    };

    // With User/Drums/Kick loaded and the offered name taken, the question quotes "Drums/Kick".
    // Drums/Kick.qel then takes 7.0, while Kick.qel keeps 1.1, Kick.qel.qel 9.5 and Kick .qel 4.4.
    const Case cases[] {
        { "User/Drums/Kick", {},       "\"Drums/Kick\" already exists. Overwrite it?", "Drums/Kick.qel", "User/Drums/Kick" },
        { "User/Kick.qel",   {},       "\"Kick.qel\" already exists. Overwrite it?",   "Kick.qel.qel",   "User/Kick.qel" },
        { "User/Kick .qel",  {},       "\"Kick .qel\" already exists. Overwrite it?",  "Kick .qel",      "User/Kick .qel" },
        { "User/Kick",       {},       "\"Kick\" already exists. Overwrite it?",       "Kick.qel",       "User/Kick" },
        // Another name goes where it leads, whatever is loaded.
        { "User/Kick.qel",   "Kick",   "\"Kick\" already exists. Overwrite it?",       "Kick.qel",       "User/Kick" },
        { "User/Drums/Kick", "Snare",  {},                                             "Snare.qel",      "User/Snare" },
    };

    const auto sensitivityIn = [] (const juce::File& file)
    {
        const auto xml = juce::parseXML (file);
        auto* param = xml != nullptr ? xml->getChildByAttribute ("id", "vedoPedalSensitivity") : nullptr;
        return param != nullptr ? (float) param->getDoubleAttribute ("value") : -1.0f;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loaded + " saved as " + (c.typed.isEmpty() ? "the offered name" : c.typed));
        const auto user = presets().getUserFolder();
        // Each case starts from a user folder holding only the four stored files.
        user.deleteRecursively();
        ASSERT_TRUE (user.createDirectory().wasOk());

        for (const auto& [path, sensitivity] : store)
        {
            setPlain ("vedoPedalSensitivity", sensitivity);
            ASSERT_TRUE (user.getChildFile (path).getParentDirectory().createDirectory().wasOk());
            ASSERT_EQ (presets().savePresetFile (user.getChildFile (path)).code, 0) << path;
        }

        editor->refreshPresetList();
        editor->loadPresetEntry (c.loaded);
        ASSERT_EQ (activeSlotName(), c.loaded);
        // 7.0 is the live value the one written file must take.
        setPlain ("vedoPedalSensitivity", 7.0f);

        editor->showSavePresetDialog();
        settle (5);
        auto* dialog = topTextInput (*editor);
        ASSERT_NE (dialog, nullptr);

        // With nothing typed, Return takes the offered name as it stands.
        if (c.typed.isNotEmpty())
            typeInto (dialog->textEditor, c.typed);

        dialog->textEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        settle();

        if (c.question.isNotEmpty())
        {
            const auto shown = shownMessage (*editor);
            EXPECT_EQ (shown.title, "Overwrite Preset");
            EXPECT_EQ (shown.message, c.question);
            answer (true);
        }

        EXPECT_EQ (inside (*editor).dialogCount(), 0);
        EXPECT_EQ (slotName (0), c.slot);

        // The file named takes the new value; no other preset changes.
        EXPECT_NEAR (sensitivityIn (user.getChildFile (c.written)), 7.0f, 1.0e-3f);

        // Every stored file other than the one written must keep the Sensitivity it was stored
        // with.
        for (const auto& [path, sensitivity] : store)
        {
            if (path == c.written)
                continue;

            EXPECT_NEAR (sensitivityIn (user.getChildFile (path)), sensitivity, 1.0e-3f) << path;
        }
    }
}

TEST_F (PresetFlows, anOverwriteWritesOnlyWhileThePresetIsTheOneTheUserWasAskedAbout)
{
    // "Overwrite?" is open over User/Kick; meanwhile the file is replaced, rewritten or deleted, or
    // left alone. Then the user answers Overwrite, having typed "Kick" or taken the offered name
    // of the loaded Kick (which writes back to its own file).
    enum class Holds { ours, theirs };

    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> meanwhile;
        Holds holds;      // what Kick.qel holds after the answer: this window's save, or the other one's
        bool told;        // whether the user is told that nothing was written
    };

    // Glue Factory's preset text stands in for another window's save; its Sensitivity is 6.2.
    const auto theirs = PresetManager::getFactoryPresetXml ("Glue Factory.qel");
    const auto changedText = juce::String ("\"Kick\" was changed by another window or program after you were asked, "
                                           "so it has not been overwritten. Save again to replace it.");

    const Case cases[] {
        { "nothing changed", [] (const juce::File&) {}, Holds::ours, false },
        { "another window saved Kick anew", [this] (const juce::File&)
          {
              ASSERT_EQ (presets().savePresetByName ("Kick", presets().readPresetFile (factoryFile ("Glue Factory"))).code, 0);
          }, Holds::theirs, true },
        { "another preset renamed onto its name", [this, theirs] (const juce::File& kick)
          {
              const auto snare = userFile ("Snare");
              ASSERT_TRUE (snare.replaceWithText (theirs));
              ASSERT_EQ (::rename (snare.getFullPathName().toRawUTF8(), kick.getFullPathName().toRawUTF8()), 0);
          }, Holds::theirs, true },
        { "another program rewrote it in place", [theirs] (const juce::File& kick)
          {
              // The file system stamps a write with a clock that ticks every few milliseconds, and
              // the fixture saved Kick moments ago: a rewrite to the same size within that tick
              // would leave every stamp as it was. A user meets no such case: the question opens
              // between the preset's last save and the rewrite, and the user takes longer than that.
              juce::Thread::sleep (20);
              juce::FileOutputStream out (kick);
              ASSERT_TRUE (out.openedOk());
              ASSERT_TRUE (out.setPosition (0) && out.truncate().wasOk());
              out.writeText (theirs, false, false, "\r\n");
          }, Holds::theirs, true },
        { "deleted meanwhile", [] (const juce::File& kick) { ASSERT_TRUE (kick.deleteFile()); }, Holds::ours, false },
    };

    const auto sensitivityIn = [] (const juce::File& file)
    {
        const auto xml = juce::parseXML (file);
        auto* param = xml != nullptr ? xml->getChildByAttribute ("id", "vedoPedalSensitivity") : nullptr;
        return param != nullptr ? (float) param->getDoubleAttribute ("value") : -1.0f;
    };

    for (const auto offered : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (offered ? "the offered name: " : "Kick typed: ") + c.what);
            const auto kick = userFile ("Kick");
            setPlain ("vedoPedalSensitivity", 3.0f);
            // Kick.qel starts each round at 3.0, and the live 7.0 set next is what this window
            // tries to write.
            makeUserPreset ("Kick");

            if (! offered)
                editor->loadPresetEntry ("Factory/Default");

            setPlain ("vedoPedalSensitivity", 7.0f);
            editor->showSavePresetDialog();
            settle (5);
            auto* dialog = topTextInput (*editor);
            ASSERT_NE (dialog, nullptr);

            if (offered)
                ASSERT_EQ (dialog->textEditor.getText(), "Kick");
            else
                typeInto (dialog->textEditor, "Kick");

            dialog->textEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            settle();
            ASSERT_EQ (shownMessage (*editor).message, "\"Kick\" already exists. Overwrite it?");

            // `meanwhile` runs while the question is open. `before` is read after it, so it holds
            // the other party's bytes, or nothing when the file was deleted; the ignored load
            // result allows that case.
            c.meanwhile (kick);
            juce::MemoryBlock before;
            (void) kick.loadFileAsData (before);
            answer (true);

            switch (c.holds)
            {
                case Holds::ours:
                    // When nothing changed, or the file was deleted, the answer writes 7.0 and
                    // leaves slot A clean under User/Kick.
                    EXPECT_NEAR (sensitivityIn (kick), 7.0f, 1.0e-3f) << "the save was not written";
                    EXPECT_EQ (slotName (0), "User/Kick");
                    EXPECT_FALSE (processor.slotDirty[0].load());
                    break;

                case Holds::theirs:
                {
                    juce::MemoryBlock after;
                    EXPECT_TRUE (kick.loadFileAsData (after));
                    // The other party's bytes must survive the answer unchanged.
                    EXPECT_EQ (after, before) << "the other save was replaced";
                    EXPECT_NEAR (sensitivityIn (kick), 6.2f, 1.0e-3f);   // Glue Factory's
                    break;
                }
            }

            // The rename case moved Snare.qel away, and no case may leave a Snare behind.
            EXPECT_EQ (userFile ("Snare").exists(), false);
            auto shown = shownMessage (*editor);

            if (c.told)
            {
                EXPECT_EQ (shown.title, "Overwrite Preset");
                EXPECT_EQ (shown.message, changedText);
                EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
                answer (true);

                // The live settings stay for the user to save again, which now asks afresh.
                EXPECT_NEAR (plain ("vedoPedalSensitivity"), 7.0f, 1.0e-3f);
                saveAs ("Kick");
                ASSERT_EQ (shownMessage (*editor).message, "\"Kick\" already exists. Overwrite it?");
                answer (true);
                EXPECT_NEAR (sensitivityIn (kick), 7.0f, 1.0e-3f) << "saving again did not write";
            }
            else
            {
                // When the answer wrote, no message may follow, so the title must be empty.
                EXPECT_EQ (shown.title, juce::String()) << shown.message;
            }

            EXPECT_EQ (inside (*editor).dialogCount(), 0);
            EXPECT_EQ (slotName (0), "User/Kick");
            // Kick is deleted so the next round's makeUserPreset creates it anew at 3.0.
            ASSERT_TRUE (kick.deleteFile());
        }
    }
}
