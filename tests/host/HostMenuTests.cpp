// The built VORTANE.vst3 in a host's window on the X display, driven as a user drives it: pointer
// moves, clicks and key strokes go through the X server (XTest) to the window the host shows, and
// the host reads the result back from the plug-in's parameters and the preset folder.

#include "engine/PresetManager.h"
#include "engine/VortaneAudioProcessor.h"
#include "host/HostedBundle.h"
#include "support/FolderAccess.h"
#include "support/MessagePump.h"
#include "support/OtherXWindow.h"
#include "support/ProcessWatches.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace hosttest;
using testing_support::pumpUntil;

namespace
{
// Where the editor's controls are, in the plug-in window's own pixels.
const juce::Point<int> presetDisplay { 256, 32 };
const juce::Point<int> previousPreset { 152, 32 };
const juce::Point<int> nextPreset { 360, 32 };
const juce::Point<int> slotA { 399, 32 };
const juce::Point<int> slotB { 439, 32 };

// The preset menu opens at (56, 55) with rows of 28 below a 4-pixel rim; with the five factory
// presets: the FACTORY header, the presets in menu order, a separator, then Save and Delete.
juce::Point<int> presetMenuRow (int row) { return { 56 + 200, 55 + 4 + 28 * row + 14 }; }
constexpr int glueFactoryRow = 3;
constexpr int savePresetRow = 7;
constexpr int savePresetRowWithOneUserPreset = 9;   // below the USER header and its one preset
constexpr int userPresetRow = 7;                    // the one user preset, below the USER header
constexpr int deletePresetRowWithOneUserPreset = 10;

// The A and B buttons, and the preset display, as painted.
juce::Rectangle<int> around (juce::Point<int> centre, int width, int height)
{
    return juce::Rectangle<int> (width, height).withCentre (centre);
}

/** The user's preset folder, there and emptied, so that the preset menu lists the factory presets alone, at
    the rows above. */
juce::File emptyUserPresetFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("qelvox-VORTANE/VORTANE/Presets/User");

    for (const auto& preset : folder.findChildFiles (juce::File::findFiles, false, "*.qel"))
        preset.deleteFile();

    // A test run alone, in a fresh home, comes before any instance has made it.
    (void) folder.createDirectory();
    return folder;
}

/** The user's preset folder holding one preset, "Kick" (Whisper Smasher's settings), which the
    preset menu lists at userPresetRow. */
juce::File userFolderWithKickAlone()
{
    const auto user = emptyUserPresetFolder();
    EXPECT_TRUE (user.getChildFile ("Kick.qel").replaceWithText (PresetManager::getFactoryPresetXml ("Whisper Smasher.qel")));
    return user;
}

/** Another instance saves "Kick" anew, with Glue Factory's settings: a whole new file renamed over it. */
void saveKickFromAnotherInstance()
{
    VortaneAudioProcessor other;
    const auto glue = other.presetManager->readPresetFile (other.presetManager->resolvePresetFile ("Factory/Glue Factory"));
    ASSERT_EQ (other.presetManager->savePresetByName ("Kick", glue).code, 0);
}

// The slot menu opens under its button, one 32-pixel row per action.
juce::Point<int> slotMenuRowUnderA (int row) { return { 399, 37 + 32 * row + 16 }; }

/** Input as a user gives it: through the X server, to whatever window is under the pointer or
    has the focus. */
struct XInput
{
    XInput() : display (XOpenDisplay (nullptr)) {}
    ~XInput() { if (display != nullptr) XCloseDisplay (display); }

    void moveTo (juce::Point<int> screen) const
    {
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
        XSync (display, False);
        testing_support::pumpMessages (60);
    }

    void click (juce::Point<int> screen, unsigned int button = Button1) const
    {
        moveTo (screen);
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        XSync (display, False);
        testing_support::pumpMessages (40);
        XTestFakeButtonEvent (display, button, False, CurrentTime);
        XSync (display, False);
        testing_support::pumpMessages (300);
    }

    void key (KeySym symbol, bool shift = false) const
    {
        const auto code = XKeysymToKeycode (display, symbol);
        const auto shiftCode = XKeysymToKeycode (display, XK_Shift_L);

        if (shift)
            XTestFakeKeyEvent (display, shiftCode, True, CurrentTime);

        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);

        if (shift)
            XTestFakeKeyEvent (display, shiftCode, False, CurrentTime);

        XSync (display, False);
        testing_support::pumpMessages (40);
    }

    void type (const juce::String& text) const
    {
        for (auto c : text)
        {
            if (c == ' ')
                key (XK_space);
            else
                key ((KeySym) juce::CharacterFunctions::toLowerCase (c), juce::CharacterFunctions::isUpperCase (c));
        }
    }

    /** What the X server shows in an area of the screen. */
    juce::Image grab (juce::Rectangle<int> screenArea) const
    {
        juce::Image picture (juce::Image::RGB, screenArea.getWidth(), screenArea.getHeight(), true);
        XSync (display, False);
        auto* image = XGetImage (display, DefaultRootWindow (display), screenArea.getX(), screenArea.getY(),
                                 (unsigned int) screenArea.getWidth(), (unsigned int) screenArea.getHeight(), AllPlanes, ZPixmap);

        if (image == nullptr)
            return picture;

        for (int y = 0; y < screenArea.getHeight(); ++y)
        {
            for (int x = 0; x < screenArea.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                picture.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & image->red_mask) >> 16),
                                                        (juce::uint8) ((pixel & image->green_mask) >> 8),
                                                        (juce::uint8) (pixel & image->blue_mask)));
            }
        }

        XDestroyImage (image);
        return picture;
    }

    ::Display* display;
};

/** Pixels of a picture as light as the cream text of a selected header button. */
int lightPixels (const juce::Image& picture)
{
    int count = 0;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (const auto c = picture.getPixelAt (x, y); juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) > 200)
                ++count;

    return count;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** A host's plug-in window holding the plug-in's editor, where Xvfb's pointer starts away from it. */
struct HostedEditor
{
    HostedEditor()
    {
        plugin = loadPlugin();

        if (plugin == nullptr)
            return;

        editor.reset (plugin->createEditorIfNeeded());

        if (editor == nullptr)
            return;

        window = std::make_unique<juce::DocumentWindow> ("VORTANE", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (100, 60);
        window->setVisible (true);
        window->toFront (true);

        // Give the plug-in time to build, map and paint its own window.
        pumpUntil ([this] { return editor->isShowing(); });
        testing_support::pumpMessages (800);
    }

    ~HostedEditor()
    {
        window.reset();
        editor.reset();
        plugin.reset();
        testing_support::pumpMessages (100);
    }

    bool ready() const { return editor != nullptr && editor->isShowing() && input.display != nullptr; }

    juce::Point<int> onScreen (juce::Point<int> inEditor) const { return editor->getScreenPosition() + inEditor; }

    void click (juce::Point<int> inEditor, unsigned int button = Button1) const { input.click (onScreen (inEditor), button); }

    /** What the window shows in an area of its own pixels. */
    juce::Image shown (juce::Rectangle<int> inEditor) const { return input.grab (inEditor + editor->getScreenPosition()); }

    /** Whether a question or message covers the pedal: its dark panel fills the band between its
        text and its buttons, where the pedal shows purple. */
    bool showsDialog() const
    {
        const auto band = shown ({ 120, 296, 272, 8 });
        int dark = 0;

        for (int y = 0; y < band.getHeight(); ++y)
            for (int x = 0; x < band.getWidth(); ++x)
                if (const auto c = band.getPixelAt (x, y); juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) < 70)
                    ++dark;

        return dark * 10 >= band.getWidth() * band.getHeight() * 9;
    }

    /** Which of A and B the window shows lit: 0, 1, or -1 for neither or both. */
    int litSlot() const
    {
        const auto a = lightPixels (shown (around (slotA, 16, 16))) > 0;
        const auto b = lightPixels (shown (around (slotB, 16, 16))) > 0;
        return a == b ? -1 : (a ? 0 : 1);
    }

    /** The preset slot A holds, as the state the host saves names it; empty when there is none. */
    juce::String slotPresetA() const
    {
        const auto state = pluginState (*plugin);
        return state != nullptr ? state->getStringAttribute ("slotPresetA") : juce::String();
    }

    /** The normalised values of every parameter, as the host reads them. */
    std::vector<float> values() const
    {
        std::vector<float> result;

        for (auto* parameter : plugin->getParameters())
            result.push_back (parameter->getValue());

        return result;
    }

    juce::AudioProcessorParameter* parameterNamed (const juce::String& name, int occurrence = 0) const
    {
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName (64) == name && occurrence-- == 0)
                return parameter;

        return nullptr;
    }

    XInput input;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};

/** The normalised value that a preset document gives a parameter, as the engine reads it; -1 when
    the document or the parameter is missing. */
float engineValueIn (const juce::String& presetXml, const juce::String& parameterID)
{
    VortaneAudioProcessor engine;
    const auto xml = juce::parseXML (presetXml);
    auto* param = xml != nullptr ? xml->getChildByAttribute ("id", parameterID) : nullptr;
    auto* parameter = engine.valueTreeState.getParameter (parameterID);

    if (param == nullptr || parameter == nullptr)
        return -1.0f;

    return parameter->convertTo0to1 ((float) param->getDoubleAttribute ("value"));
}

/** The normalised value of a parameter after the engine has loaded a factory preset. */
float engineValueAfterLoading (const juce::String& presetFileName, const juce::String& parameterID)
{
    return engineValueIn (PresetManager::getFactoryPresetXml (presetFileName), parameterID);
}

/** Counts the changes of one hosted parameter that the plug-in sends the host. */
struct HostSideEdits final : juce::AudioProcessorParameter::Listener
{
    explicit HostSideEdits (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostSideEdits() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++edits; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    std::atomic<int> edits { 0 };
};

/** A host's audio thread: blocks of 32 to 128 samples of a half-scale sine, at the pace of 48 kHz,
    each compared with what came back. While `counting`, a block that is not bit for bit the input
    counts as not dry. */
struct PacedAudio
{
    explicit PacedAudio (juce::AudioProcessor& p) : plugin (p), thread ([this] { run(); }) {}

    ~PacedAudio()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> input (2, 128), buffer (2, 128);
        juce::MidiBuffer midi;
        double phase = 0.0;
        int size = 32;

        while (running)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                    input.setSample (channel, i, 0.5f * (float) std::sin (phase + 0.03 * i + channel));

            phase += 0.03 * size;
            buffer.makeCopyOf (input, true);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, size);
            plugin.processBlock (block, midi);

            bool dry = true;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                    dry = dry && juce::exactlyEqual (block.getSample (channel, i), input.getSample (channel, i));

            if (counting)
            {
                ++blocks;
                notDry += dry ? 0 : 1;
            }

            std::this_thread::sleep_for (std::chrono::microseconds (size * 1000000 / 48000));
            size = size == 128 ? 32 : size + 32;
        }
    }

    juce::AudioProcessor& plugin;
    std::atomic<bool> running { true }, counting { false };
    std::atomic<int> blocks { 0 }, notDry { 0 };
    std::thread thread;
};

/** A parameter's plain value as a slot of the plug-in's state stores it; NaN when it stores none. */
double storedInSlot (const juce::XmlElement& state, const char* slotElement, const char* id)
{
    juce::MemoryBlock blob;
    blob.fromBase64Encoding (state.getChildElementAllSubText (slotElement, {}));
    const auto document = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

    if (auto* param = document != nullptr ? document->getChildByAttribute ("id", id) : nullptr)
        return param->getDoubleAttribute ("value");

    return std::nan ("");
}

/** A new instance of the bundle, opened from a project that the host saved. */
std::unique_ptr<juce::AudioPluginInstance> reopenedFrom (const juce::MemoryBlock& saved)
{
    auto reopened = loadPlugin();

    if (reopened != nullptr)
    {
        reopened->setStateInformation (saved.getData(), (int) saved.getSize());
        testing_support::pumpMessages (100);
    }

    return reopened;
}

} // namespace

TEST (HostMenus, aFactoryPresetChosenFromThePresetMenuReachesTheHost)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs an X display: run under xvfb-run";

    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());

    auto* sensitivity = hosted.parameterNamed ("Sensitivity");
    auto* vedo = hosted.parameterNamed ("Vedo");
    auto* hpf = hosted.parameterNamed ("HPF");
    ASSERT_TRUE (sensitivity != nullptr && vedo != nullptr && hpf != nullptr);

    const auto expectedSensitivity = engineValueAfterLoading ("Glue Factory.qel", "vedoPedalSensitivity");
    ASSERT_GT (std::abs (sensitivity->getValue() - expectedSensitivity), 0.05f) << "the preset must change something";

    hosted.click (presetDisplay);
    hosted.click (presetMenuRow (glueFactoryRow));

    EXPECT_TRUE (pumpUntil ([&] { return std::abs (sensitivity->getValue() - expectedSensitivity) < 1.0e-4f; }))
        << "Sensitivity reads " << sensitivity->getValue();
    EXPECT_NEAR (vedo->getValue(), engineValueAfterLoading ("Glue Factory.qel", "vedoPedalVedo"), 1.0e-4f);
    EXPECT_NEAR (hpf->getValue(), engineValueAfterLoading ("Glue Factory.qel", "hpfHz"), 1.0e-4f);

    const auto state = pluginState (*hosted.plugin);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("slotPresetA"), "Factory/Glue Factory");
}

TEST (HostMenus, theArrowsStepThroughTheFactoryPresetsInMenuOrder)
{
    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());

    auto* sensitivity = hosted.parameterNamed ("Sensitivity");
    ASSERT_NE (sensitivity, nullptr);

    // From Default, menu order: Drumzilla Hug, then Glue Factory; back once is Drumzilla Hug again.
    const struct { juce::Point<int> arrow; const char* file; const char* entry; } steps[] {
        { nextPreset,     "Drumzilla Hug.qel", "Factory/Drumzilla Hug" },
        { nextPreset,     "Glue Factory.qel",  "Factory/Glue Factory" },
        { previousPreset, "Drumzilla Hug.qel", "Factory/Drumzilla Hug" },
    };

    for (const auto& step : steps)
    {
        const auto expected = engineValueAfterLoading (step.file, "vedoPedalSensitivity");
        hosted.click (step.arrow);

        EXPECT_TRUE (pumpUntil ([&] { return std::abs (sensitivity->getValue() - expected) < 1.0e-4f; }))
            << step.entry << ": Sensitivity reads " << sensitivity->getValue();

        const auto state = pluginState (*hosted.plugin);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getStringAttribute ("slotPresetA"), step.entry);
    }
}

TEST (HostMenus, aUserPresetIsSavedUnderTheNameTypedIntoTheSaveDialog)
{
    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());

    const auto saved = emptyUserPresetFolder().getChildFile ("Drum Bus.qel");

    // Something of the user's own to save.
    auto* vedo = hosted.parameterNamed ("Vedo");
    ASSERT_NE (vedo, nullptr);
    vedo->setValueNotifyingHost (0.8125f);

    hosted.click (presetDisplay);
    hosted.click (presetMenuRow (savePresetRow));
    testing_support::pumpMessages (300);

    // The field has the focus with its offered name selected: typing replaces it.
    hosted.input.type ("Drum Bus");
    hosted.input.key (XK_Return);

    ASSERT_TRUE (pumpUntil ([&] { return saved.existsAsFile(); })) << saved.getFullPathName();

    EXPECT_NEAR (engineValueIn (saved.loadFileAsString(), "vedoPedalVedo"), 0.8125f, 1.0e-3f);
}

TEST (HostMenus, theSaveDialogTakesTypingAfterTheFocusHasLeftTheWindowAndComeBack)
{
    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());

    const auto saved = emptyUserPresetFolder().getChildFile ("Snare.qel");

    hosted.click (presetDisplay);
    hosted.click (presetMenuRow (savePresetRow));
    testing_support::pumpMessages (300);

    // As a window manager moves it: another window takes the X focus, then the host's window has it
    // again. The plug-in's window, inside it, does not.
    {
        const testing_support::OtherXWindow other;
        ASSERT_TRUE (other.isOpen());
        other.takeFocus();
        other.giveFocusTo (hosted.window->getPeer()->getNativeHandle());
    }

    // The pointer rests over the dialog, inside the host's focused window: X hands the keys to the
    // plug-in's window there.
    hosted.input.moveTo (hosted.onScreen ({ 256, 264 }));
    hosted.input.type ("Snare");
    hosted.input.key (XK_Return);

    EXPECT_TRUE (pumpUntil ([&] { return saved.existsAsFile(); }, 3000)) << saved.getFullPathName();
}

TEST (HostMenus, copyingAToBAndSwitchingToBKeepsWhatTheHostSees)
{
    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());

    // Slot A moves away from the defaults that slot B still holds.
    for (auto* name : { "Sensitivity", "Vedo", "Global Mix" })
    {
        auto* parameter = hosted.parameterNamed (name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (0.3f);
        parameter->endChangeGesture();
    }

    testing_support::pumpMessages (200);
    const auto inA = hosted.values();

    hosted.click (slotA, Button3);
    hosted.click (slotMenuRowUnderA (0));   // "Copy A to B"
    hosted.click (slotB);

    // B is the active slot now, and it holds what A held.
    EXPECT_TRUE (pumpUntil ([&] { auto state = pluginState (*hosted.plugin); return state != nullptr && state->getIntAttribute ("isStateA", 1) == 0; }))
        << "the click on B did not switch slots";

    const auto shown = hosted.values();
    ASSERT_EQ (shown.size(), inA.size());

    for (size_t i = 0; i < inA.size(); ++i)
        EXPECT_NEAR (shown[i], inA[i], 1.0e-6f) << hosted.plugin->getParameters()[(int) i]->getName (64);
}

TEST (HostMenus, aStateRestoredWithBActiveWhileTheWindowIsOpenShowsB)
{
    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());
    ASSERT_TRUE (pumpUntil ([&] { return hosted.litSlot() == 0; })) << "the window opens on A";
    const auto displayBefore = hosted.shown (around (presetDisplay, 160, 24));

    // A project saved with B active and B on another preset, reloaded while the window is open.
    VortaneAudioProcessor engine;
    engine.prepareToPlay (48000.0, 512);
    engine.selectSlotB();
    ASSERT_FALSE (engine.isStateA);
    engine.setSlotPresetNames ("Factory/Default", "Factory/Glue Factory");
    juce::MemoryBlock engineState;
    engine.getStateInformation (engineState);
    const auto hostedState = hostedStateAround (engineState);
    hosted.plugin->setStateInformation (hostedState.getData(), (int) hostedState.getSize());

    const auto state = pluginState (*hosted.plugin);
    ASSERT_NE (state, nullptr);
    ASSERT_EQ (state->getIntAttribute ("isStateA", 1), 0);

    EXPECT_TRUE (pumpUntil ([&] { return hosted.litSlot() == 1; })) << "the window still shows slot " << hosted.litSlot();
    EXPECT_FALSE (samePixels (hosted.shown (around (presetDisplay, 160, 24)), displayBefore)) << "the display still shows A's preset";
}

TEST (HostMenus, overwriteAnsweredAfterTheAKeyWritesTheSlotThatWasSaved)
{
    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());

    // A host prepares the plug-in before it plays: both slots exist, B on the defaults.
    hosted.plugin->prepareToPlay (48000.0, 512);

    const auto userFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                .getChildFile ("qelvox-VORTANE/VORTANE/Presets/User");
    for (const auto& file : userFolder.findChildFiles (juce::File::findFiles, true, "*.qel"))
        file.deleteFile();

    const auto asked = userFolder.getChildFile ("Overwrite Me.qel");
    const juce::ScopeGuard removeAsked { [asked] { asked.deleteFile(); } };
    ASSERT_TRUE (userFolder.createDirectory());
    ASSERT_TRUE (asked.replaceWithText (PresetManager::getFactoryPresetXml ("Whisper Smasher.qel")));
    const auto older = asked.loadFileAsString();

    // Slot A's own setting, which the save is about.
    auto* vedo = hosted.parameterNamed ("Vedo");
    ASSERT_NE (vedo, nullptr);
    vedo->setValueNotifyingHost (0.8125f);
    testing_support::pumpMessages (200);

    hosted.click (presetDisplay);
    hosted.click (presetMenuRow (savePresetRowWithOneUserPreset));
    testing_support::pumpMessages (300);
    hosted.input.type ("Overwrite Me");
    hosted.input.key (XK_Return);
    testing_support::pumpMessages (300);
    ASSERT_EQ (asked.loadFileAsString(), older) << "the name exists: the window asks before it writes";

    // The A key behind the question, then Return answers "Overwrite".
    hosted.input.key (XK_a);
    testing_support::pumpMessages (200);
    hosted.input.key (XK_Return);

    ASSERT_TRUE (pumpUntil ([&] { return asked.loadFileAsString() != older; })) << "nothing was written";

    EXPECT_NEAR (engineValueIn (asked.loadFileAsString(), "vedoPedalVedo"), 0.8125f, 1.0e-3f)
        << "the file holds another slot's settings";

    const auto state = pluginState (*hosted.plugin);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("slotPresetA"), "User/Overwrite Me");
    EXPECT_NE (state->getStringAttribute ("slotPresetB"), "User/Overwrite Me");
    EXPECT_EQ (state->getIntAttribute ("isStateA", 0), 1);
}

TEST (HostMenus, presetsSteppedThroughWhileBypassedSendTheHostNoBypassEditAndLetNoSoundOut)
{
    emptyUserPresetFolder();
    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());

    hosted.plugin->prepareToPlay (48000.0, 128);
    auto* bypass = hosted.plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);

    PacedAudio audio (*hosted.plugin);
    testing_support::pumpMessages (300);   // the bypass ramp settles
    HostSideEdits bypassEdits (*bypass);
    audio.counting = true;

    // ">" as fast as a user clicks it: one load every 50 ms or so. A sanitizer build loads twenty
    // times slower and looks for races, not for the rare block that would land between two steps.
   #if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
    constexpr int loads = 21;
   #else
    constexpr int loads = 200;
   #endif
    hosted.input.moveTo (hosted.onScreen (nextPreset));

    for (int i = 0; i < loads; ++i)
    {
        XTestFakeButtonEvent (hosted.input.display, Button1, True, CurrentTime);
        XSync (hosted.input.display, False);
        testing_support::pumpMessages (10);
        XTestFakeButtonEvent (hosted.input.display, Button1, False, CurrentTime);
        XSync (hosted.input.display, False);
        testing_support::pumpMessages (40);
    }

    testing_support::pumpMessages (200);
    audio.counting = false;

    // Every click stepped once through the five factory presets, in menu order from the default.
    const char* const menuOrder[] { "Factory/Drumzilla Hug", "Factory/Glue Factory", "Factory/Punchy Pancakes",
                                    "Factory/Whisper Smasher", "Factory/Default" };
    const auto state = pluginState (*hosted.plugin);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("slotPresetA"), menuOrder[(loads - 1) % 5]) << "not every click loaded a preset";

    EXPECT_EQ (bypassEdits.edits.load(), 0) << "bypass edits that reached the host in " << loads << " loads";
    EXPECT_EQ (audio.notDry.load(), 0) << "blocks that were not dry, of " << audio.blocks.load();
    EXPECT_GT (audio.blocks.load(), 100);
    EXPECT_EQ (bypass->getValue(), 1.0f);
    std::cout << "[ MEASURED ] " << loads << " loads: " << bypassEdits.edits.load() << " bypass edits at the host, "
              << audio.notDry.load() << " of " << audio.blocks.load() << " blocks not dry" << std::endl;
}

TEST (HostMenus, deleteAnsweredAfterARestoreWithBActiveDeletesThePresetAndKeepsBsEdit)
{
    const auto kick = emptyUserPresetFolder().getChildFile ("Kick.qel");
    const juce::ScopeGuard removeKick { [kick] { kick.deleteFile(); } };
    ASSERT_TRUE (kick.getParentDirectory().createDirectory());
    ASSERT_TRUE (kick.replaceWithText (PresetManager::getFactoryPresetXml ("Whisper Smasher.qel")));

    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());
    hosted.plugin->prepareToPlay (48000.0, 512);

    // Slot A on the user preset, chosen from the menu.
    hosted.click (presetDisplay);
    hosted.click (presetMenuRow (userPresetRow));
    ASSERT_TRUE (pumpUntil ([&] { return hosted.slotPresetA() == "User/Kick"; }));

    // The project the host will restore: the same A, and B active on the Glue Factory with an edit.
    juce::MemoryBlock project;
    {
        juce::MemoryBlock hostedNow;
        hosted.plugin->getStateInformation (hostedNow);
        const auto inside = pluginStateInside (hostedNow);
        ASSERT_NE (inside, nullptr);
        juce::MemoryBlock own;
        juce::AudioProcessor::copyXmlToBinary (*inside, own);

        VortaneAudioProcessor engine;
        engine.setStateInformation (own.getData(), (int) own.getSize());
        engine.selectSlotB();
        ASSERT_TRUE (engine.presetManager->loadPresetFile (engine.presetManager->resolvePresetFile ("Factory/Glue Factory")));
        ASSERT_EQ (engine.getActiveSlot(), 1);
        auto* vedo = engine.valueTreeState.getParameter ("vedoPedalVedo");
        vedo->setValueNotifyingHost (vedo->convertTo0to1 (77.0f));
        ASSERT_TRUE (engine.slotDirty[1].load());

        juce::MemoryBlock engineState;
        engine.getStateInformation (engineState);
        project = hostedStateAround (engineState);
    }

    // "Delete?" asked from A; the host restores the project while it is open; Return answers it.
    hosted.click (presetDisplay);
    hosted.click (presetMenuRow (deletePresetRowWithOneUserPreset));
    testing_support::pumpMessages (300);
    ASSERT_TRUE (kick.existsAsFile()) << "the window asks before it deletes";

    hosted.plugin->setStateInformation (project.getData(), (int) project.getSize());
    testing_support::pumpMessages (300);
    auto* vedo = hosted.parameterNamed ("Vedo");
    ASSERT_NE (vedo, nullptr);
    const auto vedoBefore = vedo->getValue();

    hosted.input.key (XK_Return);
    ASSERT_TRUE (pumpUntil ([&] { return ! kick.exists(); })) << "the answer deleted nothing";
    testing_support::pumpMessages (300);

    const auto state = pluginState (*hosted.plugin);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("isStateA", 1), 0) << "B plays on";
    EXPECT_EQ (state->getStringAttribute ("slotPresetB"), "Factory/Glue Factory");
    EXPECT_EQ (state->getIntAttribute ("slotDirtyB", 0), 1) << "B's edit was lost";
    EXPECT_NEAR (storedInSlot (*state, "STATE_B", "vedoPedalVedo"), 77.0, 1.0e-3);
    EXPECT_EQ (vedo->getValue(), vedoBefore) << "what plays changed";

    EXPECT_EQ (state->getStringAttribute ("slotPresetA"), "Factory/Default") << "A still names a preset that is gone";
    EXPECT_NEAR (storedInSlot (*state, "STATE_A", "vedoPedalVedo"), 50.0, 1.0e-3);
}

TEST (HostMenus, aPresetWithALargeForeignPartAndBypassTwiceLoadsItsParametersAloneAndTheProjectReopensWhole)
{
    // Input 7 and two bypass elements that would switch bypass off, beside a note of 250,000
    // quotes that JUCE's writer would write six times larger.
    auto text = PresetManager::getFactoryPresetXml ("Default.qel")
                    .replace ("<PARAM id=\"inputGain\" value=\"0.0\"/>", "<PARAM id=\"inputGain\" value=\"7.0\"/>")
                    .replace ("</VORTANEParamsV1>", "<PARAM id=\"bypassOn\" value=\"0\"/><META note='"
                                                    + juce::String::repeatedString ("\"", 250000) + "'/></VORTANEParamsV1>");
    const auto preset = emptyUserPresetFolder().getChildFile ("Bloated.qel");
    const juce::ScopeGuard removePreset { [preset] { preset.deleteFile(); } };
    ASSERT_TRUE (preset.getParentDirectory().createDirectory());
    ASSERT_TRUE (preset.replaceWithText (text));

    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());
    auto* bypass = hosted.plugin->getBypassParameter();
    auto* input = hosted.parameterNamed ("Input");
    ASSERT_NE (bypass, nullptr);
    ASSERT_NE (input, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    testing_support::pumpMessages (100);
    HostSideEdits bypassEdits (*bypass);

    // From the default, the first preset, "<" wraps round to the last: the user preset.
    const auto inputOf7 = input->getValueForText ("7");
    hosted.click (previousPreset);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (input->getValue() - inputOf7) < 1.0e-4f; }))
        << "the preset did not load: Input reads " << input->getText (input->getValue(), 16);
    EXPECT_EQ (bypass->getValue(), 1.0f);
    EXPECT_EQ (bypassEdits.edits.load(), 0);

    // B and back: A still plays the preset.
    hosted.click (slotB);
    hosted.click (slotA);
    auto state = pluginState (*hosted.plugin);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("isStateA", -1), 1);
    EXPECT_EQ (state->getStringAttribute ("slotPresetA"), "User/Bloated");
    EXPECT_NEAR (input->getValue(), inputOf7, 1.0e-4f);

    // The project as the host saves it is of the plug-in's usual size, and reopens as it was left.
    juce::MemoryBlock saved;
    hosted.plugin->getStateInformation (saved);
    EXPECT_LT (saved.getSize(), (size_t) 16384);

    auto reopened = reopenedFrom (saved);
    ASSERT_NE (reopened, nullptr);
    state = pluginState (*reopened);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("isStateA", -1), 1);
    EXPECT_EQ (state->getStringAttribute ("slotPresetA"), "User/Bloated");

    for (auto* parameter : reopened->getParameters())
    {
        if (parameter->getName (64) == "Input")
        {
            EXPECT_NEAR (parameter->getValue(), inputOf7, 1.0e-4f);
        }
    }

    std::cout << "[ MEASURED ] host state after loading a 250 kB preset: " << saved.getSize() << " bytes" << std::endl;
}

TEST (HostMenus, aPresetFiveFoldersDeepKeepsItsWholeNameThroughALoadAndAReopen)
{
    // Five folders of 240 characters each: a name of over 1,200 characters, as Linux allows.
    const auto folder = juce::String::repeatedString ("d", 240);
    const auto relative = folder + "/" + folder + "/" + folder + "/" + folder + "/" + folder + "/Deep";
    const auto top = emptyUserPresetFolder().getChildFile (folder);
    const juce::ScopeGuard removeFolders { [top] { top.deleteRecursively(); } };
    const auto preset = emptyUserPresetFolder().getChildFile (relative + ".qel");
    ASSERT_TRUE (preset.getParentDirectory().createDirectory());
    ASSERT_TRUE (preset.replaceWithText (PresetManager::getFactoryPresetXml ("Default.qel")
                                             .replace ("<PARAM id=\"inputGain\" value=\"0.0\"/>", "<PARAM id=\"inputGain\" value=\"7.0\"/>")));
    const auto name = "User/" + relative;

    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());
    auto* input = hosted.parameterNamed ("Input");
    ASSERT_NE (input, nullptr);
    const auto inputOf7 = input->getValueForText ("7");

    // From the default, the first preset, "<" wraps round to the last: the deep one.
    hosted.click (previousPreset);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (input->getValue() - inputOf7) < 1.0e-4f; }))
        << "the preset did not load: Input reads " << input->getText (input->getValue(), 16);

    auto state = pluginState (*hosted.plugin);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("slotPresetA"), name);
    EXPECT_EQ (state->getIntAttribute ("slotDirtyA", -1), 0);

    // The project reopens on the same preset, and the arrows step on from it.
    juce::MemoryBlock saved;
    hosted.plugin->getStateInformation (saved);
    auto reopened = reopenedFrom (saved);
    ASSERT_NE (reopened, nullptr);
    state = pluginState (*reopened);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("slotPresetA"), name);
    EXPECT_EQ (state->getIntAttribute ("slotDirtyA", -1), 0);

    hosted.click (nextPreset);
    ASSERT_TRUE (pumpUntil ([&] { return hosted.slotPresetA() == "Factory/Default"; }))
        << "\">\" from the last preset wraps to the first";
}

TEST (HostMenus, aNameTypedWithTheExtensionSavesAPresetThatPlaysItsOwnValuesAndIsDeletedAlone)
{
    const auto user = emptyUserPresetFolder();
    const auto kick = user.getChildFile ("Kick.qel");
    const auto typed = user.getChildFile ("Kick.qel.qel");
    const juce::ScopeGuard removePresets { [kick, typed] { kick.deleteFile(); typed.deleteFile(); } };

    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());
    auto* sensitivity = hosted.parameterNamed ("Sensitivity");
    ASSERT_NE (sensitivity, nullptr);
    const auto sensitivityOf = [sensitivity] (const char* text) { return sensitivity->getValueForText (text); };

    // "Kick" at Sensitivity 5, then "Kick.qel.qel" at 9.5, both through the Save dialog.
    const auto saveAs = [&hosted] (const juce::String& name, int saveRow)
    {
        hosted.click (presetDisplay);
        hosted.click (presetMenuRow (saveRow));
        testing_support::pumpMessages (300);
        hosted.input.type (name);
        hosted.input.key (XK_Return);
    };

    sensitivity->setValueNotifyingHost (sensitivityOf ("5"));
    saveAs ("Kick", savePresetRow);
    ASSERT_TRUE (pumpUntil ([&] { return kick.existsAsFile(); }));

    sensitivity->setValueNotifyingHost (sensitivityOf ("9.5"));
    saveAs ("Kick.qel.qel", savePresetRowWithOneUserPreset);
    ASSERT_TRUE (pumpUntil ([&] { return typed.existsAsFile(); })) << "the typed name's file";
    testing_support::pumpMessages (300);

    EXPECT_EQ (hosted.slotPresetA(), "User/Kick.qel");

    // "<" reaches Kick and plays 5; ">" comes back to the typed one and plays 9.5.
    hosted.click (previousPreset);
    ASSERT_TRUE (pumpUntil ([&] { return hosted.slotPresetA() == "User/Kick"; }));
    EXPECT_NEAR (sensitivity->getValue(), sensitivityOf ("5"), 1.0e-4f);

    hosted.click (nextPreset);
    ASSERT_TRUE (pumpUntil ([&] { return hosted.slotPresetA() == "User/Kick.qel"; }));
    EXPECT_NEAR (sensitivity->getValue(), sensitivityOf ("9.5"), 1.0e-4f) << "the typed name played another file";

    // "Delete Current Preset", confirmed with Return: below FACTORY, its five, USER and its two.
    constexpr int deletePresetRowWithTwoUserPresets = 11;
    hosted.click (presetDisplay);
    hosted.click (presetMenuRow (deletePresetRowWithTwoUserPresets));
    testing_support::pumpMessages (300);
    ASSERT_TRUE (typed.existsAsFile()) << "the window asks before it deletes";
    hosted.input.key (XK_Return);

    ASSERT_TRUE (pumpUntil ([&] { return ! typed.exists(); })) << "the answer deleted nothing";
    EXPECT_TRUE (kick.existsAsFile()) << "the delete removed another preset";
}

TEST (HostMenus, aDeleteConfirmedAfterAnotherWindowPutANewPresetInItsPlaceKeepsTheNewOne)
{
    // While "Delete?" is open, another instance saves "Kick" (a new file renamed over the old one),
    // or another preset is renamed onto its name. Return then answers the question.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& user)> replace;
    };

    const Case cases[] {
        { "a save from another instance", [] (const juce::File&) { saveKickFromAnotherInstance(); } },
        { "another preset renamed onto its name", [] (const juce::File& user)
          {
              const auto snare = user.getChildFile ("Snare.qel");
              ASSERT_TRUE (snare.replaceWithText (PresetManager::getFactoryPresetXml ("Glue Factory.qel")));
              ASSERT_EQ (::rename (snare.getFullPathName().toRawUTF8(), user.getChildFile ("Kick.qel").getFullPathName().toRawUTF8()), 0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto user = userFolderWithKickAlone();
        const auto kick = user.getChildFile ("Kick.qel");
        const juce::ScopeGuard removeKick { [kick] { kick.deleteFile(); } };

        HostedEditor hosted;
        ASSERT_TRUE (hosted.ready());
    
        hosted.click (presetDisplay);
        hosted.click (presetMenuRow (userPresetRow));
        ASSERT_TRUE (pumpUntil ([&] { return hosted.slotPresetA() == "User/Kick"; }));

        hosted.click (presetDisplay);
        hosted.click (presetMenuRow (deletePresetRowWithOneUserPreset));
        testing_support::pumpMessages (300);

        c.replace (user);
        juce::MemoryBlock fresh;
        ASSERT_TRUE (kick.loadFileAsData (fresh));

        hosted.input.key (XK_Return);
        testing_support::pumpMessages (500);

        juce::MemoryBlock after;
        EXPECT_TRUE (kick.loadFileAsData (after)) << "the new preset was deleted";
        EXPECT_EQ (after, fresh);
        EXPECT_EQ (hosted.slotPresetA(), "User/Kick");

        hosted.input.key (XK_Return);   // the message that says so
        testing_support::pumpMessages (200);
    }
}

TEST (HostMenus, aSaveUnderTheOfferedNameWritesBackToTheLoadedPresetAndLeavesItsNamesake)
{
    // Two presets the dialog offers under names alike, one of them reached with "<" and loaded,
    // Sensitivity moved, then Save Preset: Return takes the offered name, Return answers Overwrite.
    struct Case
    {
        const char* what;
        juce::String loaded, written, namesake;
        const char* loadedSensitivity;
        const char* namesakeSensitivity;
        int stepsBack;
    };

    // The list ends "User/Drums/Kick", "User/Kick", or "User/Kick", "User/Kick.qel".
    const Case cases[] {
        { "in a folder",               "User/Drums/Kick", "Drums/Kick.qel", "Kick.qel", "2.2", "1.1", 2 },
        { "listed with its extension", "User/Kick.qel",   "Kick.qel.qel",   "Kick.qel", "9.5", "5",   1 },
    };

    constexpr int savePresetRowWithTwoUserPresets = 10;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto user = emptyUserPresetFolder();
        const juce::ScopeGuard removePresets { [user] { user.getChildFile ("Drums").deleteRecursively(); emptyUserPresetFolder(); } };

        HostedEditor hosted;
        ASSERT_TRUE (hosted.ready());
        auto* sensitivity = hosted.parameterNamed ("Sensitivity");
        ASSERT_NE (sensitivity, nullptr);
        const auto sensitivityOf = [sensitivity] (const char* text) { return sensitivity->getValueForText (text); };
        const auto sensitivityIn = [] (const juce::File& file) { return engineValueIn (file.loadFileAsString(), "vedoPedalSensitivity"); };

        const auto write = [&] (const juce::String& path, const char* value)
        {
            VortaneAudioProcessor engine;
            auto* p = engine.valueTreeState.getParameter ("vedoPedalSensitivity");
            p->setValueNotifyingHost (p->convertTo0to1 (juce::String (value).getFloatValue()));
            ASSERT_TRUE (user.getChildFile (path).getParentDirectory().createDirectory().wasOk());
            ASSERT_EQ (engine.presetManager->savePresetFile (user.getChildFile (path)).code, 0);
        };

        write (c.written, c.loadedSensitivity);
        write (c.namesake, c.namesakeSensitivity);
    
        // From the default, "<" wraps to the last user preset, then the one before it.
        for (int i = 0; i < c.stepsBack; ++i)
            hosted.click (previousPreset);
        ASSERT_TRUE (pumpUntil ([&] { return hosted.slotPresetA() == c.loaded; })) << hosted.slotPresetA();
        ASSERT_NEAR (sensitivity->getValue(), sensitivityOf (c.loadedSensitivity), 1.0e-4f);

        sensitivity->setValueNotifyingHost (sensitivityOf ("9"));
        hosted.click (presetDisplay);
        hosted.click (presetMenuRow (savePresetRowWithTwoUserPresets));
        testing_support::pumpMessages (300);
        hosted.input.key (XK_Return);
        testing_support::pumpMessages (300);
        hosted.input.key (XK_Return);

        ASSERT_TRUE (pumpUntil ([&] { return std::abs (sensitivityIn (user.getChildFile (c.written)) - sensitivityOf ("9")) < 1.0e-4f; }))
            << "the loaded preset was not written";
        EXPECT_NEAR (sensitivityIn (user.getChildFile (c.namesake)), sensitivityOf (c.namesakeSensitivity), 1.0e-4f)
            << "the save changed another preset";
        EXPECT_EQ (hosted.slotPresetA(), c.loaded);
    }
}

TEST (HostMenus, anOverwriteAnsweredAfterAnotherWindowSavedThePresetAnewKeepsThatSave)
{
    // The loaded User/Kick, Sensitivity moved, Save Preset: Return takes the offered name and the
    // window asks to overwrite; Return answers Overwrite. First with nothing changed meanwhile, then
    // with another instance saving "Kick" anew while the question is open.
    const auto user = userFolderWithKickAlone();
    const auto kick = user.getChildFile ("Kick.qel");
    const juce::ScopeGuard removeKick { [kick] { kick.deleteFile(); } };

    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());
    auto* sensitivity = hosted.parameterNamed ("Sensitivity");
    ASSERT_NE (sensitivity, nullptr);
    const auto sensitivityIn = [] (const juce::File& file) { return engineValueIn (file.loadFileAsString(), "vedoPedalSensitivity"); };

    hosted.click (presetDisplay);
    hosted.click (presetMenuRow (userPresetRow));
    ASSERT_TRUE (pumpUntil ([&] { return hosted.slotPresetA() == "User/Kick"; }));

    const auto askToOverwrite = [&] (const char* newSensitivity)
    {
        sensitivity->setValueNotifyingHost (sensitivity->getValueForText (newSensitivity));
        hosted.click (presetDisplay);
        hosted.click (presetMenuRow (savePresetRowWithOneUserPreset));
        ASSERT_TRUE (pumpUntil ([&] { return hosted.showsDialog(); })) << "no save dialog";
        hosted.input.key (XK_Return);
        testing_support::pumpMessages (200);
        ASSERT_TRUE (hosted.showsDialog()) << "no overwrite question";
    };

    {
        SCOPED_TRACE ("nothing changed meanwhile");
        askToOverwrite ("9");
        hosted.input.key (XK_Return);
        ASSERT_TRUE (pumpUntil ([&] { return std::abs (sensitivityIn (kick) - sensitivity->getValueForText ("9")) < 1.0e-3f; }))
            << "the overwrite wrote nothing";
        EXPECT_TRUE (pumpUntil ([&] { return ! hosted.showsDialog(); })) << "a message was shown";
        EXPECT_EQ (hosted.slotPresetA(), "User/Kick");
    }

    {
        SCOPED_TRACE ("another window saved Kick anew");
        askToOverwrite ("3");
        saveKickFromAnotherInstance();
        const auto before = kick.loadFileAsString();
        hosted.input.key (XK_Return);
        testing_support::pumpMessages (300);

        EXPECT_EQ (kick.loadFileAsString(), before) << "the other window's save was replaced";
        EXPECT_NEAR (sensitivityIn (kick), engineValueIn (PresetManager::getFactoryPresetXml ("Glue Factory.qel"), "vedoPedalSensitivity"), 1.0e-4f);
        EXPECT_TRUE (hosted.showsDialog()) << "the user was not told";

        hosted.input.key (XK_Return);   // the message's OK
        EXPECT_TRUE (pumpUntil ([&] { return ! hosted.showsDialog(); }));
        EXPECT_EQ (kick.loadFileAsString(), before);
        EXPECT_EQ (hosted.slotPresetA(), "User/Kick");
    }
}

TEST (HostMenus, subfoldersMovedOutOfTheStoreAfterAStepLeaveTheHostAWatchPerFolderOfTheStore)
{
    // 200 folders of presets made in User, stepped over, then moved out as a file manager moves
    // them, and a step again. The host process then holds a watch for each folder of the store and
    // for no other: watches count against a limit that every program of the user shares.
    const auto user = emptyUserPresetFolder();
    const auto root = user.getParentDirectory();
    const auto elsewhere = root.getParentDirectory().getChildFile ("Moved Out");
    const juce::ScopeGuard removeFolders { [elsewhere, user]
    {
        elsewhere.deleteRecursively();

        for (const auto& folder : user.findChildFiles (juce::File::findDirectories, false, "Sub *"))
            folder.deleteRecursively();
    } };

    constexpr int subfolders = 200;
    const auto model = root.getChildFile ("Factory/Glue Factory.qel");

    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());
    ASSERT_TRUE (model.existsAsFile());
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());

    for (int i = 0; i < subfolders; ++i)
    {
        const auto folder = user.getChildFile ("Sub " + juce::String (i).paddedLeft ('0', 3));
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_EQ (::link (model.getFullPathName().toRawUTF8(), folder.getChildFile ("Kick.qel").getFullPathName().toRawUTF8()), 0);
    }

    const auto foldersOfTheStore = [root]
    {
        return 1 + root.findChildFiles (juce::File::findDirectories, true, "*", juce::File::FollowSymlinks::no).size();
    };

    hosted.click (nextPreset);
    hosted.click (nextPreset);
    ASSERT_EQ (foldersOfTheStore(), 3 + subfolders);
    EXPECT_GE (testing_support::inotifyWatchesOfThisProcess(), foldersOfTheStore()) << "the steps watched no folder";

    for (const auto& folder : user.findChildFiles (juce::File::findDirectories, false, "Sub *"))
        ASSERT_TRUE (folder.moveFileTo (elsewhere.getChildFile (folder.getFileName())));

    hosted.click (nextPreset);
    EXPECT_EQ (testing_support::inotifyWatchesOfThisProcess(), foldersOfTheStore())
        << "folders that left the store are still watched";
}

TEST (HostMenus, stepsOverALargeUserFolderReadNoFolderOnceTheWindowHasListedIt)
{
    const auto user = emptyUserPresetFolder();
    const auto root = user.getParentDirectory();
    const auto factory = root.getChildFile ("Factory");
    constexpr int userPresets = 3000;

    const juce::ScopeGuard removePresets { [user]
    {
        for (const auto& file : user.findChildFiles (juce::File::findFiles, false, "Many *.qel"))
            file.deleteFile();
    } };

    HostedEditor hosted;
    ASSERT_TRUE (hosted.ready());

    // A large library, as links to one factory file, that nobody has changed for a minute.
    const auto model = factory.getChildFile ("Glue Factory.qel");
    ASSERT_TRUE (model.existsAsFile());

    for (int i = 0; i < userPresets; ++i)
    {
        const auto file = user.getChildFile ("Many " + juce::String (i).paddedLeft ('0', 4) + ".qel");
        ASSERT_EQ (::link (model.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
    }

    timespec times[2] {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = ::time (nullptr) - 60;

    for (const auto& folder : { root, factory, user })
        ASSERT_EQ (::utimensat (AT_FDCWD, folder.getFullPathName().toRawUTF8(), times, 0), 0);

    // The first step lists the store.
    hosted.click (nextPreset);
    ASSERT_TRUE (pumpUntil ([&] { return hosted.slotPresetA() == "Factory/Drumzilla Hug"; })) << hosted.slotPresetA();

    // The next ones, into the user presets and on, open no folder at all: only the file each loads.
    testing_support::FolderAccess access ({ root, factory, user });
    const char* const reached[] { "Factory/Glue Factory", "Factory/Punchy Pancakes", "Factory/Whisper Smasher",
                                  "User/Many 0000", "User/Many 0001", "User/Many 0002" };

    for (const auto* expected : reached)
    {
        hosted.click (nextPreset);
        ASSERT_TRUE (pumpUntil ([&] { return hosted.slotPresetA() == expected; })) << expected << ": the slot holds " << hosted.slotPresetA();
    }

    const auto seen = access.take();
    EXPECT_EQ (seen.ofFolders, 0) << "steps listed the folders again";
    EXPECT_EQ (seen.files, juce::StringArray ({ "Glue Factory.qel", "Punchy Pancakes.qel", "Whisper Smasher.qel",
                                                "Many 0000.qel", "Many 0001.qel", "Many 0002.qel" }))
        << "steps read files other than the presets they loaded";
}
