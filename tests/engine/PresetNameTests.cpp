/*
 * Tests how PresetManager turns typed names into preset names and files: validatePresetName cleans
 * or refuses a name, isReservedDeviceName spots device names, listPresets names every preset file,
 * and resolvePresetFile maps a name back to a file below the preset root. Each test builds a fresh
 * Store, whose manager owns a root holding Factory and User folders. Files are created there
 * directly or through savePresetByName, then listed, resolved, loaded and deleted. This exercises
 * the whole path a name takes, from what the user types to the file that is removed.
 */
#include "PresetTestSupport.h"

using PresetTest::Store;

namespace
{
    // The exact error texts validatePresetName must write when it refuses a name; a refused name
    // also comes back empty.
    const char* const invalidText = "Preset name is invalid.";
    const char* const reservedText = "Preset name is reserved on Windows.";
}

TEST (PresetNames, validateCleansOrRefusesNames)
{
    // Seventy letters go over the 64-character cap, so the expected result is exactly sixtyFour.
    const auto seventy = juce::String::repeatedString ("a", 70);
    const auto sixtyFour = juce::String::repeatedString ("a", 64);

    // An empty error means the name is accepted, and the function must then clear the error
    // string.
    struct Case { juce::String input, expected, error; };
    const Case cases[] {
        { "  My Kick  ",                   "My Kick",                    "" },
        { "Snare: Tight? Mix.QEL",         "Snare Tight Mix",            "" },
        { "a/b",                           "a b",                        "" },
        { "a\\b|c\"d*e<f>g",               "a b c d e f g",              "" },
        { juce::String ("Tab\there\nnew"), "Tab here new",               "" },
        { "Ends with dots...",             "Ends with dots",             "" },
        { "Ends . . .",                    "Ends",                       "" },
        { ".hidden",                       ".hidden",                    "" },
        { "Kick.qel.qel",                  "Kick.qel",                   "" },
        { "Grüße ünd Ångström",            "Grüße ünd Ångström",         "" },
        { "...",                           "",                           invalidText },
        { "  ",                            "",                           invalidText },
        { ".qel",                          "",                           invalidText },
        { "???",                           "",                           invalidText },
        { "CON",                           "",                           reservedText },
        { "con",                           "",                           reservedText },
        { "Nul.qel",                       "",                           reservedText },
        { "aux.",                          "",                           reservedText },
        { "LPT9",                          "",                           reservedText },
        { "COM1 more text",                "",                           reservedText },
        { "COM 3",                         "",                           reservedText },
        { "com:5",                         "",                           reservedText },
        { "COM0",                          "COM0",                       "" },
        { "COM10",                         "COM10",                      "" },
        { "CONSOLE",                       "CONSOLE",                    "" },
        { "COMA1",                         "COMA1",                      "" },
        { "LPT",                           "LPT",                        "" },
        { seventy,                         sixtyFour,                    "" },
        { sixtyFour.substring (0, 60) + "  ...bc",  sixtyFour.substring (0, 60), "" },
        // The cut leaves a device name behind: it must still be refused.
        { "CON " + juce::String::repeatedString (".", 70) + "x", "",     reservedText },
    };

    for (const auto& c : cases)
    {
        // Seeded with "stale" so the test shows that success overwrites the error with an empty
        // string rather than leaving it alone.
        juce::String error ("stale");
        EXPECT_EQ (PresetManager::validatePresetName (c.input, error), c.expected) << c.input;
        EXPECT_EQ (error, c.error) << c.input;
    }
}

TEST (PresetNames, reservedDeviceNames)
{
    // A device name counts when it is the first word. COM and LPT need a single digit from 1 to 9,
    // which may follow a blank, a "+" or a tab, and text may come after it, as in "LPT9 X".
    for (auto* name : { "CON", "PRN", "AUX", "NUL", "COM1", "COM9", "LPT1", "LPT9 X", "COM 3", "COM+4", "COM\t2" })
        EXPECT_TRUE (PresetManager::isReservedDeviceName (name)) << name;

    // COM0, COM10 and a huge LPT number must not match, so the digit check works on one character
    // and cannot overflow.
    for (auto* name : { "", "CONX", "COM", "COM0", "COM10", "COM-1", "COMX1", "LPT99999999999999999999", "XCOM1" })
        EXPECT_FALSE (PresetManager::isReservedDeviceName (name)) << name;
}

TEST (PresetNames, listingFindsEveryPresetSortedIgnoringCase)
{
    Store store;
    const auto root = store.manager->getPresetRoot();
    // Removing the factory folder leaves only the files created below, so the expected list is
    // exact.
    ASSERT_TRUE (store.manager->getFactoryFolder().deleteRecursively());

    // Only files ending in ".qel" count, so notes.txt and the extensionless "User/qel" are left
    // out. Only the lowercase extension is dropped ("User/Loud.QEL" keeps its own), and a file in
    // the root is listed by its bare name.
    for (auto* relative : { "Factory/Default.qel", "User/b.qel", "User/A.qel", "User/Sub/c.qel", "User/Loud.QEL",
                            "User/.hidden.qel", "User/notes.txt", "User/qel", "Loose.qel" })
        ASSERT_TRUE (root.getChildFile (relative).create().wasOk()) << relative;

    // Sorted ignoring case, so "User/A" comes before "User/b".
    const juce::StringArray expected { "Factory/Default", "Loose", "User/.hidden", "User/A", "User/b",
                                       "User/Loud.QEL", "User/Sub/c" };
    EXPECT_EQ (store.manager->listPresets(), expected);
}

TEST (PresetNames, listingIsEmptyWithoutARoot)
{
    Store store;
    // A missing root gives an empty list rather than an error.
    store.manager->getPresetRoot().deleteRecursively();
    EXPECT_TRUE (store.manager->listPresets().isEmpty());
}

TEST (PresetNames, resolvingNames)
{
    Store store;
    store.writeAllFactoryPresets();
    const auto user = store.manager->getUserFolder();
    const auto factory = store.manager->getFactoryFolder();
    // "Both" exists in the user folder, the factory folder and the root (as Both.QEL), which lets
    // the cases show the search order.
    ASSERT_TRUE (user.getChildFile ("Both.qel").create().wasOk());
    ASSERT_TRUE (factory.getChildFile ("Both.qel").create().wasOk());
    ASSERT_TRUE (user.getChildFile ("Sub/Loud.QEL").create().wasOk());
    const auto root = store.manager->getPresetRoot();
    ASSERT_TRUE (root.getChildFile ("Loose.qel").create().wasOk());
    ASSERT_TRUE (root.getChildFile ("Both.QEL").create().wasOk());
    ASSERT_TRUE (root.getChildFile ("Mixing/Bus Glue.qel").create().wasOk());

    struct Case { juce::String name; juce::File expected; };
    // From the cases: a bare name tries the root first, then User, then Factory, and trims blanks
    // and a typed extension. A name with a folder keeps a typed extension as part of the name, so
    // "User/Mine.qel" means Mine.qel.qel. Backslashes act as separators and ".." steps are folded.
    // A name found nowhere resolves to the user-folder file a save would write.
    const Case cases[] {
        { "Glue Factory",              factory.getChildFile ("Glue Factory.qel") },
        { " Glue Factory.QEL ",        factory.getChildFile ("Glue Factory.qel") },
        { "Both",                      user.getChildFile ("Both.qel") },
        // A file in the root is listed under its bare name, and that name finds it first.
        { "Loose",                     root.getChildFile ("Loose.qel") },
        { "Both.QEL",                  root.getChildFile ("Both.QEL") },
        { "Mixing/Bus Glue",           root.getChildFile ("Mixing/Bus Glue.qel") },
        // A leading "~" is part of the name, not the home folder.
        { "~Tilde",                    user.getChildFile ("./~Tilde.qel") },
        { "User/~Tilde",               user.getChildFile ("./~Tilde.qel") },
        { "~/Inside",                  root.getChildFile ("./~/Inside.qel") },
        { "Nowhere",                   user.getChildFile ("Nowhere.qel") },
        { "Factory/Default",           factory.getChildFile ("Default.qel") },
        { "User/Mine",                 user.getChildFile ("Mine.qel") },
        // Typed with the extension, a name with a folder stands for a file of its own, here none.
        { "User/Mine.QEL",             user.getChildFile ("Mine.QEL") },
        { "User/Mine.qel",             user.getChildFile ("Mine.qel.qel") },
        { "User\\Mine",                user.getChildFile ("Mine.qel") },
        { "User/Sub/Loud.QEL",         user.getChildFile ("Sub/Loud.QEL") },
        { "User/Sub/../Mine",          user.getChildFile ("Mine.qel") },
        // Names that lead outside the store resolve to nothing.
        { "../../../../etc/passwd",    juce::File() },
        { "User/../../Outside",        juce::File() },
        { "/etc/passwd",               juce::File() },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (store.manager->resolvePresetFile (c.name), c.expected) << c.name;
        // Whatever a name resolves to is either nothing or a file below the root.
        EXPECT_TRUE (c.expected == juce::File() || c.expected.isAChildOf (root)) << c.name;
    }
}

TEST (PresetNames, saveByNameWritesIntoTheUserFolder)
{
    Store store;
    // The user folder is removed first, so the saves must create it and its subfolders again.
    store.manager->getUserFolder().deleteRecursively();

    // "Sub/../Flat" lands directly in User as Flat, and "~/Tilde Folder" goes into a folder
    // literally named "~".
    for (auto* name : { "  Plain ", "Sub/Nested", "Sub/../Flat", "~/Tilde Folder" })
    {
        const auto result = store.manager->savePresetByName (name);
        // A code of 0 is success, and a successful save leaves the message empty.
        EXPECT_EQ (result.code, 0) << name << ": " << result.message;
        EXPECT_TRUE (result.message.isEmpty());
    }

    EXPECT_TRUE (store.manager->getUserPresetFile ("Plain").existsAsFile());
    EXPECT_TRUE (store.manager->getUserPresetFile ("Sub/Nested").existsAsFile());
    EXPECT_TRUE (store.manager->getUserPresetFile ("Flat").existsAsFile());
    EXPECT_TRUE (store.manager->getUserFolder().getChildFile ("./~/Tilde Folder.qel").existsAsFile());

    const auto listed = store.manager->listPresets();
    EXPECT_TRUE (listed.contains ("User/Plain"));
    EXPECT_TRUE (listed.contains ("User/Sub/Nested"));

    // Every listed name leads back to its file and loads.
    for (const auto& name : listed)
        EXPECT_TRUE (store.manager->loadPresetFile (store.manager->resolvePresetFile (name))) << name;
}

TEST (PresetNames, oddNamesSaveListLoadAndDeleteUnderTheirOwnNameOrAreRefusedBeforeAnyWrite)
{
    Store store;
    const auto user = store.manager->getUserFolder();

    struct Case { juce::String typed, saved; };
    const Case cases[] {
        { "~Tilde",              "~Tilde" },
        { "~",                   "~" },
        { ".Dotted",             ".Dotted" },
        { "Big Room  Kick",      "Big Room Kick" },
        { "100% Wet",            "100% Wet" },
        { "Kick #2",             "Kick #2" },
        { "Grüße ドラム",         "Grüße ドラム" },
        { "CON",                 "" },
        { "",                    "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        juce::String error;
        const auto name = PresetManager::validatePresetName (c.typed, error);
        EXPECT_EQ (name, c.saved);

        if (name.isEmpty())
        {
            EXPECT_TRUE (error.isNotEmpty());
            // A refused name must write nothing, so the user folder stays completely empty.
            EXPECT_TRUE (user.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
            continue;
        }

        // The value is saved at 61 and changed to 20 before the load, so reading 61 again shows
        // the load came from this file.
        store.set (ParamIds::pedalVedo, 61.0f);
        const auto saved = store.manager->savePresetByName (name);
        ASSERT_EQ (saved.code, 0) << saved.message;

        // Exactly one file, in the user folder, under the name itself.
        const auto files = user.findChildFiles (juce::File::findFilesAndDirectories, true);
        // Each earlier case ends with a delete, so a single file here means the save produced
        // exactly one file and nothing else.
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0].getParentDirectory(), user);
        EXPECT_EQ (files[0].getFileName(), name + ".qel");

        EXPECT_TRUE (store.manager->listPresets().contains ("User/" + name));
        EXPECT_EQ (store.manager->resolvePresetFile ("User/" + name), files[0]);

        store.set (ParamIds::pedalVedo, 20.0f);
        EXPECT_TRUE (store.manager->loadPresetFile (store.manager->resolvePresetFile ("User/" + name)));
        EXPECT_NEAR (store.get (ParamIds::pedalVedo), 61.0f, 1.0e-3f);

        EXPECT_EQ (store.manager->deletePreset ("User/" + name), PresetDeleteResult::deleted);
        EXPECT_FALSE (files[0].exists());
        EXPECT_FALSE (store.manager->listPresets().contains ("User/" + name));
    }
}

TEST (PresetNames, deleteRemovesEveryPresetOfTheStoreButTheFactoryOnes)
{
    Store store;
    store.writeAllFactoryPresets();
    const auto root = store.manager->getPresetRoot();
    // This file lies beside the preset root, not inside it, so no name may delete it, not even its
    // full path without ".qel".
    const auto outside = store.applicationData.getChildFile ("outside.qel");
    ASSERT_TRUE (outside.create().wasOk());

    for (auto* relative : { "User/Kick.qel", "User/Sub/Deep.qel", "User/Loud.QEL", "Loose.qel", "Mixing/Bus Glue.qel" })
        ASSERT_TRUE (root.getChildFile (relative).create().wasOk()) << relative;

    struct Case { juce::String name; PresetDeleteResult result; };
    // Factory presets are refused whether named by folder, by a bare name, or through "..". A
    // folder such as "User/Sub" counts as not found.
    const Case cases[] {
        { "",                        PresetDeleteResult::noName },
        { "   ",                     PresetDeleteResult::noName },
        { "Factory/Default",         PresetDeleteResult::factoryPreset },
        { "factory/Glue Factory",    PresetDeleteResult::factoryPreset },
        { "Punchy Pancakes",         PresetDeleteResult::factoryPreset },   // a bare name that finds a factory file
        { "User/../Factory/Default", PresetDeleteResult::factoryPreset },
        { "User/Missing",            PresetDeleteResult::notFound },
        { "User/Sub",                PresetDeleteResult::notFound },
        { "../../outside",           PresetDeleteResult::notFound },
        { outside.getFullPathName().dropLastCharacters (4), PresetDeleteResult::notFound },
        { "User/Kick",               PresetDeleteResult::deleted },
        { "User/Sub/Deep",           PresetDeleteResult::deleted },
        { "User/Loud.QEL",           PresetDeleteResult::deleted },
        { "Loose",                   PresetDeleteResult::deleted },
        { "Mixing/Bus Glue",         PresetDeleteResult::deleted },
    };

    for (const auto& c : cases)
    {
        const auto file = store.manager->resolvePresetFile (c.name);
        // Recorded before the delete so the check after it can tell a removed file from one that
        // never existed.
        const auto existed = file != juce::File() && file.existsAsFile();
        // checkPresetDelete must report the same result as deletePreset without removing anything;
        // the delete that follows depends on that.
        EXPECT_EQ (store.manager->checkPresetDelete (c.name), c.result) << c.name;
        EXPECT_EQ (store.manager->deletePreset (c.name), c.result) << c.name;
        // The file must survive exactly when it existed and the result was anything other than
        // deleted.
        EXPECT_EQ (file != juce::File() && file.exists(), existed && c.result != PresetDeleteResult::deleted) << c.name;
    }

    // Deleted once, a preset is not found the second time.
    EXPECT_EQ (store.manager->deletePreset ("User/Kick"), PresetDeleteResult::notFound);

    EXPECT_TRUE (outside.existsAsFile());
    // Deleting "User/Sub/Deep" removes that file but leaves its folder in place.
    EXPECT_TRUE (store.manager->getUserFolder().getChildFile ("Sub").isDirectory());

    for (auto* name : { "Default.qel", "Punchy Pancakes.qel", "Glue Factory.qel", "Drumzilla Hug.qel", "Whisper Smasher.qel" })
        EXPECT_TRUE (store.manager->getFactoryFolder().getChildFile (name).existsAsFile()) << name;
}
