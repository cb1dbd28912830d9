/*
 * Builds the A/B slot menu from four BarButton rows that share one style and stack top to bottom,
 * with only the outer corners rounded. Clicking a row runs the caller's action, then closes the
 * enclosing CallOutBox if the menu still exists. The destructor clears the rows' click handlers.
 */
#include "editor/QelStateMenu.h"

#include "kit/Fonts.h"

namespace
{
constexpr int rowHeight = 32;
constexpr int rowTextInset = 16;
constexpr float rowCornerRadius = 12.0f;
} // namespace

juce::FontOptions QelStateMenu::montserratRowFont()
{
    return montserratFont (18.0f);
}

QelStateMenu::QelStateMenu (const juce::String& copyAcrossText, bool pasteAvailable,
                            std::function<void()> onCopyAcross, std::function<void()> onCopyState,
                            std::function<void()> onPasteState, std::function<void()> onResetToDefault)
    : copyAcrossRow (copyAcrossText, juce::Font (montserratRowFont()))
{
    setOpaque (false);

    setupRow (copyAcrossRow, std::move (onCopyAcross));
    setupRow (copyStateRow, std::move (onCopyState));
    setupRow (pasteStateRow, std::move (onPasteState));
    setupRow (resetRow, std::move (onResetToDefault));

    // The four rows read as one rounded block.
    copyAcrossRow.setRoundedCorners (true, true, false, false);
    copyStateRow.setRoundedCorners (false, false, false, false);
    pasteStateRow.setRoundedCorners (false, false, false, false);
    resetRow.setRoundedCorners (false, false, true, true);

    // Greyed out when the caller reports nothing to paste.
    pasteStateRow.setEnabled (pasteAvailable);

    setSize (menuWidth, menuHeight);
}

QelStateMenu::~QelStateMenu()
{
    for (auto* row : { &copyAcrossRow, &copyStateRow, &pasteStateRow, &resetRow })
        row->onClick = nullptr;
}

void QelStateMenu::setupRow (BarButton& row, std::function<void()> action)
{
    addAndMakeVisible (row);
    row.setLightText (true);
    row.setHoverFill (true);
    row.setJustification (juce::Justification::centredLeft);
    row.setTextInset (rowTextInset);
    row.setCornerRadius (rowCornerRadius);

    // A SafePointer rather than a raw this: if the action deletes the menu, getComponent then
    // returns null and no dismiss is tried.
    row.onClick = [safeMenu = juce::Component::SafePointer<QelStateMenu> (this), action = std::move (action)]
    {
        // Copies: the action may take the menu, and with it this function, down.
        const auto menuPointer = safeMenu;
        const auto rowAction = action;

        if (rowAction)
            rowAction();

        if (auto* menu = menuPointer.getComponent())
            if (auto* box = menu->findParentComponentOfClass<juce::CallOutBox>())
                box->dismiss();
    };
}

// Nothing of its own to draw; at 128 pixels high, the four 32-pixel rows cover the whole menu.
void QelStateMenu::paint (juce::Graphics&)
{
}

void QelStateMenu::resized()
{
    auto area = getLocalBounds();

    // Each row takes up to 32 pixels from what remains; on a shorter menu the last rows shrink,
    // down to zero height.
    for (auto* row : { &copyAcrossRow, &copyStateRow, &pasteStateRow, &resetRow })
        row->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), rowHeight)));
}
