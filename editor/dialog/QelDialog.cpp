/*
 * Shows in-window dialogs over the plug-in editor. Each entry point checks for the message thread
 * and the plug-in editor, builds a content and passes it to showDialog. showDialog wraps the
 * content in an EmbeddedDialogHost, pushes it onto the editor's dialog stack, then lets a wire
 * function bind the content's controls to one shared close function. That function lets only its
 * first call through, and runs finishDialog at once on the message thread or posts it from
 * elsewhere. finishDialog reports the result while the content still exists, then removes the
 * host; SafePointers make it do nothing once the editor or host is gone.
 */
#include "editor/dialog/QelDialog.h"

#include "editor/VortaneAudioProcessorEditor.h"

#include <atomic>

namespace QelDialog
{
namespace
{
// dynamic_cast gives null both for a null pointer and for any other component type, so callers
// need only one test.
VortaneAudioProcessorEditor* asPluginEditor (juce::Component* c)
{
    return dynamic_cast<VortaneAudioProcessorEditor*> (c);
}

// Only the plug-in editor keeps a dialog stack: on any other component a host could be shown but
// never taken down again. Checked before any content is built, since components and fonts belong
// to the message thread.
VortaneAudioProcessorEditor* editorThatCanShowDialogs (juce::Component* editor)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return nullptr;

    // existsAndIsCurrentThread is also false when no MessageManager exists, so a call during
    // shutdown shows nothing.
    return asPluginEditor (editor);
}

// Reads the field while the content still exists; the text goes back with either result.
template <typename Content>
std::function<void (QelModalContent*, int)> textResultAdapter (std::function<void (int, juce::String)> onResult)
{
    // onResult is captured by value, so the adapter does not depend on the caller's frame.
    return [onResult] (QelModalContent* content, int result)
    {
        if (! onResult)
            return;

        juce::String text;

        // If the content is of another type, the text stays empty and the result is still
        // delivered.
        if (auto* input = dynamic_cast<Content*> (content))
            text = input->textEditor.getText();

        onResult (result, text);
    };
}
} // namespace

void showConfirmDialog (juce::Component* editor, const juce::String& title, const juce::String& message,
                        const juce::String& confirmText, const juce::String& cancelText,
                        std::function<void (int)> onResult)
{
    if (editorThatCanShowDialogs (editor) == nullptr)
        return;

    // The content pointer is dropped and only the result is forwarded; with an empty onResult the
    // dialog still closes, but nothing is reported.
    showDialog (editor, std::make_unique<ConfirmContent> (title, message, confirmText, cancelText), wireConfirmContent,
                [onResult] (QelModalContent*, int result)
                {
                    if (onResult)
                        onResult (result);
                });
}

void showPresetNameDialog (juce::Component* editor, const juce::String& title, const juce::String& prompt,
                           const juce::String& initialText, std::function<void (int, juce::String)> onResult)
{
    if (editorThatCanShowDialogs (editor) == nullptr)
        return;

    // The template argument must match the content built here, or the cast in the adapter fails
    // and the text comes back empty.
    showDialog (editor, std::make_unique<PresetNameContent> (title, prompt, initialText), wirePresetNameContent,
                textResultAdapter<PresetNameContent> (std::move (onResult)));
}

void showTextInputDialog (juce::Component* editor, const juce::String& title, const juce::String& prompt,
                          const juce::String& initialText, std::function<void (int, juce::String)> onResult)
{
    if (editorThatCanShowDialogs (editor) == nullptr)
        return;

    // false makes this a multi-line field.
    showDialog (editor, std::make_unique<TextInputContent> (title, prompt, initialText, false), wireTextInputContent,
                textResultAdapter<TextInputContent> (std::move (onResult)));
}

// These build the same contents as the show functions but show nothing, so a caller can pass one
// to showDialog with its own attach and onResult.
std::unique_ptr<QelModalContent> makeConfirmContent (const juce::String& title, const juce::String& message,
                                                     const juce::String& confirmText, const juce::String& cancelText)
{
    return std::make_unique<ConfirmContent> (title, message, confirmText, cancelText);
}

std::unique_ptr<QelModalContent> makePresetNameContent (const juce::String& title, const juce::String& prompt,
                                                        const juce::String& initialText)
{
    return std::make_unique<PresetNameContent> (title, prompt, initialText);
}

std::unique_ptr<QelModalContent> makeTextInputContent (const juce::String& title, const juce::String& prompt,
                                                       const juce::String& initialText, bool singleLine)
{
    return std::make_unique<TextInputContent> (title, prompt, initialText, singleLine);
}

void showDialog (juce::Component* editor, std::unique_ptr<QelModalContent> content,
                 std::function<void (QelModalContent*, juce::Component*, std::function<void (int)>)> attach,
                 std::function<void (QelModalContent*, int)> onResult)
{
    auto* pluginEditor = editorThatCanShowDialogs (editor);

    if (pluginEditor == nullptr || content == nullptr)
        return;

    // The flag is held by shared_ptr, so every copy of closeFn (host, buttons, posted accepts)
    // sees the same flag.
    auto closedFlag = std::make_shared<std::atomic<bool>> (false);
    // Raw pointers are taken before ownership moves into the host and then to the editor, which
    // leave the unique_ptrs empty.
    auto* rawContent = content.get();
    auto host = std::make_unique<EmbeddedDialogHost> (std::move (content), nullptr);
    auto* rawHost = host.get();

    // A SafePointer turns null when its component is deleted, which lets a posted finish see that
    // the editor or host went away.
    const DialogFinishState state { juce::Component::SafePointer<juce::Component> (editor),
                                    juce::Component::SafePointer<juce::Component> (rawHost),
                                    rawContent,
                                    std::move (onResult) };

    // Any thread, any number of calls, through any copy: only the first call counts.
    const std::function<void (int)> closeFn = [closedFlag, state] (int result)
    {
        // exchange returns the old value: the first call sees false and sets true. A later call,
        // such as a button click after a Return, sees true and stops here.
        if (closedFlag->exchange (true))
            return;

        // This does not create a manager when none exists.
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm == nullptr)
            return;

        // Components may be touched only on the message thread, so a close from another thread is
        // posted there.
        if (mm->isThisTheMessageThread())
            finishDialog (state, result);
        else
            juce::MessageManager::callAsync ([state, result] { finishDialog (state, result); });
    };

    // The host gets its copy before it is pushed, so the function is set once the host is on the
    // stack.
    host->closeFn = closeFn;
    // The editor now owns the host; rawHost and rawContent stay usable while it is on the stack.
    pluginEditor->pushDialog (std::move (host));

    // attach runs only after the push, so it binds and focuses controls that are already inside
    // the editor.
    if (attach)
        attach (rawContent, rawHost, closeFn);
}

void finishDialog (const DialogFinishState& state, int result)
{
    // `state` may live inside the close function that is about to be deleted with the host.
    const auto local = state;

    // Either pointer is null when the editor or host was deleted before a posted finish ran; then
    // no result is delivered.
    if (asPluginEditor (local.editor.getComponent()) == nullptr || local.host == nullptr)
        return;

    // content is still valid here because the host that owns it was just found alive.
    if (local.onResult && local.content != nullptr)
        local.onResult (local.content, result);

    // The result callback may have closed the editor or the dialog.
    if (auto* editor = asPluginEditor (local.editor.getComponent()))
        if (auto* host = local.host.getComponent())
            editor->removeDialog (host);
}
} // namespace QelDialog
