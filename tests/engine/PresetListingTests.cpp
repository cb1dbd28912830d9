// The listing of a large library: with nothing changed it costs a stamp per folder and reads no
// folder, and whatever another store or the file system changes shows at the very next listing.

#include "PresetTestSupport.h"

#include "engine/PresetFolderReader.h"
#include "engine/PresetListing.h"
#include "support/FolderAccess.h"
#include "support/ProcessWatches.h"

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using PresetTest::Store;

namespace
{
    constexpr int libraryFolders = 100;

    /** Every folder below the root, the root included. */
    juce::Array<juce::File> foldersBelow (const juce::File& root)
    {
        juce::Array<juce::File> folders { root };
        folders.addArray (root.findChildFiles (juce::File::findDirectories, true, "*", juce::File::FollowSymlinks::no));
        return folders;
    }

    /** Fills the user folder with `count` presets, flat or spread over 100 folders: links to one
        saved preset, so that a library of ten thousand is made in moments. */
    void fillLibrary (Store& store, int count, bool spread)
    {
        const auto user = store.manager->getUserFolder();
        const auto model = store.applicationData.getChildFile ("model.preset");
        ASSERT_EQ (store.manager->savePresetFile (model).code, 0);

        for (int i = 0; i < count; ++i)
        {
            const auto folder = spread ? user.getChildFile ("Folder " + juce::String (i % libraryFolders)) : user;
            ASSERT_TRUE (folder.createDirectory().wasOk());
            const auto file = folder.getChildFile ("Preset " + juce::String (i) + ".qel");
            ASSERT_EQ (::link (model.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0) << file.getFullPathName();
        }
    }

    /** Moves every folder's modification time a minute back, as a library that nobody has touched
        for a while has it. */
    void ageFolders (const juce::File& root)
    {
        timespec times[2] {};
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = ::time (nullptr) - 60;

        for (const auto& folder : foldersBelow (root))
            ASSERT_EQ (::utimensat (AT_FDCWD, folder.getFullPathName().toRawUTF8(), times, 0), 0);
    }

    struct CallCount
    {
        juce::int64 stamps, reads, checks;
    };

    CallCount callsSoFar()
    {
        const auto& calls = PresetFolderReader::calls();
        return { calls.folderStamps.load(), calls.folderReads.load(), calls.entryChecks.load() };
    }

    CallCount callsSince (const CallCount& before)
    {
        const auto now = callsSoFar();
        return { now.stamps - before.stamps, now.reads - before.reads, now.checks - before.checks };
    }

    /** What the listing must give: every ".qel" file below the root, found afresh and each named
        by asking the file system (listedNameOf), sorted ignoring case. */
    juce::StringArray namesFromFiles (const PresetManager& manager)
    {
        juce::StringArray names;

        for (const auto& file : manager.getPresetRoot().findChildFiles (juce::File::findFiles, true, "*",
                                                                        juce::File::FollowSymlinks::noCycles))
        {
            if (file.getFileName().endsWithIgnoreCase (".qel"))
                if (const auto name = manager.listedNameOf (file); name.isNotEmpty())
                    names.add (name);
        }

        names.sort (true);
        return names;
    }

    juce::StringArray pathsOf (const std::vector<PresetEntry>& list)
    {
        juce::StringArray paths;

        for (const auto& entry : list)
            paths.add (entry.path);

        return paths;
    }

    /** The preset a ">" from `from` reaches in the store's list. */
    juce::String stepFrom (const PresetManager& manager, const juce::String& from, int direction)
    {
        const auto list = manager.getPresetList();
        return (*list)[(size_t) PresetLibrary::stepPresetIndex (*list, from, direction)].path;
    }
}

TEST (PresetListing, tenThousandPresetsWithNothingChangedCostAWalkOfStampsASecondAtMostAndNoRead)
{
    struct Shape { const char* what; bool spread; int folders; };

    // The root, "Factory" and "User", and the folders of the spread library.
    for (const auto& shape : { Shape { "flat", false, 3 }, Shape { "in 100 folders", true, 3 + libraryFolders } })
    {
        SCOPED_TRACE (shape.what);
        Store store;
        store.writeAllFactoryPresets();
        fillLibrary (store, 10000, shape.spread);
        ageFolders (store.manager->getPresetRoot());

        const auto root = store.manager->getPresetRoot();
        ASSERT_EQ (foldersBelow (root).size(), shape.folders);

        // The first listing reads each folder once, and asks nothing of the files one by one.
        const auto cold = callsSoFar();
        const auto names = store.manager->listPresets();
        EXPECT_EQ (names.size(), 10000 + 5);
        EXPECT_EQ (callsSince (cold).reads, shape.folders);
        EXPECT_EQ (callsSince (cold).checks, 0);

        const auto list = *store.manager->getPresetList();
        testing_support::FolderAccess access (foldersBelow (root));
        const auto warm = callsSoFar();
        const auto startNs = PresetFolderReader::nowNs();
        constexpr int listings = 10;
        auto current = list.back().path;

        for (int i = 0; i < listings; ++i)
        {
            EXPECT_EQ (store.manager->listPresets(), names);
            current = stepFrom (*store.manager, current, +1);
        }

        const auto elapsedNs = PresetFolderReader::nowNs() - startNs;
        EXPECT_EQ (current, list[listings - 1].path) << "the steps from the last preset wrap round";

        // Two listings per round (the names and the step's list). With nothing changed the
        // kernel's notes stand in for the stamps: a walk of one stamp per folder comes at most once
        // per interval, however many listings it serves.
        const auto spent = callsSince (warm);
        const auto walksAllowed = elapsedNs / PresetListing::walkIntervalNs + 1;
        EXPECT_LE (spent.stamps, walksAllowed * shape.folders);
        EXPECT_EQ (spent.stamps % shape.folders, 0);
        EXPECT_EQ (spent.reads, 0);
        EXPECT_EQ (spent.checks, 0);
        const auto seen = access.take();
        EXPECT_EQ (seen.ofFolders + seen.ofFiles, 0) << "no folder or file was opened or read";
    }
}

TEST (PresetListing, whatAnotherStoreSavesDeletesOrRenamesShowsAtTheNextListingAndStep)
{
    Store first;
    first.writeAllFactoryPresets();
    fillLibrary (first, 300, false);
    ASSERT_TRUE (first.manager->getUserFolder().getChildFile ("Drums").createDirectory().wasOk());
    ASSERT_EQ (first.manager->savePresetFile (first.manager->getUserFolder().getChildFile ("Drums/Kick.qel")).code, 0);

    Store second (first.applicationData);
    auto& other = *second.manager;
    const auto user = other.getUserFolder();

    struct Change
    {
        const char* what;
        std::function<void()> make;
        std::vector<const char*> listed, gone;
    };

    const std::vector<Change> changes {
        { "a save in the user folder", [&] { ASSERT_EQ (other.savePresetByName ("New One").code, 0); },
          { "User/New One" }, {} },
        { "a save over that preset", [&] { ASSERT_EQ (other.savePresetByName ("New One").code, 0); },
          { "User/New One" }, {} },
        { "a delete", [&] { ASSERT_EQ (other.deletePreset ("User/Preset 5"), PresetDeleteResult::deleted); },
          {}, { "User/Preset 5" } },
        { "a rename", [&] { ASSERT_TRUE (user.getChildFile ("Preset 6.qel").moveFileTo (user.getChildFile ("Renamed.qel"))); },
          { "User/Renamed" }, { "User/Preset 6" } },
        { "a save and a delete at once", [&]
          {
              ASSERT_EQ (other.savePresetByName ("Both").code, 0);
              ASSERT_EQ (other.deletePreset ("User/Preset 7"), PresetDeleteResult::deleted);
          },
          { "User/Both" }, { "User/Preset 7" } },
        { "a save in a subfolder", [&] { ASSERT_EQ (other.savePresetFile (user.getChildFile ("Drums/Snare.qel")).code, 0); },
          { "User/Drums/Snare", "User/Drums/Kick" }, {} },
        { "a rename in a subfolder", [&] { ASSERT_TRUE (user.getChildFile ("Drums/Snare.qel").moveFileTo (user.getChildFile ("Drums/Rim.qel"))); },
          { "User/Drums/Rim" }, { "User/Drums/Snare" } },
        { "a delete in a subfolder", [&] { ASSERT_EQ (other.deletePreset ("User/Drums/Kick"), PresetDeleteResult::deleted); },
          {}, { "User/Drums/Kick" } },
        { "a new subfolder with a preset", [&] { ASSERT_EQ (other.savePresetFile (user.getChildFile ("Pads/Wide/Air.qel")).code, 0); },
          { "User/Pads/Wide/Air" }, {} },
        { "a subfolder removed", [&] { ASSERT_TRUE (user.getChildFile ("Pads").deleteRecursively()); },
          {}, { "User/Pads/Wide/Air" } },
        { "a subfolder replaced by another", [&]
          {
              ASSERT_EQ (other.savePresetFile (user.getChildFile ("Next/Tom.qel")).code, 0);
              ASSERT_TRUE (user.getChildFile ("Drums").deleteRecursively());
              ASSERT_EQ (::rename (user.getChildFile ("Next").getFullPathName().toRawUTF8(),
                                   user.getChildFile ("Drums").getFullPathName().toRawUTF8()), 0);
          },
          { "User/Drums/Tom" }, { "User/Drums/Rim" } },
        { "names that differ only in their spelling", [&]
          {
              for (const auto* name : { "Kick.qel", "Kick.qel.qel", "Kick .qel", "Loud.QEL", "Hat.QEL.qel" })
                  ASSERT_EQ (other.savePresetFile (user.getChildFile (name)).code, 0);
          },
          { "User/Kick", "User/Kick.qel", "User/Kick .qel", "User/Loud.QEL", "User/Hat.QEL" }, {} },
        { "links: to a folder, to nothing, and to a file yet to come", [&]
          {
              ASSERT_EQ (::symlink ("Drums", user.getChildFile ("Toms").getFullPathName().toRawUTF8()), 0);
              ASSERT_EQ (::symlink ("Nowhere.qel", user.getChildFile ("Dangling.qel").getFullPathName().toRawUTF8()), 0);
              ASSERT_EQ (other.savePresetFile (user.getChildFile ("Odd.qel")).code, 0);
              ASSERT_EQ (::symlink ("Drums/Later.qel", user.getChildFile ("Odd.qel.qel").getFullPathName().toRawUTF8()), 0);
          },
          { "User/Drums/Tom", "User/Odd" }, { "User/Odd.qel" } },
        // The user folder itself is left as it is: only what its link leads to changes.
        { "the file a link leads to, made in another folder", [&] { ASSERT_EQ (other.savePresetFile (user.getChildFile ("Drums/Later.qel")).code, 0); },
          { "User/Odd.qel", "User/Drums/Later" }, {} },
        { "the whole store removed", [&] { ASSERT_TRUE (other.getPresetRoot().deleteRecursively()); },
          {}, { "User/New One", "Factory/Glue Factory" } },
        { "the store made again", [&] { ASSERT_EQ (other.savePresetFile (user.getChildFile ("Again.qel")).code, 0); },
          { "User/Again" }, { "User/New One" } },
    };

    // Each change follows the listing before it at once, within one tick of the stamps' clock as
    // often as not: with the folders freshly changed, and with them long settled.
    for (const auto settled : { false, true })
    {
        for (const auto& change : changes)
        {
            SCOPED_TRACE (juce::String (change.what) + (settled ? ", folders settled" : ", folders fresh"));

            if (settled && first.manager->getPresetRoot().isDirectory())
            {
                ageFolders (first.manager->getPresetRoot());
                (void) first.manager->listPresets();
            }

            const auto before = first.manager->listPresets();
            change.make();
            const auto after = first.manager->listPresets();

            EXPECT_EQ (after, namesFromFiles (*first.manager));
            EXPECT_EQ (pathsOf (*first.manager->getPresetList()), pathsOf (PresetLibrary::makePresetList (after)));

            for (const auto* name : change.listed)
                EXPECT_TRUE (after.contains (name)) << name;

            for (const auto* name : change.gone)
                EXPECT_FALSE (after.contains (name)) << name;

            // A step lands on a preset that has just come, and passes one that has just gone.
            for (const auto* name : change.listed)
            {
                const auto previous = stepFrom (*first.manager, name, -1);
                EXPECT_EQ (stepFrom (*first.manager, previous, +1), juce::String (name)) << previous;
            }

            for (const auto* name : change.gone)
            {
                if (before.contains (name))
                {
                    EXPECT_NE (stepFrom (*first.manager, before[before.indexOf (name) - 1], +1), name);
                }
            }
        }

        // The next round starts from the library as it was.
        ASSERT_TRUE (first.manager->getPresetRoot().deleteRecursively());
        first.writeAllFactoryPresets();
        fillLibrary (first, 300, false);
        ASSERT_EQ (other.savePresetFile (user.getChildFile ("Drums/Kick.qel")).code, 0);
    }
}

TEST (PresetListing, aFolderThatLeavesTheStoreLosesItsWatchAndOneMovedBackIsWatchedAgain)
{
    using testing_support::inotifyWatchesOfThisProcess;
    const auto watchesBefore = inotifyWatchesOfThisProcess();

    {
        Store store;
        const auto root = store.manager->getPresetRoot();
        const auto user = store.manager->getUserFolder();
        const auto elsewhere = store.applicationData.getChildFile ("Elsewhere");
        ASSERT_TRUE (elsewhere.createDirectory().wasOk());
        constexpr int subfolders = 200;

        for (int i = 0; i < subfolders; ++i)
        {
            const auto folder = user.getChildFile ("Sub " + juce::String (i));
            ASSERT_TRUE (folder.createDirectory().wasOk());
            ASSERT_EQ (store.manager->savePresetFile (folder.getChildFile ("Kick.qel")).code, 0);
        }

        const auto held = [&] { return inotifyWatchesOfThisProcess() - watchesBefore; };
        (void) store.manager->listPresets();
        EXPECT_EQ (held(), foldersBelow (root).size());
        EXPECT_EQ (held(), 3 + subfolders);

        // Moved out, as a file manager moves them: the next listing lets go of their watches.
        for (int i = 0; i < subfolders; ++i)
            ASSERT_TRUE (user.getChildFile ("Sub " + juce::String (i)).moveFileTo (elsewhere.getChildFile ("Sub " + juce::String (i))));

        EXPECT_FALSE (store.manager->listPresets().contains ("User/Sub 0/Kick"));
        EXPECT_EQ (held(), 3) << "folders that left the store are still watched";

        // A change in a folder that has left sends no note: the listing keeps its list, unread.
        (void) store.manager->listPresets();
        const auto before = callsSoFar();
        ASSERT_EQ (store.manager->savePresetFile (elsewhere.getChildFile ("Sub 7/Snare.qel")).code, 0);
        (void) store.manager->listPresets();
        EXPECT_EQ (callsSince (before).stamps, 0) << "a change outside the store made the listing walk it";

        // One moved back is listed, and watched again: what is saved in it shows at the next listing.
        ASSERT_TRUE (elsewhere.getChildFile ("Sub 7").moveFileTo (user.getChildFile ("Sub 7")));
        EXPECT_TRUE (store.manager->listPresets().contains ("User/Sub 7/Snare"));
        EXPECT_EQ (held(), 4);
        ASSERT_EQ (store.manager->savePresetFile (user.getChildFile ("Sub 7/Hat.qel")).code, 0);
        EXPECT_TRUE (store.manager->listPresets().contains ("User/Sub 7/Hat"));

        // A second store on the same folders shares their watches; either may go first.
        {
            Store other (store.applicationData);
            (void) other.manager->listPresets();
            EXPECT_EQ (held(), 4);
            other.applicationData = juce::File();   // the first store cleans up
        }

        EXPECT_EQ (held(), 4) << "the second store took the first one's watches with it";
        ASSERT_EQ (store.manager->savePresetFile (user.getChildFile ("Sub 7/Tom.qel")).code, 0);
        EXPECT_TRUE (store.manager->listPresets().contains ("User/Sub 7/Tom"));
    }

    EXPECT_EQ (inotifyWatchesOfThisProcess(), watchesBefore) << "a store that has gone left watches behind";
}

TEST (PresetListing, theIntervalBetweenWalksIsTakenOnTheMonotonicClock)
{
    // Nothing changes, so only the interval decides whether a listing walks the store. On a clock
    // of the test's own, held still then moved on by the interval: a listing walks only then,
    // whatever the wall clock does meanwhile.
    Store store;
    std::atomic<juce::int64> clock { 5'000'000'000LL };
    PresetListing listing (store.manager->getPresetRoot(),
                           [&store] (const juce::File& file, const PresetListing::FileExists&) { return store.manager->getPresetName (file); },
                           [&clock] { return clock.load(); });

    (void) listing.read();
    auto before = callsSoFar();
    (void) listing.read();
    EXPECT_EQ (callsSince (before).stamps, 0);

    clock += PresetListing::walkIntervalNs - 1;
    before = callsSoFar();
    (void) listing.read();
    EXPECT_EQ (callsSince (before).stamps, 0) << "walked before the interval had passed";

    clock += 1;
    before = callsSoFar();
    (void) listing.read();
    EXPECT_EQ (callsSince (before).stamps, 3) << "no walk once the interval had passed";
}
