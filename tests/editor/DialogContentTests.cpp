// The dialog contents, their look, and the host's keys, without an editor around them.

#include "editor/dialog/DialogStyle.h"
#include "editor/dialog/EmbeddedDialogHost.h"
#include "editor/dialog/QelDialog.h"
#include "kit/KitTestSupport.h"
#include "kit/Palette.h"
#include "support/Keys.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <optional>

using namespace QelDialog;
using kittest::near;
using kittest::paintToImage;
using testing_support::pumpMessages;

namespace
{
using Rect = juce::Rectangle<int>;

using testing_support::escapeKey;
using testing_support::returnKey;
using testing_support::ctrlReturnKey;

/** A close function that records its results, and what it needs to act like the real one: when
    `hostToDelete` is set it deletes the host before recording, as the delivery of a result does.
    The record lives in the closure itself, so a closure that is freed while it runs shows up. */
struct CloseRecorder
{
    // Shared rather than held by value, so that every closure made by closeFn copies the same
    // pointer and keeps the vector alive on its own; results from the host's close and from the
    // wiring's close land in one list, in order.
    std::shared_ptr<std::vector<int>> results = std::make_shared<std::vector<int>>();
    // Points at the WiredHost's own unique_ptr; null means a close only records. It is read when
    // closeFn builds a closure, so it must be set before the closures are made.
    std::unique_ptr<EmbeddedDialogHost>* hostToDelete = nullptr;

    // Each call returns a new closure, but all of them push into the same shared vector.
    std::function<void (int)> closeFn() const
    {
        return [record = results, owner = hostToDelete] (int result)
        {
            // Deleting the host first mirrors a real close, where the delivery of a result tears
            // down the dialog before anything else runs.
            if (owner != nullptr)
                owner->reset();

            record->push_back (result);
        };
    }
};

/** A host over an editor-sized area, holding `content`, wired by `wire` to a recorder. */
struct WiredHost
{
    // Declared before host, so the host is destroyed first and any close it delivers on the way
    // out still finds the recorder alive.
    CloseRecorder recorder;
    std::unique_ptr<EmbeddedDialogHost> host;
    // Owned by host: taken as a raw pointer before the unique_ptr is moved away, and left dangling
    // once a close has reset host.
    QelModalContent* content = nullptr;

    WiredHost (std::unique_ptr<QelModalContent> c,
               void (*wire) (QelModalContent*, juce::Component*, std::function<void (int)>),
               bool deleteHostOnClose = false)
    {
        content = c.get();

        // Set before closeFn is called below, because each closure captures hostToDelete's value
        // when it is made; setting it later would leave both closures unable to delete the host.
        if (deleteHostOnClose)
            recorder.hostToDelete = &host;

        // 512 by 528 stands for the editor's area; the host centres its content in it, e.g. a 480
        // by 192 content lands at (16, 168).
        host = std::make_unique<EmbeddedDialogHost> (std::move (c), recorder.closeFn());
        host->setBounds (0, 0, 512, 528);

        // A null wire leaves the content's own buttons unbound, so only the host's keys can close
        // it; the key tests rely on that.
        if (wire != nullptr)
            wire (content, host.get(), recorder.closeFn());
    }

    // A reference into the shared vector, so it stays readable after host has been reset.
    const std::vector<int>& results() const { return *recorder.results; }
};

// A real click as JUCE delivers it: down then up over the button.
void click (BarButton& button)
{
    // Down then up at the button's centre, so both events fall inside it as a real click would.
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    button.mouseDown (kittest::mouseEvent (button, centre));
    button.mouseUp (kittest::mouseEvent (button, centre));
}

juce::String textOf (const juce::Button& b) { return b.getButtonText(); }
} // namespace

// Each expected rectangle is x, y, width, height. Buttons are 128 wide with 20 between them, so a
// pair spans 276 and starts at (480 - 276) / 2 = 102; a single button starts at (480 - 128) / 2 =
// 176. Their top sits 44 above the bottom: 180 - 44 = 136, 384 - 44 = 340, 192 - 44 = 148.
TEST (DialogContents, layoutAtTheirOwnSizesAndSqueezed)
{
    // The header (brand, then title) fills x 12 .. W - 12; below it the message or prompt, the
    // field and the buttons. Squeezed contents clamp sizes at 0 and may place things off the top.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<QelModalContent>()> make;
        std::optional<juce::Point<int>> squeezeTo;
        Rect header, text, field, confirm;
        std::optional<Rect> cancel;
    };

    const auto confirm2 = [] { return makeConfirmContent ("Delete Preset", "Sure?", "Delete", "Cancel"); };
    const auto confirm1 = [] { return makeConfirmContent ("Error", "Could not save.", "OK", ""); };
    const auto multi = [] { return makeTextInputContent ("Notes", "Type", "abc", false); };
    const auto single = [] { return makeTextInputContent ("Name", "Type", "abc", true); };
    const auto name = [] { return makePresetNameContent ("Save Preset", "Enter a name", "Kick"); };

    // The squeezed rows follow the same arithmetic: a 60 by 30 confirm puts the pair at (60 - 276)
    // / 2 = -108 and 30 - 44 = -14, and its header is 60 - 24 = 36 wide.
    const Case cases[] = {
        { "confirm, two buttons", confirm2, {}, { 12, 6, 456, 28 }, { 14, 46, 452, 68 }, {}, { 102, 136, 128, 32 }, Rect { 250, 136, 128, 32 } },
        { "confirm, one button", confirm1, {}, { 12, 6, 456, 28 }, { 14, 46, 452, 68 }, {}, { 176, 136, 128, 32 }, std::nullopt },
        { "text input", multi, {}, { 12, 6, 456, 36 }, { 12, 54, 456, 28 }, { 24, 94, 432, 212 }, { 102, 340, 128, 32 }, Rect { 250, 340, 128, 32 } },
        { "single-line text input", single, {}, { 12, 6, 456, 36 }, { 12, 54, 456, 28 }, { 24, 88, 432, 32 }, { 102, 340, 128, 32 }, Rect { 250, 340, 128, 32 } },
        { "preset name", name, {}, { 12, 6, 456, 36 }, { 12, 74, 456, 16 }, { 24, 96, 432, 32 }, { 102, 148, 128, 32 }, Rect { 250, 148, 128, 32 } },
        { "confirm squeezed", confirm2, juce::Point<int> { 60, 30 }, { 12, 6, 36, 18 }, { 14, 36, 32, 0 }, {}, { -108, -14, 128, 32 }, Rect { 40, -14, 128, 32 } },
        { "text input squeezed", multi, juce::Point<int> { 200, 100 }, { 12, 6, 176, 36 }, { 12, 54, 176, 28 }, { 24, 94, 152, 0 }, { -38, 56, 128, 32 }, Rect { 110, 56, 128, 32 } },
        { "preset name squeezed", name, juce::Point<int> { 300, 60 }, { 12, 6, 276, 36 }, { 12, 54, 276, 16 }, { 24, 76, 252, 32 }, { 12, 16, 128, 32 }, Rect { 160, 16, 128, 32 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto content = c.make();

        // Resizing after construction makes the content lay itself out again at the squeezed size
        // before any bounds are read.
        if (c.squeezeTo)
            content->setSize (c.squeezeTo->x, c.squeezeTo->y);

        juce::Label *brand, *title, *text;
        juce::Component* field = nullptr;
        BarButton *ok, *cancel;

        // Confirm contents carry a message label; every other case here is a text input, including
        // the preset name content, which is cast as a TextInputContent throughout this file.
        if (auto* cc = dynamic_cast<ConfirmContent*> (content.get()))
        {
            brand = &cc->brandLabel; title = &cc->titleLabel; text = &cc->messageLabel;
            ok = &cc->confirmButton; cancel = &cc->cancelButton;
        }
        else
        {
            auto* tc = dynamic_cast<TextInputContent*> (content.get());
            // Stops this case if the content is neither kind, since the pointers below would be
            // unset.
            ASSERT_NE (tc, nullptr);
            brand = &tc->brandLabel; title = &tc->titleLabel; text = &tc->promptLabel;
            field = &tc->textEditor; ok = &tc->confirmButton; cancel = &tc->cancelButton;
        }

        // The brand is as wide as its text (cut to the header) and the title takes the rest.
        const auto brandW = juce::jmin (measureTextWidth ("qelvox  |", montserratBoldFont (16.0f)), c.header.getWidth());
        EXPECT_EQ (brand->getBounds(), c.header.withWidth (brandW));
        EXPECT_EQ (title->getBounds(), c.header.withTrimmedLeft (brandW));
        EXPECT_EQ (text->getBounds(), c.text);

        // Only text inputs have a field; for confirm contents it stays null and its bounds are not
        // checked.
        if (field != nullptr)
        {
            EXPECT_EQ (field->getBounds(), c.field);
        }

        EXPECT_EQ (ok->getBounds(), c.confirm);
        // A case with no cancel rectangle expects the cancel button hidden rather than placed.
        EXPECT_EQ (cancel->isVisible(), c.cancel.has_value());

        if (c.cancel)
        {
            EXPECT_EQ (cancel->getBounds(), *c.cancel);
        }
    }
}

// An empty confirm text falls back to OK and an empty cancel text hides the cancel button; button
// texts show upper-cased. Only the multi-line input refuses Return.
TEST (DialogContents, sizesTextsAndReturnKey)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<QelModalContent> content;
        int width, height;
        const char* confirmText;
        const char* cancelText; // null: the cancel button is hidden
        bool acceptsReturn;
    };

    Case cases[] = {
        { "confirm", makeConfirmContent ("Delete Preset", "m", "Delete", "Cancel"), 480, 180, "DELETE", "CANCEL", true },
        { "confirm, empty texts", makeConfirmContent ("t", "m", "", ""), 480, 180, "OK", nullptr, true },
        { "confirm, confirm only", makeConfirmContent ("t", "m", "Overwrite", ""), 480, 180, "OVERWRITE", nullptr, true },
        { "confirm, default confirm", makeConfirmContent ("t", "m", "", "Keep"), 480, 180, "OK", "KEEP", true },
        { "multi-line input", makeTextInputContent ("t", "p", "x", false), 480, 384, "CONFIRM", "CANCEL", false },
        { "single-line input", makeTextInputContent ("t", "p", "x", true), 480, 384, "CONFIRM", "CANCEL", true },
        { "preset name", makePresetNameContent ("t", "p", "x"), 480, 192, "CONFIRM", "CANCEL", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.content->getWidth(), c.width);
        EXPECT_EQ (c.content->getHeight(), c.height);
        EXPECT_EQ (c.content->acceptsReturnKey(), c.acceptsReturn);

        BarButton *ok, *cancel;
        juce::Label* brand;

        // The comma operator sets all three pointers in one statement.
        if (auto* cc = dynamic_cast<ConfirmContent*> (c.content.get()))
            ok = &cc->confirmButton, cancel = &cc->cancelButton, brand = &cc->brandLabel;
        else
        {
            // No null check, because every case that is not a confirm here is made as a text
            // input.
            auto* tc = dynamic_cast<TextInputContent*> (c.content.get());
            ok = &tc->confirmButton, cancel = &tc->cancelButton, brand = &tc->brandLabel;

            // A single-line field hands Return to the dialog; a multi-line one starts a line.
            EXPECT_EQ (tc->textEditor.isMultiLine(), ! c.acceptsReturn);
            EXPECT_EQ (tc->textEditor.getReturnKeyStartsNewLine(), ! c.acceptsReturn);
            EXPECT_EQ (tc->textEditor.getText(), "x");
        }

        EXPECT_EQ (brand->getText(), "qelvox  |");
        EXPECT_EQ (textOf (*ok), c.confirmText);
        EXPECT_TRUE (ok->isVisible());
        EXPECT_EQ (cancel->isVisible(), c.cancelText != nullptr);

        if (c.cancelText != nullptr)
        {
            EXPECT_EQ (textOf (*cancel), c.cancelText);
        }
    }
}

// Leading and trailing blanks add no width, so an empty or all-space string measures 0.
TEST (DialogStyle, measureTextWidthCountsInkOnly)
{
    const auto font = montserratFont (16.0f);

    EXPECT_EQ (measureTextWidth ({}, font), 0);
    EXPECT_EQ (measureTextWidth ("   ", font), 0);
    EXPECT_EQ (measureTextWidth ("CANCEL  ", font), measureTextWidth ("CANCEL", font));

    const auto ok = measureTextWidth ("OK", font);
    const auto overwrite = measureTextWidth ("OVERWRITE", font);
    EXPECT_GT (ok, 10);
    EXPECT_GT (overwrite, 3 * ok);
    // Doubling the font size must more than add half again to the width, so the measure scales
    // with the font.
    EXPECT_GT (measureTextWidth ("OK", montserratFont (32.0f)), ok * 3 / 2);

    // The brand fits its header with room to spare for a title.
    const auto brand = measureTextWidth ("qelvox  |", montserratBoldFont (16.0f));
    EXPECT_GT (brand, 40);
    EXPECT_LT (brand, 150);
}

// The four colours that follow the accent are checked per case; everything after them is expected
// to be the same for every accent.
TEST (DialogStyle, panelStyleFollowsTheAccent)
{
    struct Case { juce::Colour accent; juce::uint32 secondary, top, bottom; };

    const Case cases[] = {
        { juce::Colours::black, 0x24313131, 0xe6232323, 0xd6000000 },
        { juce::Colours::white, 0x24ffffff, 0xe6ffffff, 0xd6cdcdcd },
        { Palette::slate, 0x246e6e6e, 0xe6646464, 0xd63d3d3d },
        { Palette::accent.withAlpha ((juce::uint8) 0), 0x24db85bc, 0xe6d97cb7, 0xd6aa538a }, // the accent's alpha plays no part
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.accent.toDisplayString (true).toStdString());
        // Built from the accent alone; the content below never changes with it.
        const auto style = dialogPanelStyle (c.accent);
        EXPECT_EQ (style.secondaryShadow.colour.getARGB(), c.secondary);
        EXPECT_EQ (style.fillTop.getARGB(), c.top);
        EXPECT_EQ (style.fillBottom.getARGB(), c.bottom);

        EXPECT_EQ (style.primaryShadow.colour.getARGB(), 0x4c000000u);
        EXPECT_EQ (style.primaryShadow.radius, 36);
        EXPECT_FLOAT_EQ (style.primaryShadow.spread, 5.0f);
        EXPECT_FLOAT_EQ (style.primaryShadow.offsetY, 10.0f);
        EXPECT_EQ (style.secondaryShadow.radius, 24);
        EXPECT_FLOAT_EQ (style.secondaryShadow.spread, 2.0f);
        EXPECT_FLOAT_EQ (style.secondaryShadow.offsetY, 2.0f);
        EXPECT_EQ (style.rimColour.getARGB(), 0x2effffffu);
        EXPECT_EQ (style.sheenColour.getARGB(), 0x08ffffffu);
        EXPECT_EQ (style.shadeColour.getARGB(), 0x2e000000u);
        EXPECT_FLOAT_EQ (style.cornerRadius, 18.0f);
        EXPECT_FLOAT_EQ (style.rimWidth, 1.0f);
    }
}

// The host paints a dim layer over the whole area and the content paints its panel on top.
TEST (DialogPaint, hostDimsTheEditorAndTheContentPaintsItsPanel)
{
    WiredHost dialog (makePresetNameContent ("Save Preset", "Enter a name", "Kick"), wirePresetNameContent);
    auto& name = dynamic_cast<PresetNameContent&> (*dialog.content);
    // Centred: (512 - 480) / 2 = 16 and (528 - 192) / 2 = 168.
    ASSERT_EQ (name.getBounds(), Rect (16, 168, 480, 192)); // centred in 512 x 528

    // Over an opaque white editor the dim layer halves every channel.
    juce::Image image (juce::Image::ARGB, 512, 528, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        // The white fill stands in for the editor beneath the host, so the dim layer's blend can
        // be read off the pixels.
        dialog.host->paintEntireComponent (g, true);
    }

    // Both points lie outside the panel, which ends at y = 360, so only the dim layer shows: white
    // halved to 0x7f.
    EXPECT_TRUE (near (image.getPixelAt (5, 5), juce::Colour (0xff7f7f7f), 2));
    EXPECT_TRUE (near (image.getPixelAt (256, 520), juce::Colour (0xff7f7f7f), 2));

    // The panel's rounded corner lets the dim layer through; its inside is the dark glass.
    EXPECT_TRUE (near (image.getPixelAt (16, 168), juce::Colour (0xff7f7f7f), 8));
    // 240 across and 60 down from the panel's origin is well inside the panel, away from the field
    // and buttons.
    EXPECT_LT (image.getPixelAt (16 + 240, 168 + 60).getBrightness(), 0.2f);

    // The field is a charcoal box with corners of 12 and, unfocused, no white rim.
    const auto field = name.textEditor.getBounds() + name.getPosition();
    EXPECT_TRUE (near (image.getPixelAt (field.getX() + 3, field.getCentreY()), Palette::charcoal, 3));
    // The field's very corner pixel falls outside its rounded box, so it must not read as
    // charcoal, while a point at mid-height near its left edge must.
    EXPECT_FALSE (near (image.getPixelAt (field.getX() + 1, field.getY() + 1), Palette::charcoal, 12));
    EXPECT_TRUE (near (image.getPixelAt (field.getX() + 1, field.getCentreY()), Palette::charcoal, 3));

    // The buttons use the filled style: charcoal with light text.
    const auto cancel = name.cancelButton.getBounds() + name.getPosition();
    EXPECT_TRUE (near (image.getPixelAt (cancel.getX() + 4, cancel.getCentreY()), Palette::charcoal, 3));
}

TEST (DialogHost, layoutAndMouse)
{
    // Declares no size, so it reaches the host as 0 by 0 and takes the default size.
    struct Sized : QelModalContent {};

    // A content without a size gets 480 by 384; positions truncate toward zero.
    EmbeddedDialogHost unsized (std::make_unique<Sized>(), {});
    unsized.setBounds (0, 0, 511, 527);
    // (511 - 480) / 2 = 15 and (527 - 384) / 2 = 71, each truncated from 15.5 and 71.5.
    EXPECT_EQ (unsized.content->getBounds(), Rect (15, 71, 480, 384));

    EmbeddedDialogHost small (makeConfirmContent ("t", "m", "", ""), {});
    small.setBounds (0, 0, 300, 100);
    // Larger than its host, the content is centred with negative offsets: (300 - 480) / 2 = -90
    // and (100 - 180) / 2 = -40.
    EXPECT_EQ (small.content->getBounds(), Rect (-90, -40, 480, 180));
    EXPECT_EQ (small.content->getParentComponent(), &small);
    EXPECT_TRUE (small.content->isVisible());

    // Clicks anywhere stop at the host, and a click on the dim layer keeps the focus where it is.
    bool interceptsSelf = false, interceptsChildren = false;
    small.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_TRUE (interceptsSelf);
    EXPECT_TRUE (interceptsChildren);
    // The host still wants focus so that it receives keys, but a click on it leaves focus where it
    // was.
    EXPECT_FALSE (small.getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (small.getWantsKeyboardFocus());
    EXPECT_FALSE (small.isOpaque());

    // A null content is allowed: the host adds no child and laying out does nothing.
    EmbeddedDialogHost empty (nullptr, {});
    empty.setBounds (0, 0, 100, 100);
    EXPECT_EQ (empty.getNumChildComponents(), 0);
}

TEST (DialogHost, ticksItsContentFromItsTimer)
{
    struct Ticking : QelModalContent
    {
        std::vector<juce::uint32> stamps;
        void tick (juce::uint32 nowMs) override { stamps.push_back (nowMs); }
    };

    auto content = std::make_unique<Ticking>();
    auto& ticking = *content;
    EmbeddedDialogHost host (std::move (content), {});

    const auto start = juce::Time::getMillisecondCounter();

    // Up to 100 rounds of pumping, stopping as soon as two ticks have come in.
    for (int i = 0; i < 100 && ticking.stamps.size() < 2; ++i)
        pumpMessages (10);

    // The stamps are millisecond-counter readings taken at each tick.
    ASSERT_GE (ticking.stamps.size(), 2u);
    EXPECT_GE (ticking.stamps.front(), start);
    EXPECT_GE (ticking.stamps.back(), ticking.stamps.front());
    EXPECT_LE (ticking.stamps.back(), juce::Time::getMillisecondCounter());
}

TEST (DialogHost, keysPostOneResult)
{
    // Escape always cancels; Return accepts where the content takes it, Ctrl+Return everywhere;
    // other keys go on to the editor. The result arrives only when the message loop runs.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<QelModalContent>()> make;
        juce::KeyPress key;
        bool handled;
        std::optional<int> result;
    };

    const auto confirm = [] { return makeConfirmContent ("t", "m", "OK", ""); };
    const auto multi = [] { return makeTextInputContent ("t", "p", "", false); };
    const auto single = [] { return makeTextInputContent ("t", "p", "", true); };
    // Yields a null content, so the host has nothing to ask whether it takes Return.
    const auto none = [] { return std::unique_ptr<QelModalContent>(); };

    const Case cases[] = {
        { "confirm, Escape", confirm, escapeKey, true, 0 },
        { "confirm, Shift+Escape", confirm, juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), true, 0 },
        { "confirm, Return", confirm, returnKey, true, 1 },
        { "confirm, Ctrl+Return", confirm, ctrlReturnKey, true, 1 },
        { "confirm, a letter", confirm, juce::KeyPress ('a', {}, 'a'), false, std::nullopt },
        { "confirm, Space", confirm, juce::KeyPress (juce::KeyPress::spaceKey), false, std::nullopt },
        { "multi-line, Return", multi, returnKey, false, std::nullopt },
        { "multi-line, Ctrl+Return", multi, ctrlReturnKey, true, 1 },
        { "multi-line, Escape", multi, escapeKey, true, 0 },
        { "single-line, Return", single, returnKey, true, 1 },
        { "no content, Return", none, ctrlReturnKey, false, std::nullopt },
        { "no content, Escape", none, escapeKey, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WiredHost dialog (c.make(), nullptr);

        // The return value says whether the key was consumed; a result must not have been
        // delivered yet.
        EXPECT_EQ (dialog.host->keyPressed (c.key), c.handled);
        EXPECT_TRUE (dialog.results().empty()) << "delivered inside the key press";

        // Delivers any result the key press posted.
        pumpMessages (5);

        if (c.result)
        {
            EXPECT_EQ (dialog.results(), std::vector<int> { *c.result });
        }
        else
        {
            EXPECT_TRUE (dialog.results().empty());
        }
    }
}

// If the host still used the content's look-and-feel after the content died, a sanitizer build
// would catch it here.
TEST (DialogHost, deletingTheHostLetsGoOfTheContentsLookAndFeel)
{
    // The host borrows the content's look-and-feel; the content dies inside the host's destructor.
    for (auto wire : { wireConfirmContent, wireTextInputContent, wirePresetNameContent })
    {
        auto content = wire == wireConfirmContent ? makeConfirmContent ("t", "m", "", "")
                     : wire == wireTextInputContent ? makeTextInputContent ("t", "p", "", false)
                                                    : makePresetNameContent ("t", "p", "");
        // Taken before the move, so it can be compared with what the host uses.
        auto* lnf = &content->dialogLookAndFeel;
        WiredHost dialog (std::move (content), wire);
        EXPECT_EQ (&dialog.host->getLookAndFeel(), lnf);
        dialog.host.reset();
        // Destroying the host delivers no result.
        EXPECT_TRUE (dialog.results().empty());
    }
}

TEST (DialogWiring, buttonsCloseWithTheirResult)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<QelModalContent>()> make;
        void (*wire) (QelModalContent*, juce::Component*, std::function<void (int)>);
    };

    const Case cases[] = {
        { "confirm", [] { return makeConfirmContent ("t", "m", "Yes", "No"); }, wireConfirmContent },
        { "text input", [] { return makeTextInputContent ("t", "p", "", false); }, wireTextInputContent },
        { "preset name", [] { return makePresetNameContent ("t", "p", ""); }, wirePresetNameContent },
    };

    for (const auto& c : cases)
    {
        // 1 clicks the confirm button and 0 clicks cancel; each expects that same number as the
        // only result.
        for (const auto result : { 1, 0 })
        {
            SCOPED_TRACE (std::string (c.name) + (result == 1 ? ", confirm" : ", cancel"));

            // The close deletes the host, and with it the button whose handler is running.
            WiredHost dialog (c.make(), c.wire, true);
            auto* content = dialog.content;
            // The preset name content is reached through its TextInputContent base, as in the
            // other tests.
            auto* ok = dynamic_cast<ConfirmContent*> (content) != nullptr ? &dynamic_cast<ConfirmContent*> (content)->confirmButton
                                                                          : &dynamic_cast<TextInputContent*> (content)->confirmButton;
            auto* cancel = dynamic_cast<ConfirmContent*> (content) != nullptr ? &dynamic_cast<ConfirmContent*> (content)->cancelButton
                                                                              : &dynamic_cast<TextInputContent*> (content)->cancelButton;

            click (result == 1 ? *ok : *cancel);

            // The close reset the host from inside the button's own handler, and the click
            // finished without touching it again.
            EXPECT_EQ (dialog.host, nullptr);
            EXPECT_EQ (dialog.results(), std::vector<int> { result });
        }
    }
}

// Every call pairs a content with the wrong wire or passes a null content or host; each must leave
// the content unbound and the host's look-and-feel untouched.
TEST (DialogWiring, wrongContentOrNoHostLeavesEverythingUnbound)
{
    auto confirm = makeConfirmContent ("t", "m", "", "");
    auto text = makeTextInputContent ("t", "p", "", true);
    auto name = makePresetNameContent ("t", "p", "abc");
    juce::Component host;
    CloseRecorder recorder;

    wireConfirmContent (text.get(), &host, recorder.closeFn());
    wireTextInputContent (confirm.get(), &host, recorder.closeFn());
    // A plain text input is not a preset name content, so the preset name wiring must refuse it.
    wirePresetNameContent (text.get(), &host, recorder.closeFn());
    wireConfirmContent (confirm.get(), nullptr, recorder.closeFn());
    wireTextInputContent (text.get(), nullptr, recorder.closeFn());
    wirePresetNameContent (name.get(), nullptr, recorder.closeFn());
    wireConfirmContent (nullptr, &host, recorder.closeFn());

    auto& cc = dynamic_cast<ConfirmContent&> (*confirm);
    auto& tc = dynamic_cast<TextInputContent&> (*text);
    auto& nc = dynamic_cast<PresetNameContent&> (*name);
    EXPECT_FALSE (cc.confirmButton.onClick);
    EXPECT_FALSE (tc.confirmButton.onClick);
    EXPECT_FALSE (tc.onAccept);
    EXPECT_FALSE (nc.onAccept);
    // The host still uses the default look-and-feel, so no wiring call borrowed the content's.
    EXPECT_EQ (&host.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

TEST (DialogFields, returnInASingleLineFieldAcceptsAfterTheKeyHandling)
{
    // The close deletes the host, field included, so it must wait until the field's own
    // keyPressed has returned.
    for (auto wire : { wireTextInputContent, wirePresetNameContent })
    {
        auto content = wire == wireTextInputContent ? makeTextInputContent ("t", "p", "Snare", true)
                                                    : makePresetNameContent ("t", "p", "Snare");
        WiredHost dialog (std::move (content), wire, true);
        auto& field = dynamic_cast<TextInputContent&> (*dialog.content).textEditor;

        // The field consumes Return but must not close now: the close deletes the field while its
        // keyPressed is still running.
        EXPECT_TRUE (field.keyPressed (returnKey));
        EXPECT_NE (dialog.host, nullptr);
        EXPECT_TRUE (dialog.results().empty());

        // Pumping delivers the posted accept: the host is deleted and the result is 1.
        pumpMessages (5);
        EXPECT_EQ (dialog.host, nullptr);
        EXPECT_EQ (dialog.results(), std::vector<int> { 1 });
    }
}

TEST (DialogFields, multiLineReturnStartsALineAndEscapeStaysInTheField)
{
    WiredHost dialog (makeTextInputContent ("t", "p", "one", false), wireTextInputContent);
    auto& field = dynamic_cast<TextInputContent&> (*dialog.content).textEditor;
    // Caret at the end, so Return appends a line break after "one".
    field.moveCaretToEnd();

    EXPECT_TRUE (field.keyPressed (returnKey));
    EXPECT_TRUE (field.keyPressed (juce::KeyPress ('t', {}, 't')));
    EXPECT_EQ (field.getText(), "one\nt");

    // The field keeps Escape for itself; Ctrl+Return is not its key and goes on to the host.
    EXPECT_TRUE (field.keyPressed (escapeKey));
    // Returns false, so the key goes on to the host instead of closing from inside the field.
    EXPECT_FALSE (field.keyPressed (ctrlReturnKey));
    EXPECT_EQ (field.getText(), "one\nt");

    pumpMessages (5);
    // Neither key typed into the field posted a result.
    EXPECT_TRUE (dialog.results().empty());

    // Sent to the host directly, as the unconsumed key would reach it; Ctrl+Return accepts even
    // though this field keeps plain Return.
    EXPECT_TRUE (dialog.host->keyPressed (ctrlReturnKey));
    pumpMessages (5);
    EXPECT_EQ (dialog.results(), std::vector<int> { 1 });
}

TEST (DialogFields, presetNameSelectsItsInitialText)
{
    WiredHost dialog (makePresetNameContent ("Save Preset", "Enter a name", "My Kick"), wirePresetNameContent);
    auto& field = dynamic_cast<PresetNameContent&> (*dialog.content).textEditor;

    // 0 to 7 covers all of "My Kick", so the first typed letter replaces the whole name.
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 7));
    EXPECT_TRUE (field.keyPressed (juce::KeyPress ('S', {}, 'S')));
    EXPECT_EQ (field.getText(), "S");
}
