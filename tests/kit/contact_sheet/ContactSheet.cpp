// Draws every control of the interface kit in its main states onto one sheet and writes it as PNG.
// Usage: kit_contact_sheet <output.png>

#include "kit/BarButton.h"
#include "kit/EphemeralOverlay.h"
#include "kit/Fonts.h"
#include "kit/IOVerticalSlider.h"
#include "kit/InfoPanel.h"
#include "kit/InteractiveSlider.h"
#include "kit/MsDelayForPhaseControl.h"
#include "kit/Palette.h"
#include "kit/PanelPainter.h"
#include "kit/PhatLookAndFeel.h"
#include "kit/QelvoxPanelToggleHitboxButton.h"
#include "kit/QelvoxWhiteSmallKnobVectorLNF.h"
#include "kit/SimpleVUMeter.h"
#include "kit/SmallKnobTextOverlay.h"
#include "kit/ToggleImageButton.h"

#include "VortaneBinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>
#include <vector>

namespace
{
// Sheet size in pixels; the PNG is cropped to the height actually used, and main warns when the
// layout runs past 1500.
constexpr int sheetWidth = 1240;
constexpr int sheetHeight = 1500;
// margin is the left and right page inset and also where the first row and each new row start.
constexpr int margin = 24;
constexpr int captionHeight = 16;
const auto sheetColour = Palette::ink;
const auto headingColour = Palette::lightAccent;
const auto captionColour = Palette::grey;

// Lays cells out left to right in rows under section headings, painting each component as it comes.
class Sheet
{
public:
    // Keeps a reference to the caller's Graphics, which must outlive the Sheet; every call draws
    // straight to it, so the order of calls is the order on the page.
    explicit Sheet (juce::Graphics& graphics) : g (graphics) {}

    void section (const juce::String& title, int rowHeight)
    {
        // An x above margin means the current row already holds a cell, so the heading starts a
        // new row; newRow runs before currentRowHeight changes, so it steps past the previous
        // section's row height, not this one's.
        if (x > margin)
            newRow();

        g.setColour (headingColour);
        g.setFont (juce::Font (montserratBoldFont (15.0f)));
        g.drawText (title, margin, y, sheetWidth - 2 * margin, 20, juce::Justification::centredLeft, false);
        // The 20 px heading plus a 6 px gap before the row.
        y += 26;
        currentRowHeight = rowHeight;
    }

    // Paints `c` at its current size in the next cell, with a caption underneath.
    void cell (juce::Component& c, const juce::String& caption, int cellWidth = 0)
    {
        // The cell is as wide as the component, or wider when cellWidth is larger; for example, a
        // 60 px fader holder in a 96 px cell is drawn 18 px in from x.
        const auto w = juce::jmax (cellWidth, c.getWidth());

        // Wraps to a new row when the cell would cross the right margin at 1216.
        if (x + w > sheetWidth - margin)
            newRow();

        // Components are centred vertically in the row; a 186 px meter in a 266 px row would start
        // 40 px down.
        const auto top = y + (currentRowHeight - c.getHeight()) / 2;

        {
            // ScopedSaveState restores the origin after painting, so the caption and later cells
            // are placed in sheet coordinates.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x + (w - c.getWidth()) / 2, top);
            // Passing false lets the component's own alpha apply, and its children are painted
            // too, such as the meter and fader inside a fader holder.
            c.paintEntireComponent (g, false);
        }

        g.setColour (captionColour);
        g.setFont (juce::Font (montserratFont (11.0f)));
        // Captions sit 4 px below the row and extend 8 px past each side of the cell so short
        // cells can carry longer text; the final true shortens text that is still too wide with an
        // ellipsis.
        g.drawText (caption, x - 8, y + currentRowHeight + 4, w + 16, captionHeight, juce::Justification::centred, true);
        // Cells are separated by a 22 px gap.
        x += w + 22;
    }

    // Paints with a free-form function in a cell of the given size.
    template <typename Fn>
    void custom (int contentWidth, int h, const juce::String& caption, Fn&& paintFn, int cellWidth = 0)
    {
        const auto w = juce::jmax (cellWidth, contentWidth);

        if (x + w > sheetWidth - margin)
            newRow();

        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x + (w - contentWidth) / 2, y + (currentRowHeight - h) / 2);
            // Clips to the content area so a free-form paint function cannot spill into
            // neighbouring cells.
            g.reduceClipRegion (0, 0, contentWidth, h);
            // paintFn runs immediately, so anything it captures by reference only needs to live
            // for this call.
            paintFn (g);
        }

        g.setColour (captionColour);
        g.setFont (juce::Font (montserratFont (11.0f)));
        g.drawText (caption, x - 8, y + currentRowHeight + 4, w + 16, captionHeight, juce::Justification::centred, true);
        x += w + 22;
    }

    void newRow()
    {
        x = margin;
        // Advances past the current row, its caption and an 18 px gap, using whatever row height
        // is in force at the time.
        y += currentRowHeight + captionHeight + 18;
    }

    // The y at which the next row would start, which is the height the sheet has used so far.
    int bottom() const { return y + currentRowHeight + captionHeight + 18; }

private:
    juce::Graphics& g;
    int x = margin, y = margin, currentRowHeight = 40;
};

juce::String decibelText (double v)
{
    // Two decimal places and a dB suffix; for example, 6.0 becomes "6.00 dB".
    return juce::String (v, 2) + " dB";
}

void drawFaders (Sheet& sheet, std::vector<std::unique_ptr<juce::Component>>& keep)
{
    // value is in dB within the fader's -24..24 range, alpha is copied into readoutAlpha, and
    // meter is the displayLevel of the meter behind the fader.
    struct Fader { const char* name; double value; bool showValue; float alpha; float meter; const char* caption; };
    const Fader faders[] = {
        { "IN", 0.0, false, 1.0f, 0.0f, "idle, name" },
        { "OUT", 6.0, true, 1.0f, 0.55f, "touched, value" },
        { "IN", -24.0, true, 0.4f, 0.3f, "value fading out" },
        { "OUT", 24.0, false, 0.5f, 0.97f, "name fading in" },
        { "IN", -0.001, true, 1.0f, 1.0f, "-0.00 reads 0.00" },
    };

    for (const auto& f : faders)
    {
        // The editor puts the meter behind the fader; here the two are painted as one cell.
        auto holder = std::make_unique<juce::Component>();
        // The holder matches the fader's 60 × 266 bounds; the 8 px meter at x = 26 is centred on
        // the 60 px width, since 26 + 4 = 30.
        holder->setSize (60, 266);

        auto meter = std::make_unique<SimpleVUMeter>();
        meter->setBounds (26, 10, 8, 186);
        meter->displayLevel = f.meter;
        holder->addAndMakeVisible (*meter);

        auto fader = std::make_unique<IOVerticalSlider> (f.name);
        fader->setThumbSize (16);
        fader->setBounds (0, 0, 60, 266);
        // An interval of 0 makes the range continuous, so -0.001 is kept rather than snapped to a
        // step.
        fader->setRange (-24.0, 24.0, 0.0);
        fader->textFromValueFunction = decibelText;
        fader->setValue (f.value, juce::dontSendNotification);
        fader->showValue = f.showValue;
        fader->readoutAlpha = f.alpha;
        holder->addAndMakeVisible (*fader);

        // cell paints the holder with both children in one go; the three pointers then move into
        // keep, which owns them until main resets them.
        sheet.cell (*holder, f.caption, 96);
        keep.push_back (std::move (meter));
        keep.push_back (std::move (fader));
        keep.push_back (std::move (holder));
    }
}

void drawMeters (Sheet& sheet)
{
    const float levels[] = { 0.0f, 0.25f, 0.6f, 0.9f, 1.0f };

    for (auto level : levels)
    {
        SimpleVUMeter meter;
        meter.setSize (8, 186);
        meter.displayLevel = level;
        // Each meter is a temporary: cell paints it at once, so it can be destroyed at the end of
        // the pass.
        sheet.cell (meter, "level " + juce::String (level, 2), 54);
    }
}

std::unique_ptr<BarButton> makeButton (const juce::String& text, int w = 120, int h = 30)
{
    // Every bar button gets the same 13 pt font and, unless told otherwise, a 120 × 30 size.
    auto b = std::make_unique<BarButton> (text, juce::Font (montserratFont (13.0f)));
    b->setSize (w, h);
    b->setVisible (true);
    return b;
}

void drawBarButtons (Sheet& sheet)
{
    {
        // One button is repainted after each change; because cell paints immediately, each caption
        // records the state at that moment, and each change is undone before the next so that
        // states do not combine.
        auto b = makeButton ("DEFAULT");
        sheet.cell (*b, "default");
        b->hoverValue = 1.0f;
        sheet.cell (*b, "default, hover ring");
        b->hoverValue = 0.0f;
        b->setToggleState (true, juce::dontSendNotification);
        sheet.cell (*b, "default, toggled");
        b->setToggleState (false, juce::dontSendNotification);
        b->setSelected (true);
        sheet.cell (*b, "default, selected");
        b->setSelected (false);
        // The last cell sets disabled and full hover together to show how the two mix.
        b->setEnabled (false);
        b->hoverValue = 1.0f;
        sheet.cell (*b, "disabled, hovered");
    }

    {
        auto b = makeButton ("HOVER FILL");
        b->setHoverFill (true);
        sheet.cell (*b, "hover-fill");
        b->hoverValue = 0.5f;
        sheet.cell (*b, "hover-fill, half hover");
        b->hoverValue = 1.0f;
        sheet.cell (*b, "hover-fill, hover");
        b->setEnabled (false);
        sheet.cell (*b, "hover-fill, disabled");
    }

    {
        auto b = makeButton ("FILLED");
        b->useFilledStyle();
        sheet.cell (*b, "filled");
        b->hoverValue = 1.0f;
        sheet.cell (*b, "filled, hover");

        auto accent = makeButton ("ACCENT");
        accent->useFilledStyle();
        accent->useAccentHover();
        accent->setCustomColours (Palette::accent, juce::Colours::white);
        sheet.cell (*accent, "accent");
        accent->getProperties().set ("role", "shortcut");
        accent->hoverValue = 1.0f;
        sheet.cell (*accent, "shortcut role, hover");

        auto light = makeButton ("AUTO CONTRAST");
        light->useFilledStyle();
        light->setAutoContrast (true);
        light->setCustomColours (Palette::silver, juce::Colours::white);
        sheet.cell (*light, "custom light, auto contrast");
        light->hoverValue = 1.0f;
        sheet.cell (*light, "custom light, hover");
    }

    {
        auto prev = makeButton ("<", 34, 30);
        // The four flags choose which corners are rounded; the prev, display and next buttons
        // together make a strip with a square middle.
        prev->setRoundedCorners (true, false, false, true);
        prev->useFilledStyle();
        sheet.cell (*prev, "left corners", 60);

        // Text far too long for 150 px, to show the ellipsis.
        auto display = makeButton ("A VERY LONG PRESET NAME", 150, 30);
        display->useFilledStyle();
        display->setCornerRadius (0.0f);
        sheet.cell (*display, "square, ellipsis");

        auto next = makeButton (">", 34, 30);
        next->setRoundedCorners (false, true, true, false);
        next->useFilledStyle();
        next->hoverValue = 1.0f;
        sheet.cell (*next, "right corners, hover", 60);

        auto inset = makeButton ("INSET LEFT", 150, 30);
        inset->setJustification (juce::Justification::centredLeft);
        inset->setTextInset (16);
        inset->setLightText (true);
        sheet.cell (*inset, "left, inset 16, light text");
    }
}

void drawDelayControls (Sheet& sheet)
{
    struct Case { float value; float hover; bool dragging; const char* caption; };
    const Case cases[] = {
        { 0.0f, 0.0f, false, "zero" },
        { 0.0f, 1.0f, false, "zero, hover" },
        { 1.25f, 0.0f, false, "1.25 ms" },
        { 1.25f, 1.0f, false, "1.25 ms, hover" },
        { 3.4f, 0.0f, true, "dragging" },
        { 6.0f, 0.5f, false, "maximum, half hover" },
    };

    for (const auto& c : cases)
    {
        // The value passes through clampDelayMs, so the cases can only show values the control
        // accepts.
        MsDelayForPhaseControl control;
        control.setSize (84, 26);
        control.value = MsDelayForPhaseControl::clampDelayMs (c.value);
        control.hoverValue = c.hover;
        control.dragging = c.dragging;
        sheet.cell (control, c.caption, 100);
    }
}

void drawSmallPieces (Sheet& sheet)
{
    // The pressed footswitch bitmap from the embedded binary data, decoded once and shared by both
    // toggles.
    const auto footswitch = juce::ImageCache::getFromMemory (VortaneBinaryData::footswitch_pressed_png,
                                                             VortaneBinaryData::footswitch_pressed_pngSize);

    const auto paintToggle = [&sheet] (ToggleImageButton& b, bool down, const juce::String& caption)
    {
        // A custom cell, 110 px wide, so that paintButton can be called with an explicit down
        // flag.
        sheet.custom (b.getWidth(), b.getHeight(), caption, [&] (juce::Graphics& g) { b.paintButton (g, false, down); }, 110);
    };

    {
        ToggleImageButton toggle ("bypass");
        toggle.setSize (64, 64);
        toggle.onImage = footswitch;
        toggle.setToggleState (true, juce::dontSendNotification);
        paintToggle (toggle, false, "toggle, on");
        // The pressed state paints at the button's 0.85 press opacity.
        paintToggle (toggle, true, "toggle, pressed (0.85)");

        toggle.drawOnlyWhenDown = true;
        paintToggle (toggle, false, "only when down, up");
        paintToggle (toggle, true, "only when down, down");

        ToggleImageButton text ("text");
        // A 96 × 40 button, wider than it is tall, so the cover-and-crop placement shows, together
        // with the off text.
        text.setSize (96, 40);
        text.offImage = footswitch;
        text.offText = "BYPASS";
        paintToggle (text, false, "cropped, with text");
    }

    {
        // lnf is declared outside the loop so it outlives every hit-box that uses it; each hit-box
        // is detached from it before going out of scope.
        QelvoxHitboxLNF lnf;
        const float hovers[] = { 0.0f, 0.5f, 1.0f };

        for (auto hover : hovers)
        {
            QelvoxPanelToggleHitboxButton hitbox ("logo");
            hitbox.setSize (110, 40);
            hitbox.setLookAndFeel (&lnf);
            hitbox.hoverValue = hover;
            sheet.custom (110, 40, "hit-box, hover " + juce::String (hover, 1), [&] (juce::Graphics& g)
            {
                // A lighter backdrop, since the highlight itself is near-black.
                g.setColour (Palette::grey);
                g.fillRect (0, 0, 110, 40);
                g.setColour (Palette::silver);
                g.setFont (juce::Font (montserratBoldFont (14.0f)));
                g.drawText ("LOGO", 0, 0, 110, 40, juce::Justification::centred, false);
                // The hit-box is painted over the backdrop and label, so only its translucent
                // highlight changes from cell to cell.
                hitbox.paintEntireComponent (g, false);
            });
            hitbox.setLookAndFeel (nullptr);
        }
    }

    {
        const float positions[] = { 0.0f, 0.5f, 1.0f };
        // drawRotarySlider takes a Slider reference; this default slider is shared by the three
        // cells.
        juce::Slider slider;

        for (auto pos : positions)
            sheet.custom (48, 48, "small knob " + juce::String (pos, 1), [&] (juce::Graphics& g)
            {
                // The same -2.5..2.5 rad arc as in the tests, so position 0.5 points straight up.
                qelvoxWhiteSmallKnobVectorLnf().drawRotarySlider (g, 0, 0, 48, 48, pos, -2.5f, 2.5f, slider);
            }, 84);
    }
}

void drawPanelsAndKnobs (Sheet& sheet, PhatLookAndFeel& phat)
{
    {
        InfoPanel panel;
        panel.setSize (220, 130);
        sheet.cell (panel, "info panel");

        // A bare drawPanel call beside the InfoPanel of the same 220 × 130 size, for comparison.
        sheet.custom (220, 130, "drawPanel, default style", [] (juce::Graphics& g)
        {
            drawPanel (g, { 0.0f, 0.0f, 220.0f, 130.0f }, defaultPanelStyle());
        });
    }

    {
        const double values[] = { 0.0, 0.5, 1.0 };

        for (auto v : values)
        {
            InteractiveSlider knob;
            // Each knob uses the caller's PhatLookAndFeel and is detached from it before the knob
            // is destroyed at the end of the pass.
            knob.setLookAndFeel (&phat);
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setRange (0.0, 1.0);
            knob.setValue (v, juce::dontSendNotification);
            knob.setSize (110, 110);
            sheet.cell (knob, "large knob " + juce::String (v, 1));
            knob.setLookAndFeel (nullptr);
        }
    }
}

void drawOverlays (Sheet& sheet)
{
    {
        const float alphas[] = { 0.2f, 0.6f, 1.0f };

        for (auto alpha : alphas)
        {
            EphemeralOverlay overlay;
            overlay.setSize (120, 30);
            overlay.setVisible (true);
            overlay.setAlpha (alpha);
            auto button = makeButton ("FLASH");
            button->useFilledStyle();
            // The filled button is painted first and the overlay over it; because
            // paintEntireComponent applies component alpha, setAlpha decides how strongly the
            // overlay covers the button.
            sheet.custom (120, 30, "overlay at " + juce::String (alpha, 1), [&] (juce::Graphics& g)
            {
                button->paintEntireComponent (g, false);
                overlay.paintEntireComponent (g, false);
            });
        }
    }

    {
        juce::Slider knob;
        knob.setRange (20.0, 20000.0);
        // 1250 within a 20..20000 range, the value the value read-out shows.
        knob.setValue (1250.0, juce::dontSendNotification);

        SmallKnobTextOverlay name;
        name.setSize (90, 24);
        name.labelText = "HP";
        // Both read-outs point at the same slider, and knob lives until the end of the block,
        // after both cells are painted.
        name.attachedSlider = &knob;
        sheet.cell (name, "knob read-out, name", 100);

        SmallKnobTextOverlay value;
        value.setSize (90, 24);
        value.labelText = "HP";
        value.attachedSlider = &knob;
        // Only the second read-out calls beginDisplay; that call is the difference between the
        // name cell and the value cell.
        value.beginDisplay();
        sheet.cell (value, "knob read-out, value", 100);
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Exit code 2 for wrong usage, 1 if the PNG cannot be written, 0 on success.
    if (argc != 2)
    {
        std::cerr << "usage: kit_contact_sheet <output.png>\n";
        return 2;
    }

    // Starts JUCE's GUI support for the whole run, which fonts and graphics rely on.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // A relative argument resolves against the working directory; an absolute path is used as
    // given.
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    // Created cleared to transparent, then filled with the sheet colour.
    juce::Image image (juce::Image::ARGB, sheetWidth, sheetHeight, true);
    int usedHeight = 0;

    {
        // The Graphics lives in its own block so that it is destroyed before the image is cropped
        // and written.
        juce::Graphics g (image);
        g.fillAll (sheetColour);
        // Typefaces are loaded before any heading or caption is drawn.
        loadEmbeddedTypefaces();

        // phat is declared before keep and sheet, so it outlives every component that uses it.
        PhatLookAndFeel phat;
        std::vector<std::unique_ptr<juce::Component>> keep;
        Sheet sheet (g);

        // Each section sets the row height its cells are centred in, matching the tallest control
        // in that section, e.g. 266 for the faders.
        sheet.section ("Input/output faders over their level meters", 266);
        drawFaders (sheet, keep);
        sheet.section ("Level meters", 186);
        drawMeters (sheet);
        sheet.section ("Bar buttons", 30);
        drawBarButtons (sheet);
        sheet.section ("Delay control", 26);
        drawDelayControls (sheet);
        sheet.section ("Image toggle, hit-box button, small knobs", 64);
        drawSmallPieces (sheet);
        sheet.section ("Panels and large knobs", 130);
        drawPanelsAndKnobs (sheet, phat);
        sheet.section ("Overlays", 30);
        drawOverlays (sheet);
        // Read while the sheet still exists, since it is destroyed at the end of the block.
        usedHeight = sheet.bottom();

        // Each meter and fader leaves its holder before the holder goes.
        for (auto& c : keep)
            c.reset();
    }

    if (usedHeight > sheetHeight)
        std::cerr << "warning: the sheet needs " << usedHeight << " pixels of height\n";

    // Crops to the used height, or keeps the full 1500 when the layout overflowed.
    image = image.getClippedImage ({ 0, 0, sheetWidth, juce::jmin (usedHeight, sheetHeight) });

    output.getParentDirectory().createDirectory();
    // Deleting first matters because FileOutputStream writes after any existing content, which
    // would leave bytes of an older file in front of the new PNG.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    // Failing to open the file and failing to encode the PNG give the same message and exit code
    // 1.
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << "\n";
    return 0;
}
