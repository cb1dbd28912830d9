// Dialogs in an editor on screen: which component has the focus, and where a typed key goes when it
// arrives through the window as a real key press does.

#include "../EditorTestSupport.h"
#include "editor/dialog/QelDialog.h"
#include "kit/KitTestSupport.h"
#include "kit/Palette.h"
#include "support/FocusedWindow.h"
#include "support/Keys.h"
#include "support/OtherXWindow.h"

#include <gtest/gtest.h>

using namespace QelDialog;
using testing_support::pumpMessages;

namespace
{
using testing_support::escapeKey;
using testing_support::returnKey;
using testing_support::ctrlReturnKey;
using testing_support::tabKey;
using testing_support::typed;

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

    EmbeddedDialogHost* top() const { return dynamic_cast<EmbeddedDialogHost*> (inside (*editor).topDialog().getComponent()); }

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
    EXPECT_EQ (inside (*editor).dialogCount(), 1);
    EXPECT_TRUE (results.empty());

    EXPECT_TRUE (press (returnKey));
    EXPECT_EQ (results, (Results { { 1, "Snap" } }));
    EXPECT_EQ (inside (*editor).dialogCount(), 0);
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
    EXPECT_EQ (inside (*editor).dialogCount(), 0);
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
    EXPECT_EQ (inside (*editor).dialogCount(), 0);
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

TEST_F (OnScreen, typingReachesTheNameDialogWhereverTheWindowsFocusWent)
{
    ASSERT_TRUE (focused);
    const testing_support::OtherXWindow other;
    ASSERT_TRUE (other.isOpen());

    auto* window = editor->getPeer();
    const auto open = [this] { showPresetNameDialog (editor.get(), "Save Preset", "Enter a name", "Kick", textResult()); };

    // Where JUCE's focus is when the keys come: given back by the window to the component that had
    // it when the window lost it, or nowhere while another window has the X focus (X still hands a
    // window the keys while the pointer is over it inside the focused window).
    const struct { const char* name; std::function<void()> moveFocus; bool windowFocusedAgain; } cases[] {
        { "the focus leaves and comes back after the dialog opened",
          [&] { open(); other.takeFocus(); other.giveFocusTo (window->getNativeHandle()); }, true },
        { "the dialog opens while another window has the focus, which then comes back",
          [&] { other.takeFocus(); open(); other.giveFocusTo (window->getNativeHandle()); }, true },
        { "the focus leaves after the dialog opened and stays away",
          [&] { open(); other.takeFocus(); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        results.clear();
        c.moveFocus();
        pumpMessages (50);
        ASSERT_EQ (inside (*editor).dialogCount(), 1);

        auto& field = textContent().textEditor;

        if (c.windowFocusedAgain)
        {
            EXPECT_TRUE (window->isFocused());
            EXPECT_TRUE (field.hasKeyboardFocus (true));
        }

        for (auto ch : juce::String ("Snare"))
            press (typed ((char) ch));

        EXPECT_EQ (field.getText(), "Snare");
        press (returnKey);
        EXPECT_EQ (results, (Results { { 1, "Snare" } }));
        EXPECT_EQ (inside (*editor).dialogCount(), 0);

        // Back to where the next case starts: the window focused, its dialogs closed.
        while (inside (*editor).dialogCount() > 0)
            editor->removeDialog (inside (*editor).topDialog().getComponent());

        other.giveFocusTo (window->getNativeHandle());
    }
}
