#include "PresetTestSupport.h"

using PresetTest::Store;

namespace
{
    const char* const invalidText = "Preset name is invalid.";
    const char* const reservedText = "Preset name is reserved on Windows.";
}

TEST (PresetNames, validateCleansOrRefusesNames)
{
    const auto seventy = juce::String::repeatedString ("a", 70);
    const auto sixtyFour = juce::String::repeatedString ("a", 64);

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
        juce::String error ("stale");
        EXPECT_EQ (PresetManager::validatePresetName (c.input, error), c.expected) << c.input;
        EXPECT_EQ (error, c.error) << c.input;
    }
}

TEST (PresetNames, reservedDeviceNames)
{
    for (auto* name : { "CON", "PRN", "AUX", "NUL", "COM1", "COM9", "LPT1", "LPT9 X", "COM 3", "COM+4", "COM\t2" })
        EXPECT_TRUE (PresetManager::isReservedDeviceName (name)) << name;

    for (auto* name : { "", "CONX", "COM", "COM0", "COM10", "COM-1", "COMX1", "LPT99999999999999999999", "XCOM1" })
        EXPECT_FALSE (PresetManager::isReservedDeviceName (name)) << name;
}

TEST (PresetNames, listingFindsEveryPresetSortedIgnoringCase)
{
    Store store;
    const auto root = store.manager->getPresetRoot();
    ASSERT_TRUE (store.manager->getFactoryFolder().deleteRecursively());

    for (auto* relative : { "Factory/Default.qel", "User/b.qel", "User/A.qel", "User/Sub/c.qel", "User/Loud.QEL",
                            "User/.hidden.qel", "User/notes.txt", "User/qel", "Loose.qel" })
        ASSERT_TRUE (root.getChildFile (relative).create().wasOk()) << relative;

    const juce::StringArray expected { "Factory/Default", "Loose", "User/.hidden", "User/A", "User/b",
                                       "User/Loud.QEL", "User/Sub/c" };
    EXPECT_EQ (store.manager->listPresets(), expected);
}

TEST (PresetNames, listingIsEmptyWithoutARoot)
{
    Store store;
    store.manager->getPresetRoot().deleteRecursively();
    EXPECT_TRUE (store.manager->listPresets().isEmpty());
}

TEST (PresetNames, resolvingNames)
{
    Store store;
    store.writeAllFactoryPresets();
    const auto user = store.manager->getUserFolder();
    const auto factory = store.manager->getFactoryFolder();
    ASSERT_TRUE (user.getChildFile ("Both.qel").create().wasOk());
    ASSERT_TRUE (factory.getChildFile ("Both.qel").create().wasOk());
    ASSERT_TRUE (user.getChildFile ("Sub/Loud.QEL").create().wasOk());

    struct Case { juce::String name; juce::File expected; };
    const Case cases[] {
        { "Glue Factory",              factory.getChildFile ("Glue Factory.qel") },
        { " Glue Factory.QEL ",        factory.getChildFile ("Glue Factory.qel") },
        { "Both",                      user.getChildFile ("Both.qel") },
        { "Nowhere",                   user.getChildFile ("Nowhere.qel") },
        { "Factory/Default",           factory.getChildFile ("Default.qel") },
        { "User/Mine",                 user.getChildFile ("Mine.qel") },
        { "User/Mine.QEL",             user.getChildFile ("Mine.qel") },
        { "User\\Mine",                user.getChildFile ("Mine.qel") },
        { "User/Sub/Loud.QEL",         user.getChildFile ("Sub/Loud.QEL") },
        { "User/Sub/../Mine",          user.getChildFile ("Mine.qel") },
        // Names that lead outside the store resolve to nothing.
        { "../../../../etc/passwd",    juce::File() },
        { "User/../../Outside",        juce::File() },
        { "/etc/passwd",               juce::File() },
        { "~/Outside",                 juce::File() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (store.manager->resolvePresetFile (c.name), c.expected) << c.name;
}

TEST (PresetNames, saveByNameRefusesBadNames)
{
    Store store;
    const auto outside = store.applicationData.getChildFile ("outside.qel");

    struct Case { juce::String name; int code; const char* message; };
    const Case cases[] {
        { "",                         1, "Preset name cannot be empty." },
        { "   ",                      1, "Preset name cannot be empty." },
        { "Factory/Default",          1, "Cannot save into Factory." },
        { "  factory/mine",           1, "Cannot save into Factory." },
        { "../x",                     1, invalidText },
        { "../Factory/Default",       1, invalidText },
        { "Sub/../../../../outside",  1, invalidText },
        { outside.getFullPathName(),  1, invalidText },
        { "~/outside",                1, invalidText },
    };

    for (const auto& c : cases)
    {
        const auto result = store.manager->savePresetByName (c.name);
        EXPECT_EQ (result.code, c.code) << c.name;
        EXPECT_EQ (result.message, c.message) << c.name;
    }

    EXPECT_FALSE (outside.exists());
    EXPECT_FALSE (store.manager->getPresetRoot().getChildFile ("x.qel").exists());
    EXPECT_TRUE (store.manager->getUserFolder().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

TEST (PresetNames, saveByNameWritesIntoTheUserFolder)
{
    Store store;
    store.manager->getUserFolder().deleteRecursively();

    for (auto* name : { "  Plain ", "Sub/Nested", "Sub/../Flat" })
    {
        const auto result = store.manager->savePresetByName (name);
        EXPECT_EQ (result.code, 0) << name << ": " << result.message;
        EXPECT_TRUE (result.message.isEmpty());
    }

    EXPECT_TRUE (store.manager->getUserPresetFile ("Plain").existsAsFile());
    EXPECT_TRUE (store.manager->getUserPresetFile ("Sub/Nested").existsAsFile());
    EXPECT_TRUE (store.manager->getUserPresetFile ("Flat").existsAsFile());

    const auto listed = store.manager->listPresets();
    EXPECT_TRUE (listed.contains ("User/Plain"));
    EXPECT_TRUE (listed.contains ("User/Sub/Nested"));

    // Every listed name leads back to its file and loads.
    for (const auto& name : listed)
        EXPECT_TRUE (store.manager->loadPresetFile (store.manager->resolvePresetFile (name))) << name;
}
