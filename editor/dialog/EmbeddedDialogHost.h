#pragma once

#include "editor/dialog/QelModalContent.h"

#include <functional>
#include <memory>

namespace QelDialog
{
/** Covers the whole editor while a dialog is open: dims it, swallows the clicks meant for the
    controls below, centres its content, and turns Escape (0), Return (1, when the content accepts
    it) and Ctrl+Return (1) into a posted close. Deleting a host delivers no result. */
class EmbeddedDialogHost : public juce::Component,
                           private juce::Timer
{
public:
    EmbeddedDialogHost (std::unique_ptr<QelModalContent> content, std::function<void (int)> closeFn);
    ~EmbeddedDialogHost() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** Passes the keyboard focus on to the content's key target, so that bringing the host to the
        front with the focus leaves a text field focused. */
    void focusGained (FocusChangeType cause) override;

    /** Where typing goes while this dialog is open: the content's text field, or the host. */
    juce::Component& keyTarget();

    /** Hands a key that reached the window elsewhere to this dialog, as if its key target had had
        the focus: to the target, then up its parents to the host. True when one of them used it. */
    bool deliverKey (const juce::KeyPress& key);

    /** Posts the close function with `result`, even on the message thread, so that a key press
        never deletes the host from inside its own key handling. */
    void close (int result);

    std::unique_ptr<QelModalContent> content;
    std::function<void (int)> closeFn;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
};
} // namespace QelDialog
