#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace QelDialog
{
/** A text field whose Return can be taken over by its dialog. */
class QelDialogTextEditor : public juce::TextEditor
{
public:
    QelDialogTextEditor();

    /** Runs onReturn when it is set, else JUCE's default (the return-key command). */
    void returnPressed() override;

    /** Called from inside the field's own key handling: it must not delete the field. */
    std::function<void()> onReturn;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelDialogTextEditor)
};
} // namespace QelDialog
