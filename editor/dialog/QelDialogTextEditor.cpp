/*
 * A TextEditor whose Return runs a replaceable handler, falling back to JUCE's own handling.
 */
#include "editor/dialog/QelDialogTextEditor.h"

namespace QelDialog
{
QelDialogTextEditor::QelDialogTextEditor()
    : juce::TextEditor ({}, 0)
{
}

void QelDialogTextEditor::returnPressed()
{
    if (onReturn)
        onReturn();
    else
        juce::TextEditor::returnPressed();
}
} // namespace QelDialog
