// The preset store's listing, and what a step and the preset menu do with it, over user libraries of
// 1,000 and 10,000 presets: flat in User/ (spread 0) or in 100 folders below it (spread 1).
//
// listingUnchanged: PresetManager::listPresets with nothing changed since the last call, the
//   common case at a step or a menu opening.
// listingCold: the first listing of a fresh store.
// listingAfterSave: a listing right after a preset was saved into the library.
// editorStep: what the editor does for ">" before the load: the list from the store, and the
//   index of the next preset (PresetLibrary::stepPresetIndex).
// editorMenuList: what the editor does before it builds the menu's rows: the list from the store
//   and its grouping.
// menuGroupsOnly: the grouping alone, over a list already held, as a menu opening was when it read
//   no list.
// stepIndexOnly: stepPresetIndex over a list already held, as a step was when it read no list.
// presetLoad: the load that follows a step, for scale.
//
// Run: ninja -C <build> preset_benchmark && <build>/bench/preset_benchmark

#include "engine/ParameterHost.h"
#include "engine/ParameterLayout.h"
#include "engine/PresetLibrary.h"
#include "engine/PresetManager.h"
#include "engine/StateLoadGate.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const juce::File benchFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("vortane-preset-bench-" + juce::String ((int) getpid()));

    /** A store over a library of `count` user presets, built once per shape. */
    struct Library
    {
        Library (int count, bool spread)
            : applicationData (benchFolder.getChildFile (juce::String (count) + (spread ? "-spread" : "-flat")))
        {
            applicationData.createDirectory();
            manager = makeManager();

            const auto model = manager->getUserFolder().getChildFile ("model.qel.model");
            (void) manager->savePresetFile (model);

            for (int i = 0; i < count; ++i)
            {
                const auto folder = spread ? manager->getUserFolder().getChildFile ("Folder " + juce::String (i % 100))
                                           : manager->getUserFolder();
                (void) folder.createDirectory();
                const auto file = folder.getChildFile ("Preset " + juce::String (i) + ".qel");
                (void) ::link (model.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8());
            }

            someUserPreset = manager->getUserFolder().findChildFiles (juce::File::findFiles, true, "Preset 7.qel")[0];

            // A library nobody has changed for a minute, as most are when a step or a menu reads it.
            timespec times[2] {};
            times[0].tv_nsec = UTIME_OMIT;
            times[1].tv_sec = ::time (nullptr) - 60;
            auto folders = manager->getPresetRoot().findChildFiles (juce::File::findDirectories, true);
            folders.add (manager->getPresetRoot());

            for (const auto& folder : folders)
                (void) ::utimensat (AT_FDCWD, folder.getFullPathName().toRawUTF8(), times, 0);

            (void) manager->listPresets();
        }

        std::unique_ptr<PresetManager> makeManager()
        {
            return std::make_unique<PresetManager> (owner.state, applicationData, "qelvox-VORTANE", "VORTANE", gate,
                                                    [] (const juce::String&) {});
        }

        juce::File applicationData, someUserPreset;
        ParameterHost owner;
        StateLoadGate gate;
        std::unique_ptr<PresetManager> manager;
    };

    Library& library (const benchmark::State& state)
    {
        static std::map<std::pair<int, bool>, std::unique_ptr<Library>> libraries;
        auto& built = libraries[{ (int) state.range (0), state.range (1) != 0 }];

        if (built == nullptr)
            built = std::make_unique<Library> ((int) state.range (0), state.range (1) != 0);

        return *built;
    }

    /** The editor's preset list, and the store's list it was copied from. */
    struct EditorList
    {
        std::vector<PresetEntry> list;
        std::shared_ptr<const std::vector<PresetEntry>> source;
    };

    // The editor's refresh: a copy of the store's list when that changed. A store that keeps no
    // list (the code before this benchmark) has its names made into a list every time.
    template <typename Store>
    auto refresh (EditorList& editor, const Store& store, int) -> decltype (store.getPresetList(), void())
    {
        auto latest = store.getPresetList();

        if (latest != editor.source)
        {
            editor.list = *latest;
            editor.source = std::move (latest);
        }
    }

    template <typename Store>
    void refresh (EditorList& editor, const Store& store, long)
    {
        editor.list = PresetLibrary::makePresetList (store.listPresets());
    }

    void listingUnchanged (benchmark::State& state)
    {
        auto& lib = library (state);

        for (auto _ : state)
            benchmark::DoNotOptimize (lib.manager->listPresets());
    }

    void listingCold (benchmark::State& state)
    {
        auto& lib = library (state);

        for (auto _ : state)
        {
            state.PauseTiming();
            auto fresh = lib.makeManager();
            state.ResumeTiming();
            benchmark::DoNotOptimize (fresh->listPresets());
            state.PauseTiming();
            fresh.reset();
            state.ResumeTiming();
        }
    }

    void listingAfterSave (benchmark::State& state)
    {
        auto& lib = library (state);
        const auto saved = lib.someUserPreset.getSiblingFile ("Just Saved.qel");

        for (auto _ : state)
        {
            state.PauseTiming();
            (void) lib.manager->savePresetFile (saved);
            state.ResumeTiming();
            benchmark::DoNotOptimize (lib.manager->listPresets());
            state.PauseTiming();
            (void) saved.deleteFile();
            (void) lib.manager->listPresets();
            state.ResumeTiming();
        }
    }

    void editorStep (benchmark::State& state)
    {
        auto& lib = library (state);
        EditorList editor;
        juce::String current;

        for (auto _ : state)
        {
            refresh (editor, *lib.manager, 0);
            current = editor.list[(size_t) PresetLibrary::stepPresetIndex (editor.list, current, +1)].path;
            benchmark::DoNotOptimize (current);
        }
    }

    void editorMenuList (benchmark::State& state)
    {
        auto& lib = library (state);

        EditorList editor;

        for (auto _ : state)
        {
            refresh (editor, *lib.manager, 0);
            const auto groups = PresetLibrary::groupPresets (editor.list);
            benchmark::DoNotOptimize (PresetLibrary::orderedGroupNames (groups));
            benchmark::DoNotOptimize (PresetLibrary::orderedLoosePresets (groups));
        }
    }

    void menuGroupsOnly (benchmark::State& state)
    {
        auto& lib = library (state);
        EditorList editor;
        refresh (editor, *lib.manager, 0);

        for (auto _ : state)
        {
            const auto groups = PresetLibrary::groupPresets (editor.list);
            benchmark::DoNotOptimize (PresetLibrary::orderedGroupNames (groups));
            benchmark::DoNotOptimize (PresetLibrary::orderedLoosePresets (groups));
        }
    }

    void stepIndexOnly (benchmark::State& state)
    {
        auto& lib = library (state);
        EditorList editor;
        refresh (editor, *lib.manager, 0);
        const auto& list = editor.list;
        juce::String current;

        for (auto _ : state)
        {
            current = list[(size_t) PresetLibrary::stepPresetIndex (list, current, +1)].path;
            benchmark::DoNotOptimize (current);
        }
    }

    void presetLoad (benchmark::State& state)
    {
        auto& lib = library (state);

        for (auto _ : state)
            benchmark::DoNotOptimize (lib.manager->loadPresetFile (lib.someUserPreset));
    }

    void shapes (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "presets", "spread" })->Unit (benchmark::kMicrosecond);

        for (const auto count : { 1000, 10000 })
            for (const auto spread : { 0, 1 })
                b->Args ({ count, spread });
    }
}

BENCHMARK (listingUnchanged)->Apply (shapes);
BENCHMARK (listingCold)->Apply (shapes)->Iterations (5);
BENCHMARK (listingAfterSave)->Apply (shapes)->Iterations (20);
BENCHMARK (editorStep)->Apply (shapes);
BENCHMARK (editorMenuList)->Apply (shapes);
BENCHMARK (menuGroupsOnly)->Apply (shapes);
BENCHMARK (stepIndexOnly)->Apply (shapes);
BENCHMARK (presetLoad)->Args ({ 1000, 0 })->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    (void) benchFolder.deleteRecursively();
    return 0;
}
