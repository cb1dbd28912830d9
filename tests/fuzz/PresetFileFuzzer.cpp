// Preset files: whatever bytes lie in a ".qel" file that the user loads.
#include "fuzz/FuzzRig.h"

#include "engine/ParameterLayout.h"
#include "engine/PresetManager.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& rig = Fuzz::Rig::get();
    rig.reset();

    auto& processor = rig.processor();
    auto& presets = *processor.presetManager;
    // Taken before anything is loaded, so that a rejected file can be checked against it in the
    // else branch.
    const Fuzz::Snapshot before (processor);

    // A fixed name in the user folder, so a loaded file must name the active slot "User/Fuzzed".
    const auto file = presets.getUserFolder().getChildFile ("Fuzzed.qel");
    Fuzz::check (file.replaceWithData (data, size), "could not write the preset file");

    if (presets.loadPresetFile (file))
    {
        rig.checkParametersInRange();

        const auto active = processor.getActiveSlot();
        juce::String names[2];
        processor.getSlotPresetNames (names[0], names[1]);
        Fuzz::check (names[active] == "User/Fuzzed", "the active slot is not named after the loaded preset");
        Fuzz::check (! processor.slotDirty[active], "the slot is modified right after loading a preset");
    }
    else
    {
        // A file the manager refuses must leave every parameter and slot as it was.
        rig.checkUnchangedSince (before);
    }

    // Accepted or refused, the processor must still render finite audio and save its state.
    rig.checkOneBlockIsFinite();
    rig.checkStateSaves();
    return 0;
}
