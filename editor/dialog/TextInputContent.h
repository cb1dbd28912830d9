#pragma once

#include "editor/dialog/QelDialogTextEditor.h"
#include "editor/dialog/QelModalContent.h"
#include "kit/BarButton.h"

#include <functional>

namespace QelDialog
{
/** A prompt above a text field, with CONFIRM and CANCEL. A single-line field accepts the dialog
    on Return (through onAccept); a multi-line one starts a new line instead. */
class TextInputContent : public QelModalContent
{
public:
    TextInputContent (const juce::String& title, const juce::String& prompt, const juce::String& initialText, bool singleLine);

    void resized() override;
    bool acceptsReturnKey() const override;
    juce::Component* keyTarget() override;   // the text field

    std::function<void()> onAccept;
    juce::Label brandLabel, titleLabel, promptLabel;
    QelDialogTextEditor textEditor;
    BarButton confirmButton, cancelButton;
    bool singleLine;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputContent)
};

/** The compact single-line name entry of the save flow. */
class PresetNameContent : public TextInputContent
{
public:
    PresetNameContent (const juce::String& title, const juce::String& prompt, const juce::String& initialText);

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameContent)
};

/** Binds a TextInputContent's buttons to the close function, lends its look-and-feel to the host,
    focuses the field and, for a single-line field, makes Return accept. */
void wireTextInputContent (QelModalContent* content, juce::Component* host, std::function<void (int)> closeFn);

/** As wireTextInputContent for a PresetNameContent, with the whole initial text selected so that
    typing replaces it. */
void wirePresetNameContent (QelModalContent* content, juce::Component* host, std::function<void (int)> closeFn);
} // namespace QelDialog
