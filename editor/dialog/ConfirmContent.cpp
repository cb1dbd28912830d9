/*
 * Builds a dialog body with header labels, a message and one or two buttons, at a fixed 480 by 180
 * size. resized lays these out in rows and centres a lone confirm button when cancel is hidden.
 * wireConfirmContent ties a ConfirmContent's buttons to a close function and gives the host the
 * content's look-and-feel. It does nothing for other content types or a null host.
 */
#include "editor/dialog/ConfirmContent.h"

#include "editor/dialog/DialogLayout.h"
#include "editor/dialog/DialogStyle.h"
#include "kit/Fonts.h"

namespace QelDialog
{
namespace
{
constexpr int contentWidth = 480;
constexpr int contentHeight = 180;
constexpr int headerHeight = 40;
constexpr int messageMaxHeight = 80;

juce::String orDefault (const juce::String& text, const char* fallback)
{
    return text.isEmpty() ? juce::String (fallback) : text;
}
} // namespace

ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& message,
                                const juce::String& confirmText, const juce::String& cancelText)
    : confirmButton (orDefault (confirmText, "OK"), juce::Font (montserratFont (16.0f))),
      cancelButton (orDefault (cancelText, "CANCEL"), juce::Font (montserratFont (16.0f)))
{
    initHeaderLabels (*this, brandLabel, titleLabel, title);
    initTextLabel (*this, messageLabel, message, montserratFont (16.0f));

    initDialogButton (*this, confirmButton, orDefault (confirmText, "OK").toUpperCase());
    initDialogButton (*this, cancelButton, orDefault (cancelText, "CANCEL").toUpperCase());

    // resized reads this visibility to choose between the two button layouts.
    if (cancelText.isEmpty())
        cancelButton.setVisible (false);

    setSize (contentWidth, contentHeight);
}

void ConfirmContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The header shrinks with a short dialog: if h is 30, headerH is 30, rest is 0 and the message
    // height clamps to 0.
    const auto headerH = juce::jmin (h, headerHeight);
    const auto rest = h - headerH;

    layoutHeader (brandLabel, titleLabel, w, headerH);
    // The message is inset 14 px on each side and starts 6 px below the header. At the default
    // size, rest is 140, so its height is min(140, 80) - 12 = 68.
    messageLabel.setBounds (14, headerH + 6, juce::jmax (0, w - 28), juce::jmax (0, juce::jmin (rest, messageMaxHeight) - 12));

    if (cancelButton.isVisible())
        layoutButtonPair (confirmButton, cancelButton, w, h - buttonRowInset);
    else
        confirmButton.setBounds ((w - buttonWidth) / 2, h - buttonRowInset, buttonWidth, buttonHeight);
}

void wireConfirmContent (QelModalContent* content, juce::Component* host, std::function<void (int)> closeFn)
{
    auto* confirm = dynamic_cast<ConfirmContent*> (content);

    if (confirm == nullptr || host == nullptr)
        return;

    bindDialogButtons (confirm->confirmButton, confirm->cancelButton, closeFn);
    host->setLookAndFeel (&confirm->dialogLookAndFeel);
}
} // namespace QelDialog
