// The editor's preset list built from real files, stepping through it, loading with its fallbacks,
// and the text of the preset display.

#include "editor/EditorTestSupport.h"
#include "editor/MenuTestSupport.h"

#include "engine/PresetManager.h"

#include <map>

using namespace editortest;

namespace
{
    // Fixture for the preset tests. Its constructor writes the factory presets into this
    // instance's store before any test runs. The helpers all work against that store's root: they
    // write presets from the live parameters, wipe the store, read the list after a refresh,
    // compare the live parameters with a factory file, run the load flash to its end, and read the
    // processor's slot names.
    class Presets : public EditorFixture
    {
    public:
        // The factory presets are written once per process, into the first store: write them here too.
        Presets()   { writeFactoryPresets(); }

        void writeFactoryPresets()
        {
            // EXPECT rather than ASSERT, so a failed write marks the test failed but the
            // constructor still finishes.
            EXPECT_TRUE (testing_support::writeFactoryPresets (*processor.presetManager));
        }

        // Every relative path the helpers write, delete or resolve is taken below this root, so
        // the tests never touch another folder except where one builds a path above it on purpose.
        const juce::File& root() const  { return processor.presetManager->getPresetRoot(); }

        /** Writes a preset file below the root, its values those of the live state. */
        juce::File writePreset (const juce::String& relativePath)
        {
            // The preset takes the live parameter values at the moment of the call. Tests
            // therefore set a parameter first to give each file a value of its own, for example 20
            // in "User/Loose" against 66 in "Loose".
            const auto file = root().getChildFile (relativePath);
            // Makes the parent folder first, so a nested path such as "User/Drums/Kick.qel" has
            // somewhere to land.
            file.getParentDirectory().createDirectory();
            // A result code of 0 counts as a successful save. Any other code fails the test but
            // still returns the file.
            EXPECT_EQ (processor.presetManager->savePresetFile (file).code, 0) << relativePath;
            return file;
        }

        void removeEveryPreset()
        {
            // Searches recursively with the "*" wildcard and matches only files, so the folders
            // stay behind. The factory presets go too, which leaves the store empty until
            // something writes again.
            for (const auto& file : root().findChildFiles (juce::File::findFiles, true, "*"))
                file.deleteFile();
        }

        std::vector<juce::String> listedPaths()
        {
            // Refreshes first so the paths reflect what is on disk now, not what the editor read
            // earlier.
            editor->refreshPresetList();
            std::vector<juce::String> paths;

            for (const auto& entry : inside (*editor).presetList())
                paths.push_back (entry.path);

            return paths;
        }

        /** The plain values a factory preset file holds, by parameter ID. */
        static std::map<juce::String, float> factoryValues (const juce::String& fileName)
        {
            // Stays empty when the embedded text does not parse, which holdsFactoryPreset reports
            // as a failure.
            std::map<juce::String, float> values;

            // Reads each PARAM child's "id" and "value" attributes. A repeated id keeps the last
            // value read.
            if (auto xml = juce::parseXML (PresetManager::getFactoryPresetXml (fileName)))
                for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                    values[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");

            return values;
        }

        /** The live parameters hold the factory preset's values, bypass aside. */
        ::testing::AssertionResult holdsFactoryPreset (const juce::String& fileName)
        {
            // The values are read from the embedded factory text, not from the file on disk, so a
            // damaged store file cannot change what the test expects.
            const auto values = factoryValues (fileName);

            if (values.empty())
                return ::testing::AssertionFailure() << "no factory preset " << fileName;

            for (const auto& [id, value] : values)
            {
                // Skipped because a fallback load keeps the current bypass state rather than
                // taking the preset's.
                if (id == "bypassOn")
                    continue;

                auto& p = parameter (id);
                // Round-trips the stored value through the parameter's normalised range. The
                // expectation then matches what the parameter can actually hold after clamping or
                // snapping.
                const auto expected = p.convertFrom0to1 (p.convertTo0to1 (value));

                // The tolerance is relative, with a floor of 1. For expected 6.2 it allows 0.0062,
                // while for -0.5 it allows 0.001.
                if (std::abs (plain (id) - expected) > 1.0e-3f * juce::jmax (1.0f, std::abs (expected)))
                    return ::testing::AssertionFailure() << id << " is " << plain (id) << ", not " << expected << " of " << fileName;
            }

            return ::testing::AssertionSuccess();
        }

        /** Ticks the preset-load flash through its 50 ms rise and 300 ms fall. */
        void runFlashOut()
        {
            // Ticks once at the peak, 50 ms in, and once at the end of the fall, 350 ms in. After
            // the second tick the flash is no longer visible.
            const auto start = inside (*editor).presetLoadFlash().startMs;
            editor->tickAnimations (start + 50);
            editor->tickAnimations (start + 350);
        }

        juce::String processorSlotName (int slot)
        {
            // The processor fills both slot names in one call; the slot argument must be 0 or 1.
            juce::String names[2];
            processor.getSlotPresetNames (names[0], names[1]);
            return names[slot];
        }
    };

    // The five factory paths in list order; the last entry is the one the list wraps from.
    const std::vector<juce::String> factoryPaths { "Factory/Default", "Factory/Drumzilla Hug", "Factory/Glue Factory",
                                                   "Factory/Punchy Pancakes", "Factory/Whisper Smasher" };
}

//==================================================================================================
TEST_F (Presets, theListIsTheStoreInNaturalOrderWithTheDefaultAlwaysThere)
{
    // One scenario of the list test. The "add" paths are written from the live state and the
    // "remove" paths are deleted, with "*" meaning delete everything.
    struct Case
    {
        const char* name;
        std::vector<const char*> add, remove;
        std::vector<juce::String> expected;
    };

    // The first case shows the natural order. "a 2" comes before "a 10" because digits compare by
    // value, and "A" comes before "a 2" because a name that ends sorts before a longer one with
    // the same start.
    const Case cases[] {
        { "digits by value, case ignored, a name that ends before the same name with more",
          { "User/b.qel", "User/A.qel", "User/a 10.qel", "User/a 2.qel" }, {},
          { "Factory/Default", "Factory/Drumzilla Hug", "Factory/Glue Factory", "Factory/Punchy Pancakes",
            "Factory/Whisper Smasher", "User/A", "User/a 2", "User/a 10", "User/b" } },
        { "a missing default is appended last, after the user presets",
          { "User/Kick.qel" }, { "Factory/Default.qel" },
          { "Factory/Drumzilla Hug", "Factory/Glue Factory", "Factory/Punchy Pancakes", "Factory/Whisper Smasher",
            "User/Kick", "Factory/Default" } },
        { "the default in other letters counts",
          { "factory/default.qel" }, { "Factory/Default.qel" },
          { "factory/default", "Factory/Drumzilla Hug", "Factory/Glue Factory", "Factory/Punchy Pancakes",
            "Factory/Whisper Smasher" } },
        { "an empty store lists the default alone", {}, { "*" }, { "Factory/Default" } },
    };

    for (const auto& c : cases)
    {
        // Labels any failure with the case name, since the cases share one loop.
        SCOPED_TRACE (c.name);
        removeEveryPreset();
        // Clearing the flag lets the later check prove that reading the list sets it again.
        inside (*editor).presetListLoaded() = false;

        // Each case starts from the five factory files, whatever the previous case removed.
        writeFactoryPresets();

        // "*" deletes the factory files just written as well, which gives the empty-store case.
        for (auto* path : c.remove)
            if (juce::String (path) == "*")
                removeEveryPreset();
            else
                EXPECT_TRUE (root().getChildFile (path).deleteFile());

        for (auto* path : c.add)
            writePreset (path);

        // listedPaths refreshes, so the comparison sees exactly this case's files.
        EXPECT_EQ (listedPaths(), c.expected);
        EXPECT_TRUE (inside (*editor).presetListLoaded());
    }

    // The appended default is a factory entry named "Default".
    const auto& last = inside (*editor).presetList().back();
    // After the loop the list is the one from the last case, the empty store, so its single entry
    // is the appended default.
    EXPECT_EQ (last.displayName, "Default");
    EXPECT_TRUE (last.isFactory);
}

TEST_F (Presets, categoriesGroupByTheFirstFolderAndKeepLooseFilesApart)
{
    // Covers a user "Default", a nested folder, a file in the root itself and a factory file that
    // sorts before "Default".
    for (auto* path : { "User/b.qel", "User/Default.qel", "User/Drums/Kick.qel", "Kick.qel", "Factory/Alpha.qel" })
        writePreset (path);

    editor->refreshPresetList();
    // Built from the list the refresh just read.
    const auto categories = editor->buildPresetCategories();

    const auto namesOf = [] (const std::vector<PresetEntry>& entries)
    {
        std::vector<juce::String> names;

        for (const auto& entry : entries)
            names.push_back (entry.displayName);

        return names;
    };

    // Only "Factory" and "User". The nested "Drums" folder makes no group of its own, and the root
    // file is kept apart.
    ASSERT_EQ (categories.categories.size(), 2u);

    // The default heads the factory group even where another name sorts first; elsewhere "Default"
    // is a name like any other.
    EXPECT_EQ (namesOf (categories.categories.at ("Factory")),
               (std::vector<juce::String> { "Default", "Alpha", "Drumzilla Hug", "Glue Factory", "Punchy Pancakes", "Whisper Smasher" }));
    // "Kick" here is the nested "User/Drums/Kick" under its last part, sorted with the others and
    // not ahead of them.
    EXPECT_EQ (namesOf (categories.categories.at ("User")), (std::vector<juce::String> { "b", "Default", "Kick" }));

    // A file lying in the root has no category.
    ASSERT_EQ (categories.loose.size(), 1u);
    // The loose entry's path has no folder and no extension.
    EXPECT_EQ (categories.loose[0].path, "Kick");
    EXPECT_EQ (categories.loose[0].displayName, "Kick");
    EXPECT_FALSE (categories.loose[0].isFactory);

    // 'User/Drums/Kick' is in "User" under its last part.
    const auto& user = categories.categories.at ("User");
    EXPECT_TRUE (std::any_of (user.begin(), user.end(), [] (const PresetEntry& e) { return e.path == "User/Drums/Kick"; }));

    // Nothing listed at all still offers the default.
    inside (*editor).presetList().clear();
    // The list is cleared directly, without a refresh, so the categories are built from nothing at
    // all.
    const auto empty = editor->buildPresetCategories();
    EXPECT_TRUE (empty.categories.empty());
    ASSERT_EQ (empty.loose.size(), 1u);
    EXPECT_EQ (empty.loose[0].path, "Factory/Default");
}

//==================================================================================================
TEST_F (Presets, steppingWrapsAtBothEndsAndStartsWhereAMissingNameSorts)
{
    // The starting slot name, the step direction, and the path the step should load.
    struct Case { const char* current; int direction; const char* loaded; };

    // Missing names start from where they would sort. "Factory/Elsewhere" falls between "Drumzilla
    // Hug" and "Glue Factory", so a step forward gives Glue Factory and a step back gives
    // Drumzilla Hug. "User/Not There" sorts after all five, so forward wraps to Default and back
    // gives Whisper Smasher.
    const Case cases[] {
        { "Factory/Whisper Smasher", +1, "Factory/Default" },        // last to first
        { "Factory/Default",         -1, "Factory/Whisper Smasher" }, // first to last
        { "Factory/Glue Factory",    +1, "Factory/Punchy Pancakes" },
        { "factory/glue factory",    -1, "Factory/Drumzilla Hug" },   // found ignoring case
        { "Factory/Elsewhere",       +1, "Factory/Glue Factory" },    // missing: from where it sorts
        { "Factory/Elsewhere",       -1, "Factory/Drumzilla Hug" },
        { "User/Not There",          +1, "Factory/Default" },         // missing, after them all
        { "User/Not There",          -1, "Factory/Whisper Smasher" },
        { "",                        +1, "Factory/Drumzilla Hug" },   // empty: the first is current
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + (c.direction > 0 ? " >" : " <"));
        // Sets only the slot's name, so the step starts from that name and not from any loaded
        // values.
        processor.setSlotPresetName (0, c.current);
        editor->stepPreset (c.direction);

        EXPECT_EQ (processorSlotName (0), c.loaded);
        // The file name comes from the path: "Factory/Glue Factory" becomes "Glue Factory.qel".
        EXPECT_TRUE (holdsFactoryPreset (juce::String (c.loaded).fromFirstOccurrenceOf ("/", false, false) + ".qel"));
    }

    // The buttons do the same: ">" from the last preset gives the first, "<" then the last.
    processor.setSlotPresetName (0, factoryPaths.back());
    // The button has to reach the same step as stepPreset. From Whisper Smasher, forward wraps to
    // Default.
    click (inside (*editor).nextPresetButton());
    EXPECT_EQ (processorSlotName (0), "Factory/Default");
    click (inside (*editor).previousPresetButton());
    EXPECT_EQ (processorSlotName (0), "Factory/Whisper Smasher");

    // A list of one entry reloads it.
    removeEveryPreset();
    // Only the default's file remains, and the refresh makes it the list's single entry.
    processor.presetManager->writeFactoryPreset ("Default.qel", PresetManager::getFactoryPresetXml ("Default.qel"), true);
    editor->refreshPresetList();
    // An edit away from the default, so the check below can only pass if the step really reloaded
    // the file.
    setPlain ("vedoPedalVedo", 77.0f);
    editor->stepPreset (+1);
    EXPECT_EQ (processorSlotName (0), "Factory/Default");
    EXPECT_TRUE (holdsFactoryPreset ("Default.qel"));
}

TEST_F (Presets, aLoadRecordsTheTrimmedNameFlashesAndTakesAFreshBaseline)
{
    auto& e = *editor;
    setPlain ("vedoPedalVedo", 77.0f);
    // One timer pass brings the display up to date with the edit, so it shows the modified marker
    // before the load.
    e.timerCallback();
    ASSERT_EQ (inside (e).presetDisplayButton().getButtonText(), " Default * ");

    // Padded with spaces; the slot and the display must both get the trimmed path.
    e.loadPresetEntry ("  Factory/Glue Factory  ");

    EXPECT_EQ (processorSlotName (0), "Factory/Glue Factory");
    EXPECT_TRUE (holdsFactoryPreset ("Glue Factory.qel"));
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Glue Factory ");

    // A clean slot with the loaded values as its baseline.
    EXPECT_FALSE (processor.slotDirty[0]);
    EXPECT_TRUE (processor.slotHasBaseline[0]);
    // The baseline is stored normalised. The test relies on entry 4 of slot A's baseline holding
    // vedoPedalVedo.
    EXPECT_EQ (processor.slotBaseline[0][4].load(), parameter ("vedoPedalVedo").getValue());

    // The display flashes, also when the same preset loads again; the controls follow at once.
    EXPECT_TRUE (inside (e).presetLoadFlash().isVisible());
    // The flash covers exactly the display button.
    EXPECT_EQ (inside (e).presetLoadFlash().getBounds(), inside (e).presetDisplayButton().getBounds());
    e.tickAnimations (inside (e).presetLoadFlash().startMs + 50);
    // At 50 ms the rise is complete and the alpha is at its peak.
    EXPECT_FLOAT_EQ (inside (e).presetLoadFlash().getAlpha(), 0.4f) << "the flash at its height";
    runFlashOut();
    ASSERT_FALSE (inside (e).presetLoadFlash().isVisible());

    // The same preset again: a repeated load still flashes.
    e.loadPresetEntry ("Factory/Glue Factory");
    EXPECT_TRUE (inside (e).presetLoadFlash().isVisible());

    // An empty path loads the fallback.
    e.loadPresetEntry ("   ");
    // A path of only spaces counts as empty and goes to the fallback.
    EXPECT_EQ (processorSlotName (0), "Factory/Default");
    EXPECT_TRUE (holdsFactoryPreset ("Default.qel"));
}

TEST_F (Presets, aMissingPresetFallsBackToTheDefaultAndKeepsBypass)
{
    // Saving by name "Gone" creates the file that "User/Gone" resolves to, and the next line
    // deletes it.
    ASSERT_EQ (processor.presetManager->savePresetByName ("Gone").code, 0);
    ASSERT_TRUE (processor.presetManager->resolvePresetFile ("User/Gone").deleteFile());
    // Bypass is switched on so the test can see that the fallback load leaves it alone.
    setPlain ("bypassOn", 1.0f);
    setPlain ("vedoPedalVedo", 77.0f);

    editor->loadPresetEntry ("User/Gone");

    EXPECT_EQ (processorSlotName (0), "Factory/Default");
    EXPECT_TRUE (holdsFactoryPreset ("Default.qel"));
    // Bypass stays on after the fallback, which is why holdsFactoryPreset skips it.
    EXPECT_EQ (plain ("bypassOn"), 1.0f);
    EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " Default ");

    // Without the factory default, a "Default" in the user folder stands in.
    ASSERT_TRUE (processor.presetManager->resolvePresetFile ("Factory/Default").deleteFile());
    setPlain ("vedoPedalVedo", 77.0f);
    // The user "Default" is written holding 77. The live value is then moved to 12, so reading 77
    // back proves that file was loaded.
    writePreset ("User/Default.qel");
    setPlain ("vedoPedalVedo", 12.0f);

    editor->loadPresetEntry ("User/Gone");
    // The slot records the fallback as the bare "Default", not as "User/Default".
    EXPECT_EQ (processorSlotName (0), "Default");
    EXPECT_EQ (plain ("vedoPedalVedo"), 77.0f);
}

TEST_F (Presets, aNameReachingOutsideThePresetRootLoadsNothingOutThere)
{
    // A preset file next to the store, with values of its own, that a host state names.
    setPlain ("vedoPedalVedo", 91.0f);
    // The file sits two folders above the store's root, outside it.
    const auto outside = root().getParentDirectory().getParentDirectory().getChildFile ("x.qel");
    // Saved from the live state, so it holds 91, a value no fallback here would set.
    ASSERT_EQ (processor.presetManager->savePresetFile (outside).code, 0);
    ASSERT_TRUE (outside.existsAsFile());

    // Four ways to reach that file: a relative climb, a climb through a real folder, backslash
    // separators, and the absolute path with its four-character ".qel" removed.
    for (const auto& name : { juce::String ("../../x"), juce::String ("User/../../../x"), juce::String ("..\\..\\x"),
                              outside.getFullPathName().dropLastCharacters (4) })
    {
        SCOPED_TRACE (name);
        // Reset to 33 each round, so a load from outside would show as 91.
        setPlain ("vedoPedalVedo", 33.0f);
        editor->loadPresetEntry (name);

        EXPECT_EQ (processorSlotName (0), "Factory/Default");
        EXPECT_TRUE (holdsFactoryPreset ("Default.qel"));
        EXPECT_NE (plain ("vedoPedalVedo"), 91.0f);
    }

    // With no default anywhere such a name loads nothing at all.
    removeEveryPreset();
    // The outside file survives the wipe because it lies beyond the root.
    ASSERT_TRUE (outside.existsAsFile());
    setPlain ("vedoPedalVedo", 33.0f);
    editor->loadPresetEntry ("../../x");
    // Nothing loads: the parameter keeps its value, yet the slot still takes the fallback's name.
    EXPECT_EQ (plain ("vedoPedalVedo"), 33.0f);
    EXPECT_EQ (processorSlotName (0), "Factory/Default");
}

TEST_F (Presets, withNoPresetFilesNothingLoadsAndTheDisplayShowsDefault)
{
    auto& e = *editor;
    // A real preset is loaded first, so the later " Default " cannot be what the display already
    // showed.
    e.loadPresetEntry ("Factory/Glue Factory");
    runFlashOut();
    ASSERT_EQ (inside (e).presetDisplayButton().getButtonText(), " Glue Factory ");

    removeEveryPreset();
    setPlain ("bypassOn", 1.0f);
    // The whole parameter state as XML, so any change at all shows up.
    const auto before = processor.valueTreeState.copyState().toXmlString();

    // The store is empty, so there is nothing to load, not even the fallback.
    e.loadPresetEntry ("User/Anything");

    // The parameters stay; the slot takes the fallback's name and shows " Default ", unflashed.
    EXPECT_EQ (processor.valueTreeState.copyState().toXmlString(), before);
    EXPECT_EQ (processorSlotName (0), "Factory/Default");
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Default ");
    // No load happened, so there is no flash either.
    EXPECT_FALSE (inside (e).presetLoadFlash().isVisible());

    // Stepping has only the appended default to go to, and loads nothing either.
    e.stepPreset (+1);
    EXPECT_EQ (processor.valueTreeState.copyState().toXmlString(), before);
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Default ");
    // The fallback is still named even with no file on disk, matching the default that is appended
    // to an empty list.
    EXPECT_EQ (e.findFallbackPreset(), "Factory/Default");

    // The parameters that stayed still count against the slot's last baseline.
    setPlain ("vedoPedalVedo", 42.0f);
    e.loadPresetEntry ("Factory/Glue Factory");
    EXPECT_EQ (plain ("vedoPedalVedo"), 42.0f);
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Default * ");
}

TEST_F (Presets, theFallbackIsTheFirstPresetThatExists)
{
    EXPECT_EQ (editor->findFallbackPreset(), "Factory/Default");

    removeEveryPreset();
    // Written as Zed before Alpha, so the result depends on sort order and not on write order.
    writePreset ("User/Zed.qel");
    writePreset ("User/Alpha.qel");
    editor->refreshPresetList();
    // Alpha sorts before Zed.
    EXPECT_EQ (editor->findFallbackPreset(), "User/Alpha");

    // The list is not refreshed here, yet the new "Default" is found, and under the bare name.
    writePreset ("User/Default.qel");
    EXPECT_EQ (editor->findFallbackPreset(), "Default");

    // A listed preset whose file has gone since is passed over.
    editor->refreshPresetList();
    ASSERT_TRUE (root().getChildFile ("User/Default.qel").deleteFile());
    ASSERT_TRUE (root().getChildFile ("User/Alpha.qel").deleteFile());
    EXPECT_EQ (editor->findFallbackPreset(), "User/Zed");
}

TEST_F (Presets, theDisplayShowsTheNameAfterTheLastSlashWithTheModifiedMarker)
{
    struct Case { const char* slotName; bool modified; const char* shown; };

    // Names are trimmed and cut after the last slash. A blank name shows as Default, and a name
    // ending in a slash is shown whole.
    const Case cases[] {
        { "User/Drums/Kick",          true,  " Kick * " },
        { "Factory/Glue Factory",     false, " Glue Factory " },
        { "Kick",                     false, " Kick " },
        { "  Factory/Default  ",      false, " Default " },
        { "",                         false, " Default " },
        { "   ",                      true,  " Default * " },
        { "User/",                    false, " User/ " },
        { "a/b/",                     true,  " a/b/ * " },
    };

    // The active slot's name and flag, whichever slot that is.
    processor.prepareToPlay (48000.0, 512);

    for (const auto& slot : { 0, 1 })
    {
        // Clicking a slot button makes that slot active, so both slots get the same cases.
        editor->buttonClicked (slot == 0 ? &inside (*editor).slotAButton() : &inside (*editor).slotBButton());
        ASSERT_EQ (processor.getActiveSlot(), slot);

        for (const auto& c : cases)
        {
            // The name and the modified flag are the inputs that set what the display shows.
            processor.setSlotInfo (slot, c.slotName, c.modified, true, {});
            editor->refreshPresetDisplay();
            EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText(), c.shown) << "'" << c.slotName << "' in slot " << slot;
        }
    }
}

//==================================================================================================
namespace
{
    /** What the active slot holds, as the window shows it and the processor keeps it. */
    struct SlotPicture
    {
        // The displayed button text next to the name the processor keeps.
        juce::String shownName, processorName;
        bool dirty;
        // Slot A's stored baseline, one value per compared parameter.
        std::vector<float> baseline;
        // The full parameter state as XML.
        juce::String parameters;

        // Compares every field, so a failed load that changed any part of the slot breaks the
        // equality.
        bool operator== (const SlotPicture& other) const
        {
            return shownName == other.shownName && processorName == other.processorName && dirty == other.dirty
                && baseline == other.baseline && parameters == other.parameters;
        }
    };

    std::ostream& operator<< (std::ostream& out, const SlotPicture& p)
    {
        // Prints only the names and the dirty flag, so a mismatch in the baseline or the state
        // prints the same text on both sides.
        return out << p.shownName << " / " << p.processorName << (p.dirty ? " dirty" : " clean");
    }
}

// Adds helpers for loads that fail: a snapshot of slot A, a modified starting point, and a check
// that exactly one "OK" message appears and is dismissed.
class PresetsThatDoNotLoad : public Presets
{
public:
    SlotPicture picture()
    {
        // Brace initialisation follows the field order, leaving the baseline empty until the loop
        // below fills it.
        SlotPicture p { inside (*editor).presetDisplayButton().getButtonText(), processorSlotName (0), processor.slotDirty[0].load(), {},
                        processor.valueTreeState.copyState().toXmlString() };

        // Copies numComparedParams entries.
        for (int i = 0; i < VortaneAudioProcessorEditor::numComparedParams; ++i)
            p.baseline.push_back (processor.slotBaseline[0][i].load());

        return p;
    }

    /** Slot A on a factory preset, with an edit that marks it modified. */
    void editAfterLoading (const juce::String& path)
    {
        editor->loadPresetEntry (path);
        // The flash is run out first, so the later check can tell that the failed load started no
        // new one.
        runFlashOut();
        setPlain ("vedoPedalVedo", 77.0f);
        // One timer pass marks the slot as modified before the assertion.
        editor->timerCallback();
        ASSERT_TRUE (inside (*editor).presetDisplayButton().getButtonText().endsWith (" * "));
    }

    void expectOneMessage (const juce::String& message)
    {
        const auto shown = menutest::shownMessage (*editor);
        EXPECT_EQ (shown.title, "Load Preset");
        EXPECT_EQ (shown.message, message);
        EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
        ASSERT_EQ (inside (*editor).dialogCount(), 1);
        // Dismissing the dialog and settling leaves none open, so the next case or step starts
        // clean.
        menutest::topConfirm (*editor)->confirmButton.triggerClick();
        menutest::settle();
        EXPECT_EQ (inside (*editor).dialogCount(), 0);
    }
};

TEST_F (PresetsThatDoNotLoad, aFileThatDoesNotLoadLeavesTheSlotAsItWasAndSaysSo)
{
    // A valid factory document, used as the base for the damaged variants.
    const auto good = PresetManager::getFactoryPresetXml ("Whisper Smasher.qel");

    struct Case { const char* what; juce::String text; };
    // Four unreadable texts: half a document, the wrong root tag, plain text, and nothing at all.
    const Case cases[] {
        { "truncated",          good.substring (0, good.length() / 2) },
        { "another root",       good.replace ("VORTANEParamsV1", "VORTANEStateV1") },
        { "not a document",     "Whisper Smasher" },
        { "empty",              "" },
    };

    // One file is reused, with its text replaced in each case.
    const auto broken = root().getChildFile ("User/Broken.qel");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editAfterLoading ("Factory/Glue Factory");
        ASSERT_TRUE (broken.replaceWithText (c.text));
        // Refreshed so "User/Broken" is on the list before it is loaded.
        editor->refreshPresetList();
        const auto before = picture();

        editor->loadPresetEntry ("User/Broken");

        EXPECT_EQ (picture(), before);
        // The edit's marker survives, because nothing in the slot changed.
        EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText(), " Glue Factory * ");
        EXPECT_FALSE (inside (*editor).presetLoadFlash().isVisible());
        expectOneMessage ("\"User/Broken\" could not be loaded. The file is not a readable preset.");
    }
}

TEST_F (PresetsThatDoNotLoad, aListedPresetDeletedElsewhereIsReportedAndLeavesTheList)
{
    struct Case
    {
        const char* what;
        const char* current;
        // Picks the preset through the editor; only the menu row is covered here.
        std::function<void (VortaneAudioProcessorEditor&)> choose;
    };

    const Case cases[] {
        { "a click on its row in the open menu", "Factory/Glue Factory",
          [] (VortaneAudioProcessorEditor& e)
          {
              auto* content = menutest::presetContent (e);
              ASSERT_NE (content, nullptr);
              // The row still exists because the menu was built before the file was deleted.
              menutest::clickRow (*content, menutest::rowIndex (*content, menutest::PresetListRow::preset, "User/Gone"));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Rewritten in every case, since the case deletes it.
        const auto gone = writePreset ("User/Gone.qel");
        editAfterLoading (c.current);
        editor->refreshPresetList();
        // The menu is opened while the file still exists, so its rows include "User/Gone".
        editor->showPresetMenu();
        const auto before = picture();

        // Another window deletes it while this one shows it.
        ASSERT_TRUE (gone.deleteFile());
        c.choose (*editor);

        // The missing file leaves the slot untouched.
        EXPECT_EQ (picture(), before);
        expectOneMessage ("\"User/Gone\" was not found. The preset list has been refreshed.");

        // The failed load refreshes the list, which drops the gone preset.
        EXPECT_TRUE (std::none_of (inside (*editor).presetList().begin(), inside (*editor).presetList().end(),
                                   [] (const PresetEntry& entry) { return entry.path == "User/Gone"; }));
        editor->closePresetMenu();
        menutest::settle();
    }
}

TEST_F (PresetsThatDoNotLoad, aStepOntoAPresetThatDoesNotLoadSaysSoAndTheNextStepMovesPastIt)
{
    struct Case { const char* what; std::function<void (const juce::File&)> make; };
    const Case cases[] {
        { "a damaged file", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("<VORTANEParamsV1")); } },
        { "an empty file",  [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ({})); } },
        { "a FIFO",         [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0644), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto bad = root().getChildFile ("User/Aaa.qel");
        // Cleared first so each case's maker can create the path afresh, which mkfifo needs.
        bad.deleteFile();
        c.make (bad);
        // "Bbb" sorts after "Aaa", so the bad file sits between Whisper Smasher and Bbb in the
        // list.
        writePreset ("User/Bbb.qel");

        for (const auto direction : { +1, -1 })
        {
            SCOPED_TRACE (direction > 0 ? ">" : "<");
            // From either neighbour, one step in the given direction lands on Aaa.
            const auto from = direction > 0 ? "Factory/Whisper Smasher" : "User/Bbb";
            const auto past = direction > 0 ? "User/Bbb" : "Factory/Whisper Smasher";

            editAfterLoading (from);
            const auto before = picture();

            editor->stepPreset (direction);
            // The failed step changes nothing in slot A.
            EXPECT_EQ (picture(), before);
            expectOneMessage ("\"User/Aaa\" could not be loaded. The file is not a readable preset.");

            // The second step goes past the bad preset to the neighbour beyond it.
            editor->stepPreset (direction);
            EXPECT_EQ (processorSlotName (0), past);
            // The preset beyond loaded cleanly, so the edit's dirty flag is gone.
            EXPECT_FALSE (processor.slotDirty[0].load());
        }

        // Removed so the next case's maker can create the file from scratch.
        ASSERT_TRUE (bad.deleteFile());
    }
}

TEST_F (PresetsThatDoNotLoad, aStepTheOtherWayAfterAFailedStepGoesOnFromThePresetOnDisplay)
{
    // The list: the five factory presets, then "User/Aaa" (damaged) and "User/Bbb".
    struct Case { int failedStep; const char* from; const char* next; };
    // Stepping back from Bbb fails at Aaa, and forward from Bbb then wraps to Default. Stepping
    // forward from Whisper Smasher fails at Aaa, and back from Whisper Smasher then gives Punchy
    // Pancakes.
    const Case cases[] {
        { -1, "User/Bbb",                "Factory/Default" },
        { +1, "Factory/Whisper Smasher", "Factory/Punchy Pancakes" },
    };

    const auto bad = root().getChildFile ("User/Aaa.qel");
    // An unclosed root tag that will not parse.
    ASSERT_TRUE (bad.replaceWithText ("<VORTANEParamsV1"));
    writePreset ("User/Bbb.qel");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.failedStep > 0 ? "> failed, then <" : "< failed, then >");
        editAfterLoading (c.from);

        editor->stepPreset (c.failedStep);
        expectOneMessage ("\"User/Aaa\" could not be loaded. The file is not a readable preset.");
        // The failed step kept the displayed preset as the slot's name.
        ASSERT_EQ (processorSlotName (0), c.from);

        // Not a reload of the preset on display, which would drop the edit: the one beyond it.
        editor->stepPreset (-c.failedStep);
        EXPECT_EQ (processorSlotName (0), c.next);
        // The second step loads without raising a message.
        EXPECT_EQ (inside (*editor).dialogCount(), 0);
    }
}

TEST_F (Presets, theMenuAndTheStepsShowWhatAnotherStoreSavedOrDeletedMeanwhile)
{
    // Another instance, on the same store.
    VortaneAudioProcessor otherInstance;
    auto& other = *otherInstance.presetManager;
    // Both processors resolve the same root, so what one saves or deletes the other sees on disk.
    ASSERT_EQ (other.getPresetRoot(), root());

    // The menu is opened and closed once, so this editor holds a list read before the other
    // instance changes anything.
    writePreset ("User/Clap.qel");
    editor->showPresetMenu();
    editor->closePresetMenu();
    menutest::settle();

    auto menuLists = [this] (const juce::String& path)
    {
        editor->showPresetMenu();
        auto* content = menutest::presetContent (*editor);
        // A menu that did not open counts as not listing the path.
        const auto listed = content != nullptr && menutest::rowIndex (*content, menutest::PresetListRow::preset, path) >= 0;
        editor->closePresetMenu();
        menutest::settle();
        return listed;
    };

    ASSERT_EQ (other.savePresetByName ("Hat").code, 0);
    // The reopened menu shows the other instance's save without an explicit refresh.
    EXPECT_TRUE (menuLists ("User/Hat"));

    ASSERT_EQ (other.savePresetByName ("Kick").code, 0);
    processor.setSlotPresetName (0, "User/Hat");
    // In the order Clap, Hat, Kick, a step forward from Hat reaches the newly saved Kick.
    editor->stepPreset (+1);
    EXPECT_EQ (processorSlotName (0), "User/Kick");

    ASSERT_EQ (other.deletePreset ("User/Hat"), PresetDeleteResult::deleted);
    // Hat is gone from the menu once the other instance deletes it.
    EXPECT_FALSE (menuLists ("User/Hat"));
    // Hat is now missing, so the step starts where it would sort and goes back to Clap.
    editor->stepPreset (-1);
    EXPECT_EQ (processorSlotName (0), "User/Clap");
}

TEST_F (Presets, aPresetLyingInThePresetFolderItselfLoadsAndIsSteppedOver)
{
    // A user preset of the same name, which the bare name used to find instead.
    setPlain ("vedoPedalVedo", 20.0f);
    // The user file holds 20 and the root file holds 66, and the live value then moves to 50, so
    // each load shows which file it read.
    writePreset ("User/Loose.qel");
    setPlain ("vedoPedalVedo", 66.0f);
    writePreset ("Loose.qel");
    setPlain ("vedoPedalVedo", 50.0f);

    // The bare "Loose" sorts before "User/Loose", and both come after the factory presets.
    EXPECT_EQ (listedPaths(), std::vector<juce::String> ({ "Factory/Default", "Factory/Drumzilla Hug", "Factory/Glue Factory",
                                                           "Factory/Punchy Pancakes", "Factory/Whisper Smasher", "Loose",
                                                           "User/Loose" }));

    struct Step { int direction; const char* loaded; float vedo; };
    // Loading the bare name gives the root file's 66, not the user file's 20. Stepping forward
    // gives User/Loose, back returns to Loose, and back again reaches Whisper Smasher with the
    // value its file holds.
    const Step steps[] { { 0, "Loose", 66.0f }, { +1, "User/Loose", 20.0f }, { -1, "Loose", 66.0f }, { -1, "Factory/Whisper Smasher", 82.0f } };

    for (const auto& step : steps)
    {
        // Direction 0 loads the bare name directly rather than stepping.
        if (step.direction == 0)
            editor->loadPresetEntry ("Loose");
        else
            editor->stepPreset (step.direction);

        EXPECT_EQ (processorSlotName (0), step.loaded);
        EXPECT_NEAR (plain ("vedoPedalVedo"), step.vedo, 1.0e-3f) << step.loaded;
    }
}

TEST_F (Presets, theModifiedMarkerShowsHoweverLongTheName)
{
    // The display as painted for a slot with this name, modified or not.
    const auto painted = [this] (const juce::String& name, bool modified)
    {
        // Sets the slot's name and flag, then repaints the display from them.
        processor.setSlotInfo (0, name, modified, true, {});
        editor->refreshPresetDisplay();
        auto& display = inside (*editor).presetDisplayButton();
        // Snapshots the button at its own size, so the clean and modified images can be compared
        // pixel by pixel.
        return display.createComponentSnapshot (display.getLocalBounds(), false);
    };

    const auto samePixels = [] (const juce::Image& a, const juce::Image& b)
    {
        // Both images come from the same button, so they have the same size.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    // The names grow longer until the last one cannot fit in the display.
    for (const auto* name : { "User/Kick", "User/A Rather Long Preset Name", "User/An Extremely Long Preset Name That Never Fits" })
    {
        const auto clean = painted (name, false);
        const auto modified = painted (name, true);
        // Even when the name is shortened, the marker still changes the painted pixels.
        EXPECT_FALSE (samePixels (clean, modified)) << name << ": the marker was shortened away";
        EXPECT_TRUE (inside (*editor).presetDisplayButton().getButtonText().endsWith (" * ")) << name;
    }
}
