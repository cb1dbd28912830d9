// The window and the processor's active A/B slot: whoever switches slots (a host restoring a project,
// a second window on the same processor, the processor refusing a switch), the window shows the
// slot that plays and every action lands on it.

#include "editor/MenuTestSupport.h"

#include <functional>

using namespace editortest;
using namespace menutest;

namespace
{
struct ActiveSlot : MenuFixture
{
    /** Slot A on the default preset, slot B on the Glue Factory, A active and shown. */
    void setUpBothSlots()
    {
        processor.prepareToPlay (48000.0, 512);
        processor.selectSlotA();
        editor->loadPresetEntry ("Factory/Default");
        processor.selectSlotB();
        editor->loadPresetEntry ("Factory/Glue Factory");
        processor.selectSlotA();
        editor->timerCallback();
        ASSERT_TRUE (inside (*editor).slotAButton().selected);
        ASSERT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " Default ");
    }

    /** The preset rows of the open menu that carry the tick. */
    juce::StringArray tickedRows()
    {
        juce::StringArray ticked;

        if (auto* content = presetContent (*editor))
            for (const auto& row : content->getVisibleRows())
                if (row.kind == PresetListRow::preset && row.isCurrent)
                    ticked.add (row.key);

        return ticked;
    }
};
} // namespace

TEST_F (ActiveSlot, theWindowFollowsASwitchItDidNotMakeAndActsOnTheSlotThatPlays)
{
    struct Case
    {
        const char* what;
        std::function<void()> switchToB;
    };

    const std::vector<Case> cases {
        { "a host restores a state with B active", [this] { restoreStateWithBActive(); } },
        { "a second window's click on B", [this]
          {
              VortaneAudioProcessorEditor second (processor);
              second.buttonClicked (&inside (second).slotBButton());
          } },
        { "a second window's A key", [this]
          {
              VortaneAudioProcessorEditor second (processor);
              inside (second).keyListener()->keyPressed (juce::KeyPress ('a', {}, 'a'), &second);
          } },
        { "the processor alone", [this] { processor.selectSlotB(); } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setUpBothSlots();

        c.switchToB();
        ASSERT_FALSE (processor.isStateA);

        // The next tick at the latest shows B, with B's preset.
        editor->timerCallback();
        EXPECT_TRUE (inside (*editor).slotBButton().selected);
        EXPECT_FALSE (inside (*editor).slotAButton().selected);
        EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " Glue Factory ");

        // A load names B and takes B's baseline; A keeps its name and stays clean.
        editor->loadPresetEntry ("Factory/Punchy Pancakes");
        EXPECT_EQ (slotName (1), "Factory/Punchy Pancakes");
        EXPECT_EQ (slotName (0), "Factory/Default");
        EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " Punchy Pancakes ");

        // An edit now is an edit of B, and the window marks it.
        setPlain ("vedoPedalVedo", 12.0f);
        editor->timerCallback();
        EXPECT_TRUE (processor.slotDirty[1].load());
        EXPECT_FALSE (processor.slotDirty[0].load());
        EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " Punchy Pancakes * ");

        // With a user preset in B, the save dialog offers its name and a delete asks about it.
        ASSERT_EQ (processor.presetManager->savePresetByName ("Bee").code, 0);
        editor->refreshPresetList();
        editor->loadPresetEntry ("User/Bee");
        ASSERT_EQ (slotName (1), "User/Bee");
        editor->showSavePresetDialog();
        ASSERT_NE (topTextInput (*editor), nullptr);
        EXPECT_EQ (topTextInput (*editor)->textEditor.getText(), "Bee");
        editor->removeDialog (topHost (*editor));
        editor->showDeletePresetDialog();
        EXPECT_EQ (shownMessage (*editor).message, "Are you sure you want to permanently delete\n\"User/Bee\"?");
        editor->removeDialog (topHost (*editor));
        settle();
    }
}

TEST_F (ActiveSlot, aSwitchTheProcessorRefusesLeavesTheHighlightWhereItWas)
{
    // Before the host's first preparation slot B holds nothing to switch to.
    ASSERT_TRUE (processor.isStateA);

    const std::vector<std::pair<const char*, std::function<void()>>> attempts {
        { "a click on B", [this] { click (inside (*editor).slotBButton()); } },
        { "the A key", [this] { inside (*editor).keyListener()->keyPressed (juce::KeyPress ('a', {}, 'a'), editor.get()); } } };

    for (const auto& [what, attempt] : attempts)
    {
        attempt();
        EXPECT_TRUE (processor.isStateA) << what;
        EXPECT_TRUE (inside (*editor).slotAButton().selected) << what;
        EXPECT_FALSE (inside (*editor).slotBButton().selected) << what;

        // And a load still goes to A.
        editor->loadPresetEntry ("Factory/Glue Factory");
        EXPECT_EQ (slotName (0), "Factory/Glue Factory") << what;
        EXPECT_EQ (slotName (1), "Factory/Default") << what;
    }
}

TEST_F (ActiveSlot, anOpenPresetMenusTickFollowsTheActiveSlot)
{
    setUpBothSlots();
    editor->showPresetMenu();
    ASSERT_NE (presetContent (*editor), nullptr);
    EXPECT_EQ (tickedRows(), juce::StringArray ("Factory/Default"));

    // The A key with the menu open: B plays, and the menu ticks B's preset.
    ASSERT_TRUE (inside (*editor).keyListener()->keyPressed (juce::KeyPress ('a', {}, 'a'), editor.get()));
    ASSERT_FALSE (processor.isStateA);
    EXPECT_EQ (tickedRows(), juce::StringArray ("Factory/Glue Factory"));

    // A host switching back while the menu is open: the next tick moves the tick back.
    processor.selectSlotA();
    editor->timerCallback();
    EXPECT_EQ (tickedRows(), juce::StringArray ("Factory/Default"));

    editor->closePresetMenu();
    settle();
}
