#pragma once

#include "kit/PanelPainter.h"

namespace QelDialog
{
/** The width in whole pixels of `text` on one line in `font`; blanks at the ends add nothing. */
int measureTextWidth (const juce::String& text, const juce::FontOptions& font);

/** A dialog-like panel tinted by `accent` (its alpha is ignored). */
PanelStyle dialogPanelStyle (juce::Colour accent);
} // namespace QelDialog
