#pragma once

#include "kit/BarButton.h"

#include <functional>

/** The A/B slot menu: four rows in one rounded block. A row runs its action, then dismisses the
    call-out box the menu sits in. */
class QelStateMenu : public juce::Component
{
public:
    static constexpr int menuWidth = 160;
    static constexpr int menuHeight = 128;

    QelStateMenu (const juce::String& copyAcrossText, bool pasteAvailable,
                  std::function<void()> onCopyAcross, std::function<void()> onCopyState,
                  std::function<void()> onPasteState, std::function<void()> onResetToDefault);
    ~QelStateMenu() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    BarButton copyAcrossRow;
    BarButton copyStateRow { "Copy state", juce::Font (montserratRowFont()) };
    BarButton pasteStateRow { "Paste state", juce::Font (montserratRowFont()) };
    BarButton resetRow { "Reset to default", juce::Font (montserratRowFont()) };

private:
    static juce::FontOptions montserratRowFont();
    void setupRow (BarButton& row, std::function<void()> action);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelStateMenu)
};
