// Opens the editor of the built VORTANE.vst3 the way a host does, in a window on the X display, and
// compares what the display shows with the committed picture of the default editor.

#include "host/HostedBundle.h"
#include "support/MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <memory>

using namespace hosttest;
using testing_support::pumpUntil;

namespace
{
    const juce::File bundle { VORTANE_VST3_BUNDLE };
    const juce::File referencePicture { VORTANE_EDITOR_REFERENCE };

    constexpr int editorWidth = 512, editorHeight = 528;

    // Away from the mouse pointer, which Xvfb starts in the middle of the screen, so no control lights.
    const juce::Point<int> windowPosition { 700, 40 };

    // Per channel, on every pixel: the two pictures come from the same renderer.
    constexpr int pixelTolerance = 4;

    /** A host's plug-in window: a top-level window on the desktop holding the plug-in's editor. */
    struct HostWindow : public juce::DocumentWindow
    {
        explicit HostWindow (juce::AudioProcessorEditor& editor)
            : juce::DocumentWindow ("VORTANE", juce::Colours::black, 0, true)
        {
            setUsingNativeTitleBar (true);
            setContentNonOwned (&editor, true);
            setTopLeftPosition (windowPosition);
            setVisible (true);
        }
    };

    /** An X connection of the test's own, for reading back what the display shows. */
    struct XConnection
    {
        XConnection() : display (XOpenDisplay (nullptr)) {}
        ~XConnection() { if (display != nullptr) XCloseDisplay (display); }

        /** The deepest window below `parent` that has the given size and is showing: the plug-in's
            own window inside the host's embedding window. */
        ::Window findDeepest (::Window parent, int width, int height) const
        {
            ::Window root = 0, parentOfParent = 0, *children = nullptr;
            unsigned int count = 0;
            ::Window found = 0;

            if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) != 0)
            {
                for (unsigned int i = 0; i < count && found == 0; ++i)
                    found = findDeepest (children[i], width, height);

                if (children != nullptr)
                    XFree (children);
            }

            if (found != 0)
                return found;

            XWindowAttributes attributes {};
            const auto matches = XGetWindowAttributes (display, parent, &attributes) != 0
                                 && attributes.width == width && attributes.height == height
                                 && attributes.map_state == IsViewable;
            return matches ? parent : 0;
        }

        juce::Image capture (::Window window, int width, int height) const
        {
            auto* xImage = XGetImage (display, window, 0, 0, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);

            if (xImage == nullptr)
                return {};

            juce::Image image (juce::Image::RGB, width, height, false);
            const auto shiftOf = [] (unsigned long mask) { int s = 0; while (mask != 0 && (mask & 1) == 0) { mask >>= 1; ++s; } return s; };
            const auto rs = shiftOf (xImage->red_mask), gs = shiftOf (xImage->green_mask), bs = shiftOf (xImage->blue_mask);

            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    const auto p = XGetPixel (xImage, x, y);
                    image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((p & xImage->red_mask) >> rs),
                                                          (juce::uint8) ((p & xImage->green_mask) >> gs),
                                                          (juce::uint8) ((p & xImage->blue_mask) >> bs)));
                }
            }

            XDestroyImage (xImage);
            return image;
        }

        void movePointerTo (juce::Point<int> position) const
        {
            XWarpPointer (display, 0, DefaultRootWindow (display), 0, 0, 0, 0, position.x, position.y);
            XSync (display, False);
        }

        ::Display* display;
    };

    struct Difference
    {
        int largest = 0;
        int pixelsOver = 0;
        juce::Point<int> worst;
    };

    Difference compare (const juce::Image& a, const juce::Image& b)
    {
        Difference d;

        for (int y = 0; y < a.getHeight(); ++y)
        {
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto diff = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                              std::abs (p.getBlue() - q.getBlue()));

                if (diff > pixelTolerance)
                    ++d.pixelsOver;

                if (diff > d.largest)
                {
                    d.largest = diff;
                    d.worst = { x, y };
                }
            }
        }

        return d;
    }

}

TEST (HostEditor, opensAtItsFixedSizeAndShowsTheDefaultEditor)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs an X display: run under xvfb-run";

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), editorWidth);
    EXPECT_EQ (editor->getHeight(), editorHeight);
    EXPECT_FALSE (editor->isResizable());

    XConnection x;
    ASSERT_NE (x.display, nullptr);
    x.movePointerTo ({ 5, 1000 });

    auto window = std::make_unique<HostWindow> (*editor);
    ASSERT_NE (window->getPeer(), nullptr);
    const auto topLevel = (::Window) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle();

    const auto reference = juce::ImageFileFormat::loadFrom (referencePicture);
    ASSERT_TRUE (reference.isValid()) << referencePicture.getFullPathName();
    ASSERT_EQ (reference.getBounds(), juce::Rectangle<int> (editorWidth, editorHeight));

    // The plug-in builds and paints its window in its own time; take pictures until one matches.
    juce::Image shown;
    Difference difference;

    const auto matched = pumpUntil ([&]
    {
        const auto pluginWindow = x.findDeepest (topLevel, editorWidth, editorHeight);

        if (pluginWindow == 0)
            return false;

        shown = x.capture (pluginWindow, editorWidth, editorHeight);
        difference = shown.isValid() ? compare (shown, reference) : Difference { 255, editorWidth * editorHeight, {} };
        return difference.pixelsOver == 0;
    });

    EXPECT_TRUE (matched) << difference.pixelsOver << " pixels differ by more than " << pixelTolerance
                          << ", the most by " << difference.largest << " at " << difference.worst.toString();

    // The size holds once the window is on screen.
    EXPECT_EQ (editor->getWidth(), editorWidth);
    EXPECT_EQ (editor->getHeight(), editorHeight);

    if (! matched && shown.isValid())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("host-editor-capture.png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (shown, stream);
        ADD_FAILURE() << "the display showed " << file.getFullPathName();
    }

    window.reset();
    editor.reset();
    plugin.reset();
    testing_support::pumpMessages (50);
}
