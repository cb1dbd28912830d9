// The keyboard shortcuts and the call-outs of an editor on screen: keys arrive through the window
// as real key presses do, and the call-outs are modal boxes on a showing window.

#include "../EditorTestAccess.h"
#include "../MenuTestSupport.h"
#include "editor/InfoKeyListener.h"
#include "support/FocusedWindow.h"
#include "support/Keys.h"

#include <gtest/gtest.h>

using namespace editortest;
using namespace menutest;

namespace
{
/** The editor in a focused window of its own. */
struct OnScreenMenus : MenuFixture
{
    OnScreenMenus()
    {
        show();
    }

    void show()
    {
        focused = testing_support::showInFocusedWindow (*editor);
    }

    bool focused = false;

    /** A key press as the window delivers it: to the focused component, then up its parents. */
    bool press (const juce::KeyPress& key)
    {
        const auto used = editor->getPeer()->handleKeyPress (key);
        settle (5);
        return used;
    }

    juce::String activeName()
    {
        juce::String a, b;
        processor.getSlotPresetNames (a, b);
        return processor.isStateA ? a : b;
    }
};

using testing_support::letter;
using testing_support::shiftRight;
using testing_support::shiftLeft;
using testing_support::plainRight;
} // namespace

TEST_F (OnScreenMenus, theShortcutKeyTable)
{
    ASSERT_TRUE (focused);
    editor->loadPresetEntry ("Factory/Glue Factory");
    settle();

    struct Row
    {
        const char* what;
        juce::KeyPress key;
        bool used;
        std::function<bool()> effect;
    };

    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    const std::vector<Row> rows {
        { "I opens the advanced panel", letter ('i'), true, [&] { return inside (*editor).advancedPanel().isVisible() && inside (*editor).advancedToggleButton().getToggleState(); } },
        { "Shift+I closes it", letter ('I', shift), true, [&] { return ! inside (*editor).advancedPanel().isVisible() && ! inside (*editor).advancedToggleButton().getToggleState(); } },
        { "C copies A to B", letter ('c'), true, [&] { juce::String a, b; processor.getSlotPresetNames (a, b); return b == "Factory/Glue Factory"; } },
        { "A switches to B", letter ('A', shift), true, [&] { return ! processor.isStateA && inside (*editor).slotBButton().selected && ! inside (*editor).slotAButton().selected; } },
        { "Ctrl+Alt+A switches back", letter ('a', ctrl | alt), true, [&] { return processor.isStateA && inside (*editor).slotAButton().selected && ! inside (*editor).slotBButton().selected; } },
        { "B bypasses in one gesture", letter ('b'), true, [&] { return plain ("bypassOn") > 0.5f && recorder.isOneGesture ("bypassOn"); } },
        { "B again ends the bypass", letter ('b'), true, [&] { return plain ("bypassOn") < 0.5f; } },
        { "Shift+Right steps on", shiftRight, true, [&] { return activeName() == "Factory/Punchy Pancakes"; } },
        { "Shift+Left steps back", shiftLeft, true, [&] { return activeName() == "Factory/Glue Factory"; } },
        { "Right alone does nothing", plainRight, false, [&] { return activeName() == "Factory/Glue Factory"; } },
        { "P opens the preset menu", letter ('p'), true, [&] { return presetBox (*editor) != nullptr; } },
        { "P again closes it", letter ('P', shift), true, [&] { return inside (*editor).presetCallout() == nullptr; } },
        { "and P at once does not reopen it", letter ('p'), true, [&] { return inside (*editor).presetCallout() == nullptr; } },
    };

    for (const auto& row : rows)
    {
        if (juce::String (row.what).startsWith ("B bypasses"))
            recorder.clear();

        EXPECT_EQ (press (row.key), row.used) << row.what;
        EXPECT_TRUE (row.effect()) << row.what;
    }

    // With the shortcuts switched off no key does anything.
    processor.uiShortcutsEnabled = false;
    const auto nameBefore = activeName();

    for (auto key : { letter ('i'), letter ('a'), letter ('b'), letter ('c'), letter ('p'), shiftRight, shiftLeft })
        EXPECT_FALSE (press (key)) << key.getTextDescription();

    EXPECT_FALSE (inside (*editor).advancedPanel().isVisible());
    EXPECT_TRUE (processor.isStateA);
    EXPECT_EQ (plain ("bypassOn"), 0.0f);
    EXPECT_EQ (activeName(), nameBefore);
    EXPECT_EQ (inside (*editor).presetCallout(), nullptr);
    processor.uiShortcutsEnabled = true;

    // While the name field has the focus the letters are text, not commands. A minute on, the
    // reopen guard of the last close has run out, so a P that was a command would open the menu.
    EditorTestAccess::setClock (*editor, [later = juce::Time::getMillisecondCounter() + 60000] { return later; });
    editor->showSavePresetDialog();
    settle();
    auto* dialog = topTextInput (*editor);
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (dialog->textEditor.hasKeyboardFocus (true));

    for (auto c : { 'a', 'b', 'c', 'i', 'p' })
        EXPECT_TRUE (press (letter (c))) << c;

    EXPECT_EQ (dialog->textEditor.getText(), "abcip");
    EXPECT_TRUE (processor.isStateA);
    EXPECT_EQ (plain ("bypassOn"), 0.0f);
    EXPECT_FALSE (inside (*editor).advancedPanel().isVisible());
    EXPECT_EQ (inside (*editor).presetCallout(), nullptr);
    EXPECT_EQ (inside (*editor).dialogCount(), 1);

    editor->removeDialog (topHost (*editor));
}

TEST_F (OnScreenMenus, closingTheWindowWithAMenuOpenOrDismissedIsClean)
{
    enum class Menu { preset, slot };

    for (auto menu : { Menu::preset, Menu::slot })
    {
        for (auto dismissed : { false, true })
        {
            if (menu == Menu::preset)
                editor->showPresetMenu();
            else
                editor->showSlotMenu (1, inside (*editor).slotBButton());

            settle (200);   // shown, faded in and modal

            juce::Component* raw = menu == Menu::preset ? inside (*editor).presetCallout().getComponent() : inside (*editor).slotCallout().getComponent();
            ASSERT_NE (raw, nullptr);
            ASSERT_TRUE (raw->isShowing());
            ASSERT_TRUE (raw->isCurrentlyModal());
            const juce::Component::SafePointer<juce::Component> box (raw);

            // What the box's dismissal does; JUCE deletes the box from a later message.
            if (dismissed)
            {
                raw->exitModalState (0);
                raw->setVisible (false);
            }

            editor.reset();
            settle (60);
            EXPECT_EQ (box.getComponent(), nullptr);
            EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

            openEditor();
            show();
            ASSERT_TRUE (focused);
        }
    }
}
