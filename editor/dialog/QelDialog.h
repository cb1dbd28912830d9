#pragma once

// In-window dialogs: each one is an EmbeddedDialogHost that the plug-in editor shows over its
// controls and keeps on its dialog stack. A dialog delivers exactly one result, 1 (accepted) or
// 0 (cancelled), on the message thread and never inside the call that showed it; a dialog
// deleted with its editor delivers none.

#include "editor/dialog/ConfirmContent.h"
#include "editor/dialog/EmbeddedDialogHost.h"
#include "editor/dialog/TextInputContent.h"

#include <functional>
#include <memory>

namespace QelDialog
{
/** What the close function needs to deliver a result and take the dialog down. */
struct DialogFinishState
{
    juce::Component::SafePointer<juce::Component> editor;
    juce::Component::SafePointer<juce::Component> host;
    QelModalContent* content = nullptr; // owned by the host; used only while the host lives
    std::function<void (QelModalContent*, int)> onResult;
};

/* The entry points run on the message thread and need the plug-in editor as `editor`; called
   anywhere else, or with anything else, they show nothing and never call back. */

/** A message with one or two buttons: an empty confirmText shows "OK", an empty cancelText
    hides the cancel button. */
void showConfirmDialog (juce::Component* editor, const juce::String& title, const juce::String& message,
                        const juce::String& confirmText, const juce::String& cancelText,
                        std::function<void (int result)> onResult);

/** A single-line name entry with its initial text selected; the text comes back with either result. */
void showPresetNameDialog (juce::Component* editor, const juce::String& title, const juce::String& prompt,
                           const juce::String& initialText, std::function<void (int result, juce::String text)> onResult);

/** A multi-line text entry: Return starts a line, Ctrl+Return accepts. */
void showTextInputDialog (juce::Component* editor, const juce::String& title, const juce::String& prompt,
                          const juce::String& initialText, std::function<void (int result, juce::String text)> onResult);

std::unique_ptr<QelModalContent> makeConfirmContent (const juce::String& title, const juce::String& message,
                                                     const juce::String& confirmText, const juce::String& cancelText);
std::unique_ptr<QelModalContent> makePresetNameContent (const juce::String& title, const juce::String& prompt,
                                                        const juce::String& initialText);
std::unique_ptr<QelModalContent> makeTextInputContent (const juce::String& title, const juce::String& prompt,
                                                       const juce::String& initialText, bool singleLine);

/** Shows `content` over the editor in a new host on top of the dialog stack, then lets `attach`
    bind the content's controls to the dialog's close function. `onResult` runs once with the
    result while the content still exists. */
void showDialog (juce::Component* editor, std::unique_ptr<QelModalContent> content,
                 std::function<void (QelModalContent* content, juce::Component* host, std::function<void (int)> closeFn)> attach,
                 std::function<void (QelModalContent* content, int result)> onResult);

/** Delivers the result, then removes the host from the editor; nothing when either is gone. */
void finishDialog (const DialogFinishState& state, int result);
} // namespace QelDialog
