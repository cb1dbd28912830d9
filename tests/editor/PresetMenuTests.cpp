// The preset menu as the editor opens it: where the call-out sits and how tall it is, the rows it
// builds, the open groups it remembers, the reopen guard, and what a row click does.

#include "editor/EditorTestAccess.h"
#include "editor/MenuTestSupport.h"
#include "editor/TransparentCalloutLookAndFeel.h"

using namespace editortest;
using namespace menutest;

namespace
{
using PresetMenu = MenuFixture;

juce::StringArray rowTexts (PresetCalloutContent& content)
{
    juce::StringArray texts;

    for (const auto& row : content.getVisibleRows())
    {
        switch (row.kind)
        {
            case PresetListRow::header:       texts.add ("[" + row.label + "]"); break;
            case PresetListRow::preset:       texts.add ((row.isCurrent ? "*" : "") + row.label); break;
            case PresetListRow::separator:    texts.add ("--"); break;
            case PresetListRow::saveAction:   texts.add ("save"); break;
            case PresetListRow::deleteAction: texts.add ("delete"); break;
            default: break;
        }
    }

    return texts;
}

bool headerButtonsLocked (VortaneAudioProcessorEditor& e)
{
    return (bool) inside (e).previousPresetButton().getProperties()["menuHoverLock"]
        && (bool) inside (e).presetDisplayButton().getProperties()["menuHoverLock"]
        && (bool) inside (e).nextPresetButton().getProperties()["menuHoverLock"];
}
} // namespace

TEST_F (PresetMenu, opensUnderTheHeaderAsAChildOfTheEditorSizedToItsRows)
{
    editor->togglePresetMenu();

    auto* box = presetBox (*editor);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), editor.get());
    EXPECT_EQ (&box->getLookAndFeel(), static_cast<juce::LookAndFeel*> (inside (*editor).calloutLookAndFeel().get()));

    // The five factory presets under their header, then the three action rows: 9 rows of 28 plus 8.
    auto* content = presetContent (*editor);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (rowTexts (*content).joinIntoString ("|"),
               "[FACTORY]|*Default|Drumzilla Hug|Glue Factory|Punchy Pancakes|Whisper Smasher|--|save|delete");
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (56, 55, 406, 9 * 28 + 8));
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 406, 9 * 28 + 8));
    EXPECT_TRUE (headerButtonsLocked (*editor));

    // The delayed re-anchoring keeps it there. JUCE dismisses a call-out at its timer's first tick
    // when no window of the process has the focus, as none has here, and a timer that starts while
    // the message thread is busy can tick at once; a box gone that way leaves nothing to look at.
    const juce::Component::SafePointer<juce::Component> anchored (box);
    settle (40);

    if (anchored != nullptr)
        EXPECT_EQ (anchored->getBounds(), juce::Rectangle<int> (56, 55, 406, 9 * 28 + 8));
    else
        EXPECT_FALSE (juce::Process::isForegroundProcess()) << "the box went although the process has the focus";

    editor->closePresetMenu();
    EXPECT_EQ (inside (*editor).presetCallout().getComponent(), nullptr);
    EXPECT_FALSE ((bool) inside (*editor).presetDisplayButton().getProperties()["menuHoverLock"]);
    settle();
}

TEST_F (PresetMenu, buildsGroupsFactoryFirstThenLoosePresetsAndMarksTheCurrentOneIgnoringCase)
{
    auto& presets = *processor.presetManager;
    const auto root = presets.getPresetRoot();

    for (auto path : { "User/b", "User/A", "User/a 10", "User/a 2", "Alpha/One", "zeta/Two", "Kick" })
        ASSERT_TRUE (testing_support::writePresetFile (root, path));

    nameActiveSlot ("user/A 2");
    editor->togglePresetMenu();

    auto* content = presetContent (*editor);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (rowTexts (*content).joinIntoString ("|"),
               "[FACTORY]|Default|Drumzilla Hug|Glue Factory|Punchy Pancakes|Whisper Smasher"
               "|[ALPHA]|One|[USER]|A|*a 2|a 10|b|[ZETA]|Two|[USER PRESETS]|Kick|--|save|delete");

    // 20 rows: the content is capped at 14 and scrolls.
    EXPECT_EQ (content->getHeight(), 400);

    editor->closePresetMenu();
    settle();
}

TEST_F (PresetMenu, deleteIsEnabledOnlyForAPresetThatItWillDelete)
{
    const auto root = processor.presetManager->getPresetRoot();

    for (auto path : { "User/Kick", "Loose", "Mixing/Bus Glue" })
        ASSERT_TRUE (testing_support::writePresetFile (root, path));

    const std::vector<std::pair<juce::String, bool>> cases {
        { "Factory/Default", false }, { "FACTORY/Glue Factory", false }, { "Glue Factory", false },
        { "User/Kick", true }, { "Loose", true }, { "Mixing/Bus Glue", true }, { "User/Gone", false },
        // Names of files of their own ("Kick.qel.qel", "Kick.QEL", "Kick .qel"), which have gone:
        // no delete of the preset "Kick" under them.
        { "User/Kick.qel", false }, { "User/Kick.QEL", false }, { "User/Kick .qel", false } };

    for (const auto& [name, enabled] : cases)
    {
        nameActiveSlot (name);
        editor->showPresetMenu();

        auto* content = presetContent (*editor);
        ASSERT_NE (content, nullptr);
        const auto deleteRow = rowIndex (*content, PresetListRow::deleteAction);

        juce::Image image (juce::Image::ARGB, 406, 28, true);
        {
            juce::Graphics g (image);
            content->paintListBoxItem (deleteRow, g, 406, 28, false);
        }

        // The dimmed text of the disabled row is near black; the enabled one is white.
        auto brightest = 0.0f;

        for (int x = 10; x < 200; ++x)
            for (int y = 0; y < 28; ++y)
                if (image.getPixelAt (x, y).getAlpha() > 200)
                    brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());

        EXPECT_EQ (brightest > 0.5f, enabled) << name;

        editor->closePresetMenu();
        settle();
    }
}

TEST_F (PresetMenu, collapsedGroupsStayCollapsedWhenTheMenuReopens)
{
    editor->togglePresetMenu();
    auto* content = presetContent (*editor);
    ASSERT_NE (content, nullptr);

    clickRow (*content, rowIndex (*content, PresetListRow::header, "Factory"));
    EXPECT_EQ (rowTexts (*content).joinIntoString ("|"), "[FACTORY]|--|save|delete");
    EXPECT_EQ (presetBox (*editor)->getBounds(), juce::Rectangle<int> (56, 55, 406, 120)) << "it shrinks from its top edge";

    editor->closePresetMenu();
    settle();
    EXPECT_FALSE (inside (*editor).expandedPresetGroups().at ("Factory"));

    editor->showPresetMenu();
    content = presetContent (*editor);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (rowTexts (*content).joinIntoString ("|"), "[FACTORY]|--|save|delete");
    EXPECT_EQ (presetBox (*editor)->getHeight(), 120) << "the height counts the collapsed group";

    editor->closePresetMenu();
    settle();

    // A new window starts with every group open.
    openEditor();
    editor->showPresetMenu();
    EXPECT_EQ (presetBox (*editor)->getHeight(), 9 * 28 + 8);
    editor->closePresetMenu();
    settle();
}

TEST_F (PresetMenu, aToggleThatClosesItBlocksReopeningFor220Milliseconds)
{
    // The display button and the key P both toggle.
    const std::vector<std::pair<const char*, std::function<void()>>> toggles {
        { "display button", [this] { editor->buttonClicked (&inside (*editor).presetDisplayButton()); } },
        { "key P", [this] { editor->handleCommandMessage (0xC3AA); } } };

    juce::uint32 now = 500000;
    EditorTestAccess::setClock (*editor, [&now] { return now; });

    for (const auto& [what, toggle] : toggles)
    {
        now += 1000;
        toggle();
        ASSERT_NE (presetBox (*editor), nullptr) << what;

        toggle();
        EXPECT_EQ (inside (*editor).presetCallout().getComponent(), nullptr) << what;

        now += 219;
        toggle();
        EXPECT_EQ (inside (*editor).presetCallout().getComponent(), nullptr) << what << ": reopened inside the guard";

        // Once the guard has run out the toggle opens it again.
        now += 1;
        toggle();
        EXPECT_NE (presetBox (*editor), nullptr) << what;

        editor->closePresetMenu();
        settle();
    }

    // Opening it directly is not guarded; closing it other than by the toggle sets no guard.
    editor->blockPresetMenuReopen();
    editor->showPresetMenu();
    EXPECT_NE (presetBox (*editor), nullptr);
    now += 1000;
    editor->closePresetMenu();
    EXPECT_FALSE (editor->isPresetMenuReopenBlocked());
    settle();
}

TEST_F (PresetMenu, aPresetRowLoadsThatPresetAndTheBoxIsGoneAfterTheMessageLoopRuns)
{
    editor->togglePresetMenu();
    auto* content = presetContent (*editor);
    ASSERT_NE (content, nullptr);
    const juce::Component::SafePointer<juce::Component> box (presetBox (*editor));

    clickRow (*content, rowIndex (*content, PresetListRow::preset, "Factory/Glue Factory"));

    // Glue Factory: output -0.5 dB, sensitivity 6.2, filters pre.
    EXPECT_EQ (slotName (0), "Factory/Glue Factory");
    EXPECT_NEAR (plain ("outputGain"), -0.5f, 1.0e-4f);
    EXPECT_NEAR (plain ("vedoPedalSensitivity"), 6.2f, 1.0e-4f);
    juce::String nameA, nameB;
    processor.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameA, "Factory/Glue Factory");
    EXPECT_EQ (inside (*editor).presetCallout().getComponent(), nullptr);

    settle();
    EXPECT_EQ (box.getComponent(), nullptr) << "JUCE deleted the dismissed box";
    EXPECT_FALSE (headerButtonsLocked (*editor));
    EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " Glue Factory ");
}

TEST_F (PresetMenu, theActionRowsCloseTheMenuBeforeTheirDialogOpens)
{
    editor->showPresetMenu();
    auto* content = presetContent (*editor);
    ASSERT_NE (content, nullptr);
    clickRow (*content, rowIndex (*content, PresetListRow::saveAction));
    settle();

    EXPECT_EQ (inside (*editor).presetCallout().getComponent(), nullptr);
    ASSERT_NE (topTextInput (*editor), nullptr);
    EXPECT_EQ (topTextInput (*editor)->titleLabel.getText(), "Save Preset");
    editor->removeDialog (topHost (*editor));

    // A factory preset is current: delete is disabled, and clicking it only closes the menu.
    editor->showPresetMenu();
    content = presetContent (*editor);
    ASSERT_NE (content, nullptr);
    clickRow (*content, rowIndex (*content, PresetListRow::deleteAction));
    settle();
    EXPECT_EQ (inside (*editor).presetCallout().getComponent(), nullptr);
    EXPECT_EQ (inside (*editor).dialogCount(), 0);
}

TEST_F (PresetMenu, theSlotMenuAndThePresetMenuCloseEachOther)
{
    editor->showPresetMenu();
    editor->showSlotMenu (1, inside (*editor).slotBButton());
    EXPECT_EQ (inside (*editor).presetCallout().getComponent(), nullptr);
    ASSERT_NE (slotMenu (*editor), nullptr);
    EXPECT_EQ (slotMenu (*editor)->copyAcrossRow.getButtonText(), "Copy B to A");

    editor->showPresetMenu();
    EXPECT_EQ (inside (*editor).slotCallout().getComponent(), nullptr);
    EXPECT_NE (presetBox (*editor), nullptr);
    editor->closePresetMenu();
    settle();
}

TEST_F (PresetMenu, everyOpenEditorSharesOneCalloutLookAndFeel)
{
    const auto* first = inside (*editor).calloutLookAndFeel().get();
    ASSERT_NE (first, nullptr);

    VortaneAudioProcessor otherProcessor;
    {
        VortaneAudioProcessorEditor other (otherProcessor);
        EXPECT_EQ (inside (other).calloutLookAndFeel().get(), first);
    }

    // With the last editor gone, the next one makes a new instance.
    const std::weak_ptr<TransparentCalloutLookAndFeel> watch = inside (*editor).calloutLookAndFeel();
    editor.reset();
    EXPECT_TRUE (watch.expired());

    openEditor();
    EXPECT_NE (inside (*editor).calloutLookAndFeel(), nullptr);
}
