/*
 * Builds the text-entry dialog contents: header labels, a prompt, a styled QelDialogTextEditor and
 * CONFIRM/CANCEL buttons at fixed sizes. The constructor routes a single-line field's Return to
 * onAccept. The wire functions, run by showDialog after the host is pushed, bind the buttons to
 * the close function, lend the look-and-feel to the host, focus the field and set onAccept to a
 * posted accept. Return therefore travels returnPressed, onReturn, onAccept, then a posted closeFn
 * (1). PresetNameContent reuses all of this as a single-line field, with a smaller size and its
 * own layout.
 */
#include "editor/dialog/TextInputContent.h"

#include "editor/dialog/DialogLayout.h"
#include "kit/Palette.h"

namespace QelDialog
{
namespace
{
constexpr int textInputWidth = 480;
constexpr int textInputHeight = 384;
constexpr int presetNameWidth = 480;
constexpr int presetNameHeight = 192;
constexpr int headerHeight = 48;
constexpr int promptHeight = 40;
constexpr int singleLineFieldHeight = 32;
constexpr int multiLineReserve = 160;  // header, prompt and buttons around a multi-line field
constexpr int namePromptHeight = 16;
constexpr int nameBlockHeight = 60;    // prompt, gap and field of the name dialog

const auto fieldBackground = Palette::charcoal;
const auto selectionColour = Palette::accent.withAlpha ((juce::uint8) 0x42);
const auto caretColour = Palette::accent;
const juce::Colour thumbColour { 0x80ffffff };
const auto trackColour = Palette::graphite;

void styleField (QelDialogTextEditor& field, bool singleLine, const juce::String& initialText)
{
    field.setVisible (true);
    // The second argument is word wrap, so a multi-line field also wraps and a single-line one
    // does neither.
    field.setMultiLine (! singleLine, ! singleLine);
    field.setReturnKeyStartsNewLine (! singleLine);
    field.setFont (juce::Font (montserratFont (16.0f)));
    field.setText (initialText, true);

    field.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    field.setColour (juce::TextEditor::textColourId, dialogWhite);
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::highlightColourId, selectionColour);
    field.setColour (juce::TextEditor::highlightedTextColourId, dialogWhite);
    field.setColour (juce::CaretComponent::caretColourId, caretColour);
    field.setColour (juce::ScrollBar::thumbColourId, thumbColour);
    field.setColour (juce::ScrollBar::trackColourId, trackColour);

    field.setJustification (juce::Justification::centred);
    field.setPopupMenuEnabled (true);
}

/* Return in the field accepts the dialog, but the accept must not run inside the field's key
   handling: the result deletes the dialog, field included, and JUCE's TextEditor::keyPressed
   still reads the field after returnPressed. So the close is posted, as the host's keys are. */
std::function<void()> postedAccept (const std::function<void (int)>& closeFn)
{
    // Both the closeFn copy and the posted lambda hold the function by value. Two quick Returns
    // post two calls, and the close function's flag lets only the first through.
    return [closeFn]
    {
        if (closeFn && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync ([closeFn] { closeFn (1); });
    };
}
} // namespace

TextInputContent::TextInputContent (const juce::String& title, const juce::String& prompt,
                                    const juce::String& initialText, bool isSingleLine)
    : confirmButton ("CONFIRM", juce::Font (montserratFont (16.0f))),
      cancelButton ("CANCEL", juce::Font (montserratFont (16.0f))),
      singleLine (isSingleLine)
{
    initHeaderLabels (*this, brandLabel, titleLabel, title);
    initTextLabel (*this, promptLabel, prompt, montserratFont (16.0f));

    // The field is added hidden; styleField makes it visible.
    addChildComponent (textEditor);
    styleField (textEditor, singleLine, initialText);

    initDialogButton (*this, confirmButton, "CONFIRM");
    initDialogButton (*this, cancelButton, "CANCEL");

    // Only a single-line field takes over Return; a multi-line field keeps JUCE's handling, where
    // Return starts a new line.
    if (singleLine)
    {
        // onAccept is read when Return is pressed, so setting it later in a wire function takes
        // effect without touching the field; until then Return does nothing.
        textEditor.onReturn = [this]
        {
            if (onAccept)
                onAccept();
        };
    }

    // setSize triggers resized. Inside this constructor that is always TextInputContent::resized,
    // even for a PresetNameContent.
    setSize (textInputWidth, textInputHeight);
}

void TextInputContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Each band is clamped to the height left, so a short panel gets zero-size bounds rather than
    // negative ones. At 480x384: header 48, prompt 40, so y is 88; a multi-line field is 432 wide
    // and min(296, 224) - 12 = 212 tall at y 94.
    const auto headerH = juce::jmin (h, headerHeight);
    auto rest = h - headerH;

    layoutHeader (brandLabel, titleLabel, w, headerH);

    const auto promptH = juce::jmin (rest, promptHeight);
    promptLabel.setBounds (12, headerH + 6, juce::jmax (0, w - 24), juce::jmax (0, promptH - 12));
    rest -= promptH;
    const auto y = headerH + promptH;

    const auto fieldW = juce::jmax (0, w - 48);

    if (singleLine)
        textEditor.setBounds (24, y, fieldW, juce::jmax (0, juce::jmin (rest, singleLineFieldHeight)));
    else
        textEditor.setBounds (24, y + 6, fieldW, juce::jmax (0, juce::jmin (rest, h - multiLineReserve) - 12));

    // The buttons sit relative to buttonRowInset above the bottom edge, not below the field.
    layoutButtonPair (confirmButton, cancelButton, w, h - buttonRowInset);
}

bool TextInputContent::acceptsReturnKey() const
{
    // A multi-line dialog does not accept on plain Return, so the key can start a line in the
    // field.
    return singleLine;
}

juce::Component* TextInputContent::keyTarget()
{
    // While the dialog is open, typing goes to the field in both modes.
    return &textEditor;
}

PresetNameContent::PresetNameContent (const juce::String& title, const juce::String& prompt, const juce::String& initialText)
    : TextInputContent (title, prompt, initialText, true)
{
    // This replaces the base size of 480x384, and now PresetNameContent::resized lays out the
    // children.
    setSize (presetNameWidth, presetNameHeight);
    promptLabel.setFont (juce::Font (montserratFont (15.0f)));
}

void PresetNameContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto headerH = juce::jmin (h, headerHeight);
    // Prompt at +6 with height 16, a 6 px gap, then the field at +28 with height 32 makes the 60
    // px block. If 100 px lie between header and buttons, gap is (100 - 60) / 2 = 20; under 60 px
    // it is 0, and the block sits right under the header.
    const auto buttonsY = h - buttonRowInset;

    // Centres the block of prompt and field between the header and the buttons.
    const auto gap = juce::jmax (0, (juce::jmax (0, buttonsY - headerH) - nameBlockHeight) / 2);

    layoutHeader (brandLabel, titleLabel, w, headerH);
    promptLabel.setBounds (12, headerH + 6 + gap, juce::jmax (0, w - 24), namePromptHeight);
    textEditor.setBounds (24, headerH + 28 + gap, juce::jmax (0, w - 48), singleLineFieldHeight);
    layoutButtonPair (confirmButton, cancelButton, w, buttonsY);
}

void wireTextInputContent (QelModalContent* content, juce::Component* host, std::function<void (int)> closeFn)
{
    // With the wrong content type or no host, nothing is wired.
    auto* input = dynamic_cast<TextInputContent*> (content);

    if (input == nullptr || host == nullptr)
        return;

    bindDialogButtons (input->confirmButton, input->cancelButton, closeFn);
    // The look-and-feel lives in the content, which the host owns, and the content inherits it
    // from the host.
    host->setLookAndFeel (&input->dialogLookAndFeel);

    input->textEditor.setReadOnly (false);
    input->textEditor.setPopupMenuEnabled (true);
    input->textEditor.grabKeyboardFocus();

    // This is true only for single-line fields, so a multi-line dialog's onAccept stays empty.
    if (input->acceptsReturnKey())
        input->onAccept = postedAccept (closeFn);
}

void wirePresetNameContent (QelModalContent* content, juce::Component* host, std::function<void (int)> closeFn)
{
    auto* name = dynamic_cast<PresetNameContent*> (content);

    if (name == nullptr || host == nullptr)
        return;

    bindDialogButtons (name->confirmButton, name->cancelButton, closeFn);
    host->setLookAndFeel (&name->dialogLookAndFeel);

    auto& field = name->textEditor;
    field.grabKeyboardFocus();
    field.setCaretPosition (0);
    // Caret first, then the highlight over all characters; for empty initial text the range is {0,
    // 0} and nothing is selected.
    field.setHighlightedRegion ({ 0, field.getTotalNumChars() });
    // A PresetNameContent is always single-line, so Return always accepts here.
    name->onAccept = postedAccept (closeFn);
}
} // namespace QelDialog
