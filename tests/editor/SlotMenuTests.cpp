// The A/B slot menu: copying a slot across, copying and pasting whole slots through the clipboard
// that every editor of the process shares, and resetting a slot.

#include "editor/MenuTestSupport.h"
#include "editor/SlotClipboard.h"
#include "editor/TransparentCalloutLookAndFeel.h"

using namespace editortest;
using namespace menutest;

namespace
{
// Tests the slot menu's copy-across, clipboard copy and paste, and reset rows by driving the
// editor's menu and then reading the processor's slot names, flags, baselines and parameters. The
// fixture empties the slot clipboard before and after each test, because every editor in the
// process shares it and a leftover copy would change whether paste is enabled. The choose helper
// opens a slot's menu anchored on that slot's button, requires the row to be enabled, clicks it
// and checks that the menu has closed. The baselineOf helper copies a slot's baseline into a plain
// vector so that two slots can be compared.
struct SlotMenu : MenuFixture
{
    SlotMenu()
    {
        // Starts each test with an empty clipboard, so paste is disabled until a test copies
        // something.
        setClipboard ({});
    }

    ~SlotMenu() override
    {
        // Clears the clipboard again so that the state this test copied does not reach the next
        // test.
        setClipboard ({});
    }

    static void setClipboard (const juce::MemoryBlock& state)
    {
        auto& clipboard = slotClipboard();
        // The clipboard is shared by every editor in the process, so it is written only while its
        // lock is held.
        const juce::ScopedLock lock (clipboard.lock);
        clipboard.state = state;
        clipboard.copiedName = {};
        // Drops the dirty flag, the baseline flag and the baseline along with the name, so a state
        // set here carries nothing from an earlier copy.
        clipboard.dirty = clipboard.hasBaseline = false;
        clipboard.baseline.clear();
    }

    /** Opens the menu of a slot on `e` and clicks one of its rows. */
    static void choose (VortaneAudioProcessorEditor& e, int slot, BarButton QelStateMenu::*row)
    {
        // Slot 0 anchors the menu on the A button; any other slot uses the B button.
        e.showSlotMenu (slot, slot == 0 ? inside (e).slotAButton() : inside (e).slotBButton());
        auto* menu = slotMenu (e);
        ASSERT_NE (menu, nullptr);
        // A failed ASSERT returns only from this helper, so the click on a disabled row is skipped
        // while the test goes on.
        ASSERT_TRUE ((menu->*row).isEnabled());
        (menu->*row).triggerClick();
        // The callout is checked only after settle, so closing it does not have to happen at the
        // moment of the click.
        settle();
        EXPECT_EQ (inside (e).slotCallout().getComponent(), nullptr) << "a row closes the menu";
    }

    static std::vector<float> baselineOf (VortaneAudioProcessor& p, int slot)
    {
        std::vector<float> values;

        // Each baseline entry is atomic and is loaded one by one, so EXPECT_EQ compares plain
        // floats.
        for (auto& value : p.slotBaseline[slot])
            values.push_back (value.load());

        return values;
    }
};
} // namespace

TEST_F (SlotMenu, opensUnderItsButtonWithTheRightCopyText)
{
    editor->showSlotMenu (0, inside (*editor).slotAButton());
    auto* box = slotBox (*editor);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), editor.get());
    EXPECT_EQ (&box->getLookAndFeel(), static_cast<juce::LookAndFeel*> (inside (*editor).calloutLookAndFeel().get()));
    EXPECT_EQ (box->getBounds().getTopLeft(), juce::Point<int> (319, 37)) << "under A, overlapping it by 12 pixels";
    EXPECT_EQ (slotMenu (*editor)->copyAcrossRow.getButtonText(), "Copy A to B");

    // Right-clicking B replaces it with B's menu.
    const juce::Component::SafePointer<juce::Component> first (box);
    inside (*editor).slotBButton().onRightClick (mouseEvent (inside (*editor).slotBButton(), {}, rightButton, {}));
    EXPECT_EQ (slotMenu (*editor)->copyAcrossRow.getButtonText(), "Copy B to A");
    settle();
    EXPECT_EQ (first.getComponent(), nullptr);

    editor->closeSlotMenu();
    settle();
}

TEST_F (SlotMenu, copyAndPasteCarryASlotBetweenTwoPluginInstances)
{
    // The source: Punchy Pancakes in A, then edited, so that it is dirty against its baseline.
    editor->loadPresetEntry ("Factory/Punchy Pancakes");
    setPlain ("vedoPedalVedo", 61.0f);
    settle (60);
    // The source has to be dirty so that the paste can show the modified flag travelling with the
    // state.
    ASSERT_TRUE (processor.slotDirty[0].load());
    ASSERT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " Punchy Pancakes * ");

    choose (*editor, 0, &QelStateMenu::copyStateRow);

    // The target: a second processor with its own editor, in the same process.
    VortaneAudioProcessor otherProcessor;
    // This second processor and editor share nothing with the first except the slot clipboard.
    VortaneAudioProcessorEditor otherEditor (otherProcessor);
    choose (otherEditor, 1, &QelStateMenu::pasteStateRow);

    juce::String nameA, nameB;
    otherProcessor.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameA, "Factory/Default") << "the other slot is untouched";
    EXPECT_EQ (nameB, "Factory/Punchy Pancakes");
    EXPECT_TRUE (otherProcessor.slotDirty[1].load());
    EXPECT_TRUE (otherProcessor.slotHasBaseline[1].load());
    // The baseline is pasted along with the live values, so slot B is dirty against the same
    // reference as the source.
    EXPECT_EQ (baselineOf (otherProcessor, 1), baselineOf (processor, 0));

    // Switching to B there gives the source's live values.
    otherEditor.buttonClicked (&inside (otherEditor).slotBButton());
    settle();
    for (auto id : { "vedoPedalVedo", "vedoPedalSensitivity", "hpfHz", "lpfHz", "globalMix" })
    {
        auto* mine = processor.valueTreeState.getParameter (id);
        auto* theirs = otherProcessor.valueTreeState.getParameter (id);
        EXPECT_NEAR (theirs->getValue(), mine->getValue(), 1.0e-6f) << id;
    }

    EXPECT_EQ (inside (otherEditor).presetDisplayButton().getButtonText(), " Punchy Pancakes * ");
}

TEST_F (SlotMenu, pasteIsDisabledUnlessTheClipboardHoldsAReadableStateOfThisPlugin)
{
    juce::MemoryBlock ownState;
    // A blob read from one of this plug-in's own slots is the only case where paste is expected to
    // be enabled.
    ASSERT_TRUE (processor.readSlotState (0, ownState));

    const auto foreign = [] (const juce::String& type, int fillerBytes)
    {
        juce::ValueTree tree (type);
        tree.setProperty ("filler", juce::String::repeatedString ("x", fillerBytes), nullptr);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), blob);
        return blob;
    };

    // A state of this plug-in's type padded to one byte over the limit.
    auto oversized = foreign (processor.valueTreeState.state.getType().toString(), 0);
    // Adding n filler characters makes the blob n bytes longer, so padding by the shortfall from
    // the bare blob's size gives exactly 1048577 bytes, as the assertion checks.
    oversized = foreign (processor.valueTreeState.state.getType().toString(), (int) (1048577 - oversized.getSize()));
    ASSERT_EQ (oversized.getSize(), 1048577u);

    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
        bool enabled;
    };

    const std::vector<Case> cases {
        { "empty", {}, false },
        { "another plug-in's state", foreign ("SOMEONE_ELSE", 10), false },
        { "1,048,577 bytes", oversized, false },
        { "a slot of this plug-in", ownState, true } };

    for (const auto& c : cases)
    {
        setClipboard (c.state);
        editor->showSlotMenu (1, inside (*editor).slotBButton());
        ASSERT_NE (slotMenu (*editor), nullptr) << c.what;
        EXPECT_EQ (slotMenu (*editor)->pasteStateRow.isEnabled(), c.enabled) << c.what;
        editor->closeSlotMenu();
        settle();

        // Pasting checks again, and a refused paste leaves the slot alone.
        juce::MemoryBlock before, after;
        processor.readSlotState (1, before);
        // pasteSlotState returns whether it accepted the blob, and that must match what the menu
        // showed for the same clipboard.
        EXPECT_EQ (editor->pasteSlotState (1), c.enabled) << c.what;
        processor.readSlotState (1, after);

        if (! c.enabled)
        {
            EXPECT_EQ (after, before) << c.what;
        }
    }
}

TEST_F (SlotMenu, copyAcrossAndResetRefreshTheSlotTheyChanged)
{
    editor->loadPresetEntry ("Factory/Whisper Smasher");
    settle();

    choose (*editor, 0, &QelStateMenu::copyAcrossRow);
    juce::String nameA, nameB;
    processor.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameB, "Factory/Whisper Smasher");
    EXPECT_EQ (baselineOf (processor, 1), baselineOf (processor, 0));

    // Reset on the active slot: every compared control goes to its default at once, bypass stays.
    setPlain ("bypassOn", 1.0f);
    choose (*editor, 0, &QelStateMenu::resetRow);
    processor.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameA, "Factory/Default");
    EXPECT_NEAR (plain ("inputGain"), 0.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("outputGain"), 0.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("msDelayForPhase"), 0.0f, 1.0e-4f);
    EXPECT_EQ (plain ("bypassOn"), 1.0f);
    EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " Default ");
}

TEST_F (SlotMenu, keyCCopiesTheActiveSlotAcross)
{
    editor->loadPresetEntry ("Factory/Glue Factory");
    // This message makes the editor copy the active slot across, with no menu involved.
    editor->handleCommandMessage (0xC3A4);

    juce::String nameA, nameB;
    processor.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameB, "Factory/Glue Factory");
}
