#pragma once

// Pieces that the dialog contents share: their header row, their labels and their row of
// 128 by 32 buttons near the bottom edge.

#include "editor/dialog/DialogStyle.h"
#include "kit/BarButton.h"
#include "kit/Fonts.h"
#include "kit/Palette.h"

#include <functional>

namespace QelDialog
{
inline constexpr int buttonWidth = 128;
inline constexpr int buttonHeight = 32;
inline constexpr int buttonRowInset = 44; // from the content's bottom edge to the buttons' top
inline constexpr int buttonPairWidth = 276;
inline constexpr int secondButtonOffset = 148;

inline const juce::Colour dialogCream = Palette::cream;
inline const juce::Colour dialogWhite { 0xffffffff };
inline const juce::String brandText { "qelvox  |" };

inline void initLabel (juce::Component& parent, juce::Label& label, const juce::String& text,
                       const juce::FontOptions& font, juce::Colour colour, juce::Justification justification)
{
    label.setVisible (true);
    parent.addChildComponent (label);
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (font));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

inline void initHeaderLabels (juce::Component& parent, juce::Label& brand, juce::Label& title, const juce::String& titleText)
{
    initLabel (parent, brand, brandText, montserratBoldFont (16.0f), dialogCream, juce::Justification::centredLeft);
    initLabel (parent, title, titleText, montserratFont (16.0f), dialogCream, juce::Justification::centredLeft);
}

inline void initTextLabel (juce::Component& parent, juce::Label& label, const juce::String& text, const juce::FontOptions& font)
{
    initLabel (parent, label, text, font, dialogWhite, juce::Justification::centred);
}

inline void initDialogButton (juce::Component& parent, BarButton& button, const juce::String& text)
{
    button.setVisible (true);
    parent.addChildComponent (button);
    button.setButtonText (text);
    button.setLightText (true);
    button.useFilledStyle();
    button.useAccentHover();
}

/** The brand text, cut to the header's width, then the title beside it. */
inline void layoutHeader (juce::Label& brand, juce::Label& title, int width, int headerHeight)
{
    const auto hw = juce::jmax (0, width - 24);
    const auto hh = juce::jmax (0, headerHeight - 12);
    const auto brandW = juce::jmin (measureTextWidth (brand.getText(), montserratBoldFont (16.0f)), hw);
    brand.setBounds (12, 6, brandW, hh);
    title.setBounds (12 + brandW, 6, hw - brandW, hh);
}

/** Two buttons side by side, centred on the content's width, their tops at y. */
inline void layoutButtonPair (juce::Component& first, juce::Component& second, int width, int y)
{
    const auto x0 = (width - buttonPairWidth) / 2;
    first.setBounds (x0, y, buttonWidth, buttonHeight);
    second.setBounds (x0 + secondButtonOffset, y, buttonWidth, buttonHeight);
}

/** Confirm gives 1, cancel 0. Each handler runs its own copy of the close function, because the
    close deletes the button, and with it the handler, before the call returns. */
inline void bindDialogButtons (juce::Button& confirm, juce::Button& cancel, const std::function<void (int)>& closeFn)
{
    confirm.onClick = [closeFn]
    {
        if (auto close = closeFn)
            close (1);
    };

    cancel.onClick = [closeFn]
    {
        if (auto close = closeFn)
            close (0);
    };
}
} // namespace QelDialog
