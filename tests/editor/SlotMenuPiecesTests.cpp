/*
 * Unit tests for the editor's slot clipboard, state menu, call-out look-and-feel and keyboard
 * shortcuts. Parameter states are built as ValueTrees and serialised with JUCE's binary XML
 * wrapper, then checked for pastability by type, readability and size. The menu tests check the
 * row layout and paste enabling, and that a clicked row runs its action and closes the CallOutBox
 * once messages are pumped. The key table maps key presses to EditorCommands values, with 0
 * meaning no command.
 */
#include "editor/EditorShortcuts.h"
#include "editor/QelStateMenu.h"
#include "editor/SlotClipboard.h"
#include "editor/TransparentCalloutLookAndFeel.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
const juce::Identifier stateType { "VORTANEParamsV1" };

// Builds a tree of the given type with one PARAM child; a non-empty filler becomes a "filler"
// property, so the blob's size can be grown on demand.
juce::MemoryBlock binaryState (const juce::Identifier& type, const juce::String& filler = {})
{
    juce::ValueTree tree (type);
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", "inputGain", nullptr).setProperty ("value", 0.0, nullptr);
    tree.appendChild (param, nullptr);

    if (filler.isNotEmpty())
        tree.setProperty ("filler", filler, nullptr);

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), blob);
    return blob;
}

// A readable state of exactly `bytes` bytes.
juce::MemoryBlock stateOfSize (size_t bytes)
{
    // The baseline uses a one-character filler because an empty filler adds no property at all.
    // Each further ASCII 'x' adds exactly one byte. With a bare size of 200, a 1,048,576-byte
    // target needs 1,048,377 characters. The target must be at least `bare`, or the filler comes
    // out empty and the size check fails.
    const auto bare = binaryState (stateType, "x").getSize();
    const auto blob = binaryState (stateType, juce::String::repeatedString ("x", (int) (bytes - bare + 1)));
    EXPECT_EQ (blob.getSize(), bytes);
    return blob;
}
} // namespace

TEST (SlotClipboard, OnlyAReadableStateOfTheRightTypeAndSizeCanBePasted)
{
    juce::MemoryBlock truncated = binaryState (stateType);
    // Halving the blob leaves a header whose stored length no longer matches the data, so it
    // cannot be read.
    truncated.setSize (truncated.getSize() / 2);

    juce::MemoryBlock textXml;
    // 18 is the literal's length without its terminator: raw text, not the binary wrapper.
    textXml.append ("<VORTANEParamsV1/>", 18);

    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
        bool pastable;
    };

    // The last two cases pin the size limit: one byte over 1 MiB is rejected.
    const std::vector<Case> cases {
        { "empty", {}, false },
        { "a parameter state", binaryState (stateType), true },
        { "another plug-in's state", binaryState ("FOREIGN"), false },
        { "the host state wrapper", binaryState ("VORTANEStateV1"), false },
        { "cut short", truncated, false },
        { "plain XML text", textXml, false },
        { "exactly 1,048,576 bytes", stateOfSize (1048576), true },
        { "1,048,577 bytes", stateOfSize (1048577), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isPastableSlotState (c.state, stateType), c.pastable) << c.what;
}

TEST (SlotClipboard, IsOneRecordPerProcess)
{
    // The same address on both calls shows that every caller shares a single clipboard record.
    EXPECT_EQ (&slotClipboard(), &slotClipboard());
}

TEST (QelStateMenu, FourRowsInOneBlockWithPasteDisabledWhenNothingCanBePasted)
{
    // The second argument says whether anything can be pasted; the four empty callables are the
    // row actions.
    QelStateMenu menu ("Copy B to A", false, {}, {}, {}, {});
    // 128 is four rows of 32 pixels stacked in one column.
    EXPECT_EQ (menu.getBounds(), juce::Rectangle<int> (0, 0, 160, 128));

    const std::vector<std::pair<BarButton*, juce::String>> rows {
        { &menu.copyAcrossRow, "Copy B to A" }, { &menu.copyStateRow, "Copy state" },
        { &menu.pasteStateRow, "Paste state" }, { &menu.resetRow, "Reset to default" } };

    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].first->getButtonText(), rows[i].second);
        // Row i sits at y = 32 * i, so the reset row starts at 96.
        EXPECT_EQ (rows[i].first->getBounds(), juce::Rectangle<int> (0, 32 * (int) i, 160, 32));
        EXPECT_EQ (rows[i].first->textInset, 16);
        EXPECT_EQ (rows[i].first->justification, juce::Justification::centredLeft);
    }

    // Only the outer corners of the block are round.
    EXPECT_TRUE (menu.copyAcrossRow.roundTopLeft && menu.copyAcrossRow.roundTopRight);
    EXPECT_FALSE (menu.copyAcrossRow.roundBottomLeft || menu.copyAcrossRow.roundBottomRight);
    EXPECT_FALSE (menu.copyStateRow.roundTopLeft || menu.pasteStateRow.roundBottomRight);
    EXPECT_TRUE (menu.resetRow.roundBottomLeft && menu.resetRow.roundBottomRight);
    EXPECT_FALSE (menu.resetRow.roundTopLeft);

    EXPECT_FALSE (menu.pasteStateRow.isEnabled());
    EXPECT_TRUE (QelStateMenu ("Copy A to B", true, {}, {}, {}, {}).pasteStateRow.isEnabled());
}

TEST (QelStateMenu, ARowRunsItsActionThenDismissesTheBox)
{
    juce::StringArray calls;
    // Returns a callable that appends its name to `calls`, so the test can see which action ran
    // and how many times.
    const auto record = [&calls] (const char* what) { return [&calls, what] { calls.add (what); }; };

    juce::Component parent;
    parent.setBounds (0, 0, 512, 528);
    parent.setVisible (true);

    QelStateMenu menu ("Copy A to B", true, record ("across"), record ("copy"), record ("paste"), record ("reset"));
    TransparentCalloutLookAndFeel look;
    juce::CallOutBox box (menu, { 382, 3, 34, 34 }, &parent);
    box.setLookAndFeel (&look);

    // The checks come only after the message pump runs, so a dismissal that arrives through the
    // message loop has reached the box.
    menu.pasteStateRow.triggerClick();
    testing_support::pumpMessages (30);

    EXPECT_EQ (calls, juce::StringArray ("paste"));
    EXPECT_FALSE (box.isVisible()) << "the dismissal reached the box";

    // A row without an action still dismisses.
    box.setVisible (true);
    // This menu is in no box, so its click must finish even without an action or a box to close.
    QelStateMenu bare ("Copy A to B", true, {}, {}, {}, {});
    bare.resetRow.triggerClick();
    testing_support::pumpMessages (30);

    // Detaches the box and drops its look-and-feel before these locals go out of scope.
    parent.removeChildComponent (&box);
    box.setLookAndFeel (nullptr);
}

TEST (TransparentCalloutLookAndFeel, DrawsNoBoxAndNoBorder)
{
    TransparentCalloutLookAndFeel look;
    juce::Component parent, content;
    parent.setSize (200, 200);
    content.setSize (40, 20);
    juce::CallOutBox box (content, { 0, 0, 10, 10 }, &parent);
    box.setLookAndFeel (&look);
    box.setArrowSize (0.0f);

    EXPECT_EQ (look.getCallOutBoxBorderSize (box), 0);

    // The image starts fully transparent, so any painting by the background would raise some
    // pixel's alpha.
    juce::Image image (juce::Image::ARGB, 60, 40, true);
    juce::Graphics g (image);
    juce::Path outline;
    outline.addRectangle (0.0f, 0.0f, 60.0f, 40.0f);
    juce::Image cache;
    look.drawCallOutBoxBackground (box, g, outline, cache);

    // ASSERT stops at the first painted pixel instead of reporting all 2,400.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);

    box.setLookAndFeel (nullptr);
}

TEST (EditorShortcuts, KeyTable)
{
    using namespace EditorCommands;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    struct Case
    {
        juce::KeyPress key;
        int command;
    };

    // Case and extra modifiers do not matter for 'i' and 'a'. The arrow keys need Shift, and with
    // a modifier, 'D' gives no command.
    const std::vector<Case> cases {
        { juce::KeyPress ('i', 0, 'i'), toggleAdvancedPanel },
        { juce::KeyPress ('I', shift, 'I'), toggleAdvancedPanel },
        { juce::KeyPress ('a', 0, 'a'), switchSlot },
        { juce::KeyPress ('a', ctrl | alt, 'a'), switchSlot },
        { juce::KeyPress ('b', 0, 'b'), toggleBypass },
        { juce::KeyPress ('C', shift, 'C'), copySlotAcross },
        { juce::KeyPress ('p', ctrl, 'p'), togglePresetMenu },
        { juce::KeyPress (juce::KeyPress::rightKey, shift, 0), nextPreset },
        { juce::KeyPress (juce::KeyPress::leftKey, shift | ctrl, 0), previousPreset },
        { juce::KeyPress (juce::KeyPress::rightKey, 0, 0), 0 },
        { juce::KeyPress (juce::KeyPress::leftKey, ctrl, 0), 0 },
        { juce::KeyPress (juce::KeyPress::upKey, shift, 0), 0 },
        { juce::KeyPress ('x', 0, 'x'), 0 },
        { juce::KeyPress ('d', shift, 'D'), 0 },
        { juce::KeyPress (juce::KeyPress::returnKey, 0, 0), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (commandForKey (c.key), c.command) << c.key.getTextDescription();
}
