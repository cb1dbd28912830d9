// Dialogs in an editor on screen: which component has the focus, and where a typed key goes when it
// arrives through the window as a real key press does.

#include "../EditorTestSupport.h"
#include "editor/dialog/QelDialog.h"
#include "kit/KitTestSupport.h"
#include "kit/Palette.h"
#include "support/FocusedWindow.h"

#include <gtest/gtest.h>

using namespace QelDialog;
using testing_support::pumpMessages;

namespace
{
const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);
const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress ctrlReturnKey (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0);
const juce::KeyPress tabKey (juce::KeyPress::tabKey);

juce::KeyPress typed (char c) { return juce::KeyPress (c, {}, (juce::juce_wchar) c); }

/** Records the keys that reach the editor's own key listeners. */
struct KeySpy : juce::KeyListener
{
    std::vector<juce::KeyPress> keys;

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        keys.push_back (key);
        return false;
    }
};

/** The editor in a window of its own, focused, and the results of the dialogs shown over it. */
struct OnScreen : editortest::EditorFixture
{
    OnScreen()
    {
        editor->addKeyListener (&spy);
        focused = testing_support::showInFocusedWindow (*editor);

        // Likewise the editor's first timer ticks: their first sync brings the top dialog to the
        // front, with the focus.
        pumpMessages (100);
    }

    ~OnScreen() override
    {
        if (editor != nullptr)
            editor->removeKeyListener (&spy);
    }

    /** A key press as the window delivers it: to the focused component, then up its parents. */
    bool press (const juce::KeyPress& key)
    {
        const auto used = editor->getPeer()->handleKeyPress (key);
        pumpMessages (5);
        return used;
    }

    std::function<void (int, juce::String)> textResult()
    {
        return [this] (int r, juce::String t) { results.emplace_back (r, t); };
    }

    EmbeddedDialogHost* top() const { return dynamic_cast<EmbeddedDialogHost*> (editor->topDialog.getComponent()); }

    TextInputContent& textContent() const { return dynamic_cast<TextInputContent&> (*top()->content); }

    KeySpy spy;
    bool focused = false;
    std::vector<std::pair<int, juce::String>> results;
};

using Results = std::vector<std::pair<int, juce::String>>;
} // namespace

TEST_F (OnScreen, theNameDialogOpensWithItsTextSelectedAndAcceptsOnReturn)
{
    ASSERT_TRUE (focused);
    showPresetNameDialog (editor.get(), "Save Preset", "Enter a name", "Kick", textResult());
    pumpMessages (5);

    auto& field = textContent().textEditor;
    EXPECT_TRUE (field.hasKeyboardFocus (true));
    EXPECT_TRUE (VortaneAudioProcessorEditor::isTextEditorFocused());
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 4));

    // Typing replaces the selection; the editor's listeners hear none of it.
    for (auto c : { 'S', 'n', 'a', 'p' })
        EXPECT_TRUE (press (typed (c)));

    EXPECT_EQ (field.getText(), "Snap");
    EXPECT_TRUE (spy.keys.empty());

    // Escape belongs to the field while it has the focus: the dialog stays.
    EXPECT_TRUE (press (escapeKey));
    EXPECT_EQ (editor->dialogCount, 1);
    EXPECT_TRUE (results.empty());

    EXPECT_TRUE (press (returnKey));
    EXPECT_EQ (results, (Results { { 1, "Snap" } }));
    EXPECT_EQ (editor->dialogCount, 0);
    EXPECT_FALSE (VortaneAudioProcessorEditor::isTextEditorFocused());
}

TEST_F (OnScreen, escapeCancelsOnceTheFocusHasLeftTheField)
{
    showPresetNameDialog (editor.get(), "Save Preset", "Enter a name", "Kick", textResult());
    pumpMessages (5);
    auto& content = textContent();

    press (tabKey);
    EXPECT_FALSE (content.textEditor.hasKeyboardFocus (true));
    EXPECT_FALSE (VortaneAudioProcessorEditor::isTextEditorFocused());
    EXPECT_TRUE (top()->isParentOf (juce::Component::getCurrentlyFocusedComponent()));

    EXPECT_TRUE (press (escapeKey));
    EXPECT_EQ (results, (Results { { 0, "Kick" } }));
    EXPECT_EQ (editor->dialogCount, 0);
}

TEST_F (OnScreen, aMultiLineFieldTakesReturnAndCtrlReturnAccepts)
{
    showTextInputDialog (editor.get(), "Notes", "Anything", "one", textResult());
    pumpMessages (5);
    auto& field = textContent().textEditor;
    ASSERT_TRUE (field.hasKeyboardFocus (true));
    field.moveCaretToEnd();

    EXPECT_TRUE (press (returnKey));
    EXPECT_TRUE (press (typed ('t')));
    EXPECT_EQ (field.getText(), "one\nt");
    EXPECT_TRUE (results.empty());

    EXPECT_TRUE (press (ctrlReturnKey));
    EXPECT_EQ (results, (Results { { 1, "one\nt" } }));
    EXPECT_EQ (editor->dialogCount, 0);
}

TEST_F (OnScreen, aConfirmDialogKeepsTheFocusOnItsHostAndPassesOtherKeysOn)
{
    std::vector<int> confirmed;
    showConfirmDialog (editor.get(), "Delete Preset", "Sure?", "Delete", "Cancel", [&] (int r) { confirmed.push_back (r); });
    pumpMessages (5);

    EXPECT_TRUE (top()->hasKeyboardFocus (false));
    EXPECT_FALSE (VortaneAudioProcessorEditor::isTextEditorFocused());

    EXPECT_FALSE (press (typed ('q')));
    ASSERT_EQ (spy.keys.size(), 1u);
    EXPECT_EQ (spy.keys[0].getTextCharacter(), 'q');
    EXPECT_TRUE (confirmed.empty());

    EXPECT_TRUE (press (returnKey));
    EXPECT_EQ (confirmed, std::vector<int> { 1 });
    EXPECT_EQ (spy.keys.size(), 1u);
}

TEST_F (OnScreen, theFieldsRimShowsOnlyWhileItHasTheFocus)
{
    showPresetNameDialog (editor.get(), "Save Preset", "Enter a name", "Kick", textResult());
    pumpMessages (5);
    auto& field = textContent().textEditor;

    const auto rimPixel = [&field]
    {
        const auto image = field.createComponentSnapshot (field.getLocalBounds());
        return image.getPixelAt (0, field.getHeight() / 2);
    };

    ASSERT_TRUE (field.hasKeyboardFocus (true));
    EXPECT_TRUE (kittest::near (rimPixel(), juce::Colours::white, 40)) << rimPixel().toDisplayString (true);

    press (tabKey);
    ASSERT_FALSE (field.hasKeyboardFocus (true));
    EXPECT_TRUE (kittest::near (rimPixel(), Palette::charcoal, 3)) << rimPixel().toDisplayString (true);
}
