#pragma once

#include "editor/EditorTestSupport.h"
#include "editor/InfoKeyListener.h"
#include "editor/QelStateMenu.h"
#include "editor/dialog/PresetCalloutContent.h"
#include "editor/dialog/QelDialog.h"
#include "engine/PresetManager.h"
#include "support/FactoryPresets.h"
#include "support/Keys.h"

#include <sys/stat.h>
#include <unistd.h>

/* What the menu and flow tests share: reaching into the open call-outs and dialogs of an editor,
   and acting on them as a user does. */
namespace menutest
{
using QelDialog::PresetCalloutContent;
using QelDialog::PresetListRow;

inline juce::CallOutBox* presetBox (VortaneAudioProcessorEditor& editor)
{
    return dynamic_cast<juce::CallOutBox*> (inside (editor).presetCallout().getComponent());
}

inline juce::CallOutBox* slotBox (VortaneAudioProcessorEditor& editor)
{
    return dynamic_cast<juce::CallOutBox*> (inside (editor).slotCallout().getComponent());
}

template <typename ContentType>
ContentType* contentOf (juce::Component* box)
{
    if (box != nullptr)
        for (auto* child : box->getChildren())
            if (auto* content = dynamic_cast<ContentType*> (child))
                return content;

    return nullptr;
}

inline PresetCalloutContent* presetContent (VortaneAudioProcessorEditor& editor)
{
    return contentOf<PresetCalloutContent> (presetBox (editor));
}

inline QelStateMenu* slotMenu (VortaneAudioProcessorEditor& editor)
{
    return contentOf<QelStateMenu> (slotBox (editor));
}

inline int rowIndex (PresetCalloutContent& content, int kind, const juce::String& key = {})
{
    const auto& rows = content.getVisibleRows();

    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == kind && (key.isEmpty() || QelDialog::rowKey (rows[i]) == key))
            return (int) i;

    return -1;
}

/** A click on a row of the open preset menu, as the list delivers it. */
inline void clickRow (PresetCalloutContent& content, int row)
{
    ASSERT_GE (row, 0);
    content.listBoxItemClicked (row, editortest::mouseEvent (content, { 10.0f, 10.0f }, editortest::leftButton, { 10.0f, 10.0f }));
}

/** An editor on a store that holds the five factory presets. */
struct MenuFixture : editortest::EditorFixture
{
    MenuFixture() { EXPECT_TRUE (testing_support::writeFactoryPresets (*processor.presetManager)); }
};

//==================================================================================================
inline QelDialog::EmbeddedDialogHost* topHost (VortaneAudioProcessorEditor& editor)
{
    return dynamic_cast<QelDialog::EmbeddedDialogHost*> (inside (editor).topDialog().getComponent());
}

inline QelDialog::ConfirmContent* topConfirm (VortaneAudioProcessorEditor& editor)
{
    auto* host = topHost (editor);
    return host != nullptr ? dynamic_cast<QelDialog::ConfirmContent*> (host->content.get()) : nullptr;
}

inline QelDialog::TextInputContent* topTextInput (VortaneAudioProcessorEditor& editor)
{
    auto* host = topHost (editor);
    return host != nullptr ? dynamic_cast<QelDialog::TextInputContent*> (host->content.get()) : nullptr;
}

/** What an open confirmation shows: its title, its message and its visible buttons. */
struct ShownMessage
{
    juce::String title, message;
    juce::StringArray buttons;
};

inline ShownMessage shownMessage (VortaneAudioProcessorEditor& editor)
{
    ShownMessage shown;

    if (auto* confirm = topConfirm (editor))
    {
        shown.title = confirm->titleLabel.getText();
        shown.message = confirm->messageLabel.getText();

        for (auto* button : { &confirm->confirmButton, &confirm->cancelButton })
            if (button->isVisible())
                shown.buttons.add (button->getButtonText());
    }

    return shown;
}

using testing_support::typeInto;

/** Lets posted results, dismissals and deletions run. */
inline void settle (int milliseconds = 30)
{
    testing_support::pumpMessages (milliseconds);
}

//==================================================================================================
/** Makes a folder read-only while it lives. The tests run as root in CI, which the permission
    bits do not stop; then the process also takes an unprivileged user id (real and effective, the
    saved one stays root so that it can return) for as long as the folder is read-only. */
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder (const juce::File& folderToLock) : folder (folderToLock)
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);

        if (::geteuid() == 0)
            dropped = ::setresuid (nobody, nobody, 0) == 0;
    }

    ~ScopedReadOnlyFolder()
    {
        if (dropped)
            (void) ::setresuid (0, 0, 0);

        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

private:
    static constexpr uid_t nobody = 65534;
    juce::File folder;
    bool dropped = false;
};
} // namespace menutest
