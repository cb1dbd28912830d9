#pragma once

#include "editor/dialog/QelModalContent.h"
#include "kit/BarButton.h"

#include <functional>

namespace QelDialog
{
/** A message with a confirm button and an optional cancel button. An empty confirm text shows
    "OK"; an empty cancel text hides the cancel button. Both texts are shown upper-cased. */
class ConfirmContent : public QelModalContent
{
public:
    ConfirmContent (const juce::String& title, const juce::String& message,
                    const juce::String& confirmText, const juce::String& cancelText);

    void resized() override;

    juce::Label brandLabel, titleLabel, messageLabel;
    BarButton confirmButton, cancelButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
};

/** Binds the buttons of a ConfirmContent to the dialog's close function (confirm 1, cancel 0)
    and lends the content's look-and-feel to the host. Anything else is left unbound. */
void wireConfirmContent (QelModalContent* content, juce::Component* host, std::function<void (int)> closeFn);
} // namespace QelDialog
