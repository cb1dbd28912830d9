#pragma once

#include "editor/dialog/QelDialogLookAndFeel.h"

namespace QelDialog
{
/** The base of every dialog panel: a dark rounded glass panel that owns the look-and-feel its
    host borrows while the dialog is open. */
class QelModalContent : public juce::Component
{
public:
    QelModalContent();
    ~QelModalContent() override;

    void paint (juce::Graphics& g) override;

    /** Whether plain Return on the host accepts the dialog. */
    virtual bool acceptsReturnKey() const;

    /** Animation step, called by the host's timer with the current millisecond counter. */
    virtual void tick (juce::uint32 nowMs);

    /** The child that takes what is typed while the dialog is open, or null when the host itself
        takes the keys. */
    virtual juce::Component* keyTarget();

    QelDialog::LookAndFeel dialogLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelModalContent)
};
} // namespace QelDialog
