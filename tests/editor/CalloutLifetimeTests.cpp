// Closing the editor while one of its call-outs is open, or dismissed but not yet deleted: JUCE
// deletes a call-out after a posted message, so the box can outlive the editor. Nothing of the
// editor may be reached afterwards; the sanitizer builds check it.

#include "editor/MenuTestSupport.h"

#include <atomic>
#include <thread>

using namespace editortest;
using namespace menutest;

namespace
{
using CalloutLifetime = MenuFixture;

enum class Menu { preset, slot };

juce::Component* openMenu (VortaneAudioProcessorEditor& e, Menu menu)
{
    if (menu == Menu::preset)
    {
        e.showPresetMenu();
        return presetBox (e);
    }

    e.showSlotMenu (0, inside (e).slotAButton());
    return slotBox (e);
}

// What the box's own dismissal does before JUCE deletes the box from a later message.
void dismissWithoutDeleting (juce::Component& box)
{
    box.exitModalState (0);
    box.setVisible (false);
}
} // namespace

TEST_F (CalloutLifetime, closingTheEditorWithAMenuOpenOrDismissedLeavesNothingBehind)
{
    for (auto menu : { Menu::preset, Menu::slot })
    {
        for (auto dismissed : { false, true })
        {
            auto* raw = openMenu (*editor, menu);
            ASSERT_NE (raw, nullptr);
            const juce::Component::SafePointer<juce::Component> box (raw);

            if (dismissed)
                dismissWithoutDeleting (*raw);

            if (menu == Menu::preset && ! dismissed)
            {
                // Collapse a group, so that the content has written to the editor's map.
                auto* content = presetContent (*editor);
                clickRow (*content, rowIndex (*content, PresetListRow::header, "Factory"));
            }

            editor.reset();
            ASSERT_NE (box.getComponent(), nullptr) << "the box outlives the editor for a moment";

            // The box goes later; its deletion must not call into the dead editor, and its
            // content must not read the dead editor's map of open groups.
            if (auto* content = contentOf<PresetCalloutContent> (box.getComponent()))
                content->toggleGroup (content->getVisibleRows().front());

            settle (40);
            EXPECT_EQ (box.getComponent(), nullptr);

            openEditor();
        }
    }
}

TEST_F (CalloutLifetime, aHiddenSlotMenuIsClosedBeforeANewOneReplacesIt)
{
    auto* first = openMenu (*editor, Menu::slot);
    ASSERT_NE (first, nullptr);
    const juce::Component::SafePointer<juce::Component> firstBox (first);
    dismissWithoutDeleting (*first);

    openMenu (*editor, Menu::slot);
    ASSERT_NE (slotBox (*editor), nullptr);
    EXPECT_NE (inside (*editor).slotCallout().getComponent(), firstBox.getComponent());

    // The editor goes while JUCE has yet to delete the first box, which must no longer report to it.
    editor.reset();
    ASSERT_NE (firstBox.getComponent(), nullptr);
    settle (40);
    EXPECT_EQ (firstBox.getComponent(), nullptr);
}

TEST_F (CalloutLifetime, anEditorDestroyedOnAnotherThreadHoldingTheMessageLockClosesItsMenus)
{
    // As JUCE's VST3 wrapper on Linux deletes the window: on the host's thread, under the message
    // manager's lock, while the message thread runs its loop.
    for (auto menu : { Menu::preset, Menu::slot })
    {
        const juce::Component::SafePointer<juce::Component> box (openMenu (*editor, menu));
        ASSERT_NE (box.getComponent(), nullptr);

        std::atomic<bool> done { false };
        std::thread closer ([this, &done]
        {
            const juce::MessageManagerLock lock;
            editor.reset();
            done = true;
        });

        while (! done)
            settle (1);

        closer.join();

        // The box is closed with the editor and deleted on the message thread later.
        settle (40);
        EXPECT_EQ (box.getComponent(), nullptr);
        openEditor();
    }
}
