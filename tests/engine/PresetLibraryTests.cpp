// The rules of preset names and of the preset list: factory names, splitting, orders, stepping and
// the fallbacks for a missing preset.

#include "PresetTestSupport.h"

#include "engine/PresetLibrary.h"

// The cases pin down the factory check: the name is trimmed, "factory" is matched ignoring case,
// and a slash must follow it at once. Anything may come after that slash, even nothing or more
// slashes. So "Factory" alone and "FactoryKick/x" are not factory names.
TEST (PresetLibrary, factoryPresetsAreTheNamesInTheFactoryFolderAndABlankNameIsTheDefault)
{
    struct Case { const char* name; bool factory; };

    const Case cases[] {
        { "Factory/Default", true },       { "factory/glue factory", true }, { "  FACTORY/Punch  ", true },
        { "Factory/Sub/Kick", true },      { "Factory/", true },
        { "Factory", false },              { "FactoryKick/x", false },       { "User/Factory/Kick", false },
        { "Default", false },              { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetLibrary::isFactoryPreset (c.name), c.factory) << "'" << c.name << "'";

    // nameOrDefault trims the name and turns a blank or empty one into the default path. A name
    // with no slash, such as "Kick", is kept as it is and not forced into a folder.
    for (const auto& [name, kept] : { std::pair { "  User/Kick ", "User/Kick" }, std::pair { "   ", "Factory/Default" },
                                      std::pair { "", "Factory/Default" }, std::pair { "Kick", "Kick" } })
        EXPECT_EQ (PresetLibrary::nameOrDefault (name), kept) << "'" << name << "'";

    // No preset has a name this long; one from outside is no preset's.
    const auto longest = "User/" + juce::String::repeatedString ("x", PresetLibrary::maxSlotNameLength - 5);
    // longest is "User/" plus maxSlotNameLength - 5 x's, which is exactly the limit. Were the
    // limit 20, it would be "User/" plus 15 x's. The spaces around it are trimmed before its
    // length is judged, so it survives. Adding one more x pushes it past the limit and gives the
    // default.
    EXPECT_EQ (PresetLibrary::nameOrDefault (" " + longest + " "), longest);
    EXPECT_EQ (PresetLibrary::nameOrDefault (longest + "x"), PresetLibrary::defaultPresetPath);

    // The default path is itself a factory name, so falling back to it always lands on a factory
    // preset.
    EXPECT_TRUE (PresetLibrary::isFactoryPreset (PresetLibrary::defaultPresetPath));

    // A listed preset counts as a factory one exactly when its file lies in the store's "Factory" folder.
    PresetTest::Store store;
    // Saving "Kick" adds a preset outside the factory folder, so the listing below holds both
    // kinds. A code of 0 means the save succeeded.
    ASSERT_EQ (store.manager->savePresetByName ("Kick").code, 0);
    const auto factoryFiles = store.manager->getPresetRoot().getChildFile ("Factory");
    const auto listed = store.manager->listPresets();
    // More than one name is needed so that the loop below compares a factory name and a user name,
    // not the default alone.
    ASSERT_GT (listed.size(), 1);

    // The name rule and the file the store resolves for that name must agree for every listed
    // preset.
    for (const auto& name : listed)
        EXPECT_EQ (PresetLibrary::isFactoryPreset (name), store.manager->resolvePresetFile (name).isAChildOf (factoryFiles)) << name;
}

namespace
{
    // Flattens entries to their paths, in order, so that a whole list can be compared in one
    // expectation.
    std::vector<juce::String> pathsOf (const std::vector<PresetEntry>& entries)
    {
        std::vector<juce::String> paths;

        for (const auto& entry : entries)
            paths.push_back (entry.path);

        return paths;
    }

    // Flattens entries to their display names in list order, as pathsOf does for paths.
    std::vector<juce::String> displayNamesOf (const std::vector<PresetEntry>& entries)
    {
        std::vector<juce::String> names;

        for (const auto& entry : entries)
            names.push_back (entry.displayName);

        return names;
    }

    // Builds the list from raw names, blanks and odd spellings included, through makePresetList,
    // so the cases test its trimming, sorting and default.
    std::vector<PresetEntry> listOf (std::initializer_list<const char*> names)
    {
        juce::StringArray listed;

        for (auto* name : names)
            listed.add (name);

        return PresetLibrary::makePresetList (listed);
    }

    /** A store that holds exactly these names, letter case and all. */
    std::function<bool (const juce::String&)> existing (std::initializer_list<const char*> names)
    {
        juce::StringArray held;

        for (auto* name : names)
            held.add (name);

        // The predicate keeps its own copy of the names, so it outlives the call.
        // StringArray::contains matches letter case by default, so "DEFAULT" does not count as
        // "Default".
        return [held] (const juce::String& name) { return held.contains (name); };
    }
}

// The category is the part before the first slash and the name is the part after the last one. A
// leading or trailing slash fails the split.
TEST (PresetLibrary, pathsSplitIntoCategoryAndNameOnlyAroundAnInnerSlash)
{
    struct Case { const char* path; bool splits; const char* category; const char* name; };

    const Case cases[] {
        { "User/Drums/Kick", true, "User", "Kick" }, { "Factory/Default", true, "Factory", "Default" },
        { "Kick", false, "-", "-" },                 { "/Kick", false, "-", "-" },
        { "User/", false, "-", "-" },                { "a/b/", false, "a", "" },
        { "", false, "-", "-" },
    };

    for (const auto& c : cases)
    {
        // "-" marks outputs the call left untouched. "a/b/" fails yet still writes "a" and an
        // empty name, so callers must go by the return value, not by the outputs.
        juce::String category ("-"), name ("-");
        EXPECT_EQ (PresetLibrary::splitPresetPath (c.path, category, name), c.splits) << c.path;
        EXPECT_EQ (category, c.category) << c.path;
        EXPECT_EQ (name, c.name) << c.path;
    }
}

TEST (PresetLibrary, theListIsInNaturalOrderOfThePathWithTheDefaultAlwaysThere)
{
    struct Case
    {
        const char* what;
        std::initializer_list<const char*> listed;
        std::vector<juce::String> expected;
    };

    // In the first case "User/a 2" comes before "User/a 10" because the digits are compared by
    // value. "User/A" comes before both because a name that ends where another goes on sorts
    // first.
    const Case cases[] {
        { "digits by value, case ignored, a name that ends before the same name with more",
          { "User/b", "Factory/Glue Factory", "User/A", "User/a 10", "Factory/Default", "User/a 2" },
          { "Factory/Default", "Factory/Glue Factory", "User/A", "User/a 2", "User/a 10", "User/b" } },
        { "a missing default is appended last", { "User/Kick", "Factory/Punch" }, { "Factory/Punch", "User/Kick", "Factory/Default" } },
        { "the default in other letters counts", { "factory/default", "User/Kick" }, { "factory/default", "User/Kick" } },
        { "names are trimmed and blank ones skipped", { "  User/Kick ", "   ", "", "Factory/Default" }, { "Factory/Default", "User/Kick" } },
        { "an empty listing gives the default alone", {}, { "Factory/Default" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pathsOf (listOf (c.listed)), c.expected) << c.what;

    // Each entry names its preset after the last slash and knows whether it is a factory preset.
    const auto list = listOf ({ "User/Drums/Kick", "Loose", "FACTORY/Punch", "a/b/" });
    // The display name is the text after the last slash. A path with no slash, or one ending in a
    // slash, is shown whole. The missing default is appended last, after "User/Drums/Kick".
    EXPECT_EQ (displayNamesOf (list), (std::vector<juce::String> { "a/b/", "Punch", "Loose", "Kick", "Default" }));

    // isFactory follows the same ignore-case "factory/" prefix as isFactoryPreset.
    for (const auto& entry : list)
        EXPECT_EQ (entry.isFactory, entry.path.startsWithIgnoreCase ("factory/")) << entry.path;
}

TEST (PresetLibrary, groupsPutTheDefaultFirstInTheFactoryGroupOnlyAndKeepLoosePresetsApart)
{
    // Only "Factory" and "User" become groups. "User/Drums/Kick" joins "User" under the name
    // "Kick", while "Kick" and "a/b/" do not split and so stay loose.
    const auto groups = PresetLibrary::groupPresets (listOf ({ "User/b", "User/Default", "User/Drums/Kick", "Kick", "Factory/Alpha",
                                                               "Factory/Default", "Factory/Glue", "a/b/" }));

    ASSERT_EQ (groups.categories.size(), 2u);
    EXPECT_EQ (displayNamesOf (groups.categories.at ("Factory")), (std::vector<juce::String> { "Default", "Alpha", "Glue" }));
    // "User/Default" gets no lead, so it sits in natural order between "b" and "Kick".
    EXPECT_EQ (displayNamesOf (groups.categories.at ("User")), (std::vector<juce::String> { "b", "Default", "Kick" }));
    EXPECT_EQ (pathsOf (groups.loose), (std::vector<juce::String> { "a/b/", "Kick" }));
    EXPECT_FALSE (groups.loose[1].isFactory);

    // A list with nothing in it still offers the default.
    const auto empty = PresetLibrary::groupPresets ({});
    EXPECT_TRUE (empty.categories.empty());
    EXPECT_EQ (pathsOf (empty.loose), std::vector<juce::String> { "Factory/Default" });

    // Inside a group: the default leads only where asked to, then display names in natural order.
    struct Case { bool defaultFirst; PresetEntry a, b; bool before; };
    const PresetEntry defaultPreset { "Factory/Default", "Default", true }, alpha { "Factory/Alpha", "Alpha", true };

    // With defaultFirst, the default leads in either argument order, even spelt "factory/default".
    // Without it, "Alpha" simply sorts before "Default". "Kick 2" sorts before "kick 10" by the
    // value of its digits. "kick" is not put before "Kick", since they are equal ignoring case.
    const Case cases[] {
        { true,  defaultPreset, alpha, true },  { true,  alpha, defaultPreset, false },
        { false, defaultPreset, alpha, false }, { false, alpha, defaultPreset, true },
        { true,  { "factory/default", "default", true }, alpha, true },
        { false, { "User/Kick 2", "Kick 2", false }, { "User/kick 10", "kick 10", false }, true },
        { false, { "User/kick", "kick", false }, { "User/Kick", "Kick", false }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetLibrary::comparePresetNames (c.defaultFirst, c.a, c.b), c.before) << c.a.path << " / " << c.b.path;
}

TEST (PresetLibrary, theMenuShowsTheFactoryGroupFirstThenTheOthersInNaturalOrder)
{
    const auto groups = PresetLibrary::groupPresets (listOf ({ "zeta/1", "Alpha/1", "User/1", "Factory/1", "b 10/1", "B 9/1",
                                                               "Loose 10", "loose 9", "Loose 1" }));

    // "Factory" leads, and the other groups follow in natural order ignoring case, so "B 9" comes
    // before "b 10".
    EXPECT_EQ (PresetLibrary::orderedGroupNames (groups), juce::StringArray ({ "Factory", "Alpha", "B 9", "b 10", "User", "zeta" }));
    EXPECT_EQ (pathsOf (PresetLibrary::orderedLoosePresets (groups)), (std::vector<juce::String> { "Loose 1", "loose 9", "Loose 10" }));
}

TEST (PresetLibrary, steppingWrapsAtBothEndsAndStartsWhereAMissingNameSorts)
{
    // The sorted indices are 0 Default, 1 Glue, 2 Punch, 3 Kick, 4 kick and 5 Snare. The two
    // spellings tie ignoring case and keep their listed order.
    const auto list = listOf ({ "Factory/Default", "Factory/Glue", "Factory/Punch", "User/Kick", "User/kick", "User/Snare" });

    struct Case { const char* current; int direction; int expected; };

    // "User/Hat" sorts between Punch (2) and Kick (3), so +1 gives 3 and -1 gives 2. An empty name
    // counts as index 0, so +1 gives 1. The steps wrap modulo 6: from Glue, 1 + 7 = 8 gives 2, and
    // 1 - 7 = -6 gives 0.
    const Case cases[] {
        { "User/Snare",       +1, 0 }, // last to first
        { "Factory/Default",  -1, 5 }, // first to last
        { "Factory/Glue",     +1, 2 },
        { "factory/punch",    -1, 1 }, // found ignoring case
        { " User/Snare ",     -1, 4 }, // found trimmed
        { "User/Kick",        +1, 4 }, // two spellings are two presets: each steps on from itself
        { "User/kick",        +1, 5 },
        { "User/kick",        -1, 3 },
        { "USER/KICK",        +1, 4 }, // neither spelling: the first that matches ignoring case
        { "User/Hat",         +1, 3 }, // missing: from where it sorts
        { "User/Hat",         -1, 2 },
        { "user/hat",         +1, 3 },
        { "User/Tom",         +1, 0 }, // missing, after every entry
        { "User/Tom",         -1, 5 },
        { "Aaa",              +1, 0 }, // missing, before every entry
        { "Aaa",              -1, 5 },
        { "",                 +1, 1 }, // empty: the first is current
        { "Factory/Glue",     +7, 2 }, // more steps than entries
        { "Factory/Glue",     -7, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetLibrary::stepPresetIndex (list, c.current, c.direction), c.expected) << c.current << " " << c.direction;

    EXPECT_EQ (PresetLibrary::stepPresetIndex (listOf ({ "Factory/Default" }), "Factory/Default", +1), 0);
    EXPECT_EQ (PresetLibrary::stepPresetIndex (listOf ({ "Factory/Default" }), "User/Gone", -1), 0);
    // An empty list gives -1, so a caller must check the index before using it.
    EXPECT_EQ (PresetLibrary::stepPresetIndex ({}, "Factory/Default", +1), -1);
}

TEST (PresetLibrary, aMissingPresetFallsBackToTheDefaultsThenToTheFirstPresetThatExists)
{
    // Sorted, this list is Loose, User/Alpha, User/Zed and then the appended default. That order
    // is why "Loose" is the first listed preset that exists in the third case.
    const auto list = listOf ({ "User/Alpha", "User/Zed", "Loose" });

    struct Case { const char* what; std::function<bool (const juce::String&)> exists; const char* fallback; };

    // The defaults are tried in order, then the list in order. When nothing exists, the factory
    // default is returned even though its file is absent.
    const Case cases[] {
        { "the factory default first",       existing ({ "User/Alpha", "Default", "Factory/Default" }), "Factory/Default" },
        { "then a Default in the root",      existing ({ "User/Alpha", "Default" }),                    "Default" },
        { "then the first listed that is",   existing ({ "User/Zed", "Loose" }),                        "Loose" },
        { "the default when nothing exists", existing ({}),                                             "Factory/Default" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetLibrary::findFallbackPreset (list, c.exists), c.fallback) << c.what;

    EXPECT_EQ (PresetLibrary::defaultFallbacks(), juce::StringArray ({ "Factory/Default", "Default" }));
}

TEST (PresetLibrary, aLoadOfAMissingPresetTakesTheFirstDefaultThatExists)
{
    struct Case { const char* name; std::function<bool (const juce::String&)> exists; const char* loaded; };

    // A name that exists loads itself. A missing one takes the first default that exists and
    // differs from it ignoring case. If none is left, the asked name comes back unchanged, as
    // "DEFAULT" does when only "Default" exists.
    const Case cases[] {
        { "User/Kick",       existing ({ "User/Kick", "Factory/Default" }), "User/Kick" },
        { "User/Gone",       existing ({ "Factory/Default", "Default" }),   "Factory/Default" },
        { "User/Gone",       existing ({ "Default" }),                      "Default" },
        { "User/Gone",       existing ({ "User/Kick" }),                    "User/Gone" },       // loads nothing
        { "factory/default", existing ({ "Factory/Default", "Default" }),   "Default" },         // not itself again
        { "DEFAULT",         existing ({ "Default" }),                      "DEFAULT" },
        { "",                existing ({ "Factory/Default" }),              "Factory/Default" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetLibrary::presetToLoad (c.name, c.exists), c.loaded) << "'" << c.name << "'";
}

TEST (PresetLibrary, theStoreJudgesWhatExistsByItsFiles)
{
    PresetTest::Store store;
    // Writing the factory presets makes "Factory/Glue Factory" and the default real files, so the
    // store's own fallbacks can find them.
    store.writeAllFactoryPresets();
    const auto root = store.manager->getPresetRoot();
    ASSERT_EQ (store.manager->savePresetByName ("Kick").code, 0);
    // A folder named like a preset file must not count as a preset.
    ASSERT_TRUE (root.getChildFile ("User/Folder.qel").createDirectory());
    // A real file just outside the root, which the "../" names below would reach.
    ASSERT_TRUE (root.getParentDirectory().getChildFile ("Outside.qel").replaceWithText ("<x/>"));

    // The lookup trims the name, takes a backslash as a slash, drops a ".qel" ending of any case,
    // and finds bare names.
    for (auto* name : { "User/Kick", "Kick", "Kick.QEL", " User\\Kick ", "Factory/Glue Factory", "Glue Factory", "Factory/Default" })
        EXPECT_TRUE (store.manager->presetFileExists (name)) << name;

    // "User/Kick.QEL" is the name of a file "Kick.QEL" or "Kick.QEL.qel", never of the preset "Kick".
    for (auto* name : { "", "User/Gone", "User/Folder", "../Outside", "User/../../Outside", "User/Kick.QEL", "User/Kick.qel" })
        EXPECT_FALSE (store.manager->presetFileExists (name)) << name;

    // On the store, existence is judged by its files, so a missing name or one outside the root
    // both fall back to the factory default.
    EXPECT_EQ (store.manager->presetToLoad ("User/Gone"), "Factory/Default");
    EXPECT_EQ (store.manager->presetToLoad ("../Outside"), "Factory/Default");
    EXPECT_EQ (store.manager->findFallbackPreset ({}), "Factory/Default");

    ASSERT_TRUE (store.manager->deletePreset ("User/Kick") == PresetDeleteResult::deleted);
    // With "User/Kick" and the factory folder both gone, neither default exists.
    ASSERT_TRUE (store.manager->getFactoryFolder().deleteRecursively());
    ASSERT_EQ (store.manager->savePresetByName ("Zed").code, 0);
    // With no default left, the asked name is returned as it is. The fallback then skips the
    // missing "User/Gone" for the freshly saved "User/Zed".
    EXPECT_EQ (store.manager->presetToLoad ("User/Gone"), "User/Gone");
    EXPECT_EQ (store.manager->findFallbackPreset (listOf ({ "User/Gone", "User/Zed" })), "User/Zed");
}

TEST (PresetLibrary, everySaveFailureHasItsOwnTitleAndText)
{
    struct Case { PresetSaveCode code; int number; const char* title; const char* message; };

    const Case cases[] {
        { PresetSaveCode::invalidName,     1, "Invalid Name",
          "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces." },
        { PresetSaveCode::noFolder,        2, "Preset Folder Error", "The preset folder could not be created." },
        { PresetSaveCode::noWriteAccess,   3, "No Write Access", "This preset location is not writable. Check folder permissions." },
        { PresetSaveCode::noTemporaryFile, 4, "Temporary File Error", "A temporary preset file could not be created." },
        { PresetSaveCode::writeFailed,     5, "Write Error", "The preset data could not be written to disk." },
        { PresetSaveCode::notCommitted,    6, "Commit Error", "The preset file could not replace the target file." },
        { PresetSaveCode::notSerialised,   7, "Save Failed", "The preset could not be saved." },
        { PresetSaveCode::changedMeanwhile, 8, "Overwrite Preset",
          "The preset was changed by another window or program after you were asked, so it has not been overwritten. "
          "Save again to replace it." },
    };

    for (const auto& c : cases)
    {
        const PresetSaveResult result (c.code, "detail");
        // The numbers run from 1 to 8 in the order of the enumeration, and any of them means
        // failure.
        EXPECT_EQ (result.code, c.number) << c.title;
        EXPECT_FALSE (result.succeeded()) << c.title;

        const auto text = describeSaveFailure (result.code);
        EXPECT_EQ (text.title, c.title);
        EXPECT_EQ (text.message, c.message);
    }

    // A default-constructed result counts as success.
    EXPECT_TRUE (PresetSaveResult().succeeded());
    // An unknown code gets the general title and no message.
    EXPECT_EQ (describeSaveFailure (99).title, "Save Failed");
    EXPECT_TRUE (describeSaveFailure (99).message.isEmpty());
}
