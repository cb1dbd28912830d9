// Slot blobs: a parameter state that arrives from outside, as the slot clipboard and the host
// state carry it. The check and the apply must agree, and storing the blob in the other slot and
// switching to it must give what applying it gave.
#include "fuzz/FuzzRig.h"

#include "engine/ParameterLayout.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& rig = Fuzz::Rig::get();
    rig.reset();

    auto& processor = rig.processor();
    const Fuzz::Snapshot before (processor);
    const juce::MemoryBlock blob (data, size);

    const auto valid = processor.isValidSlotBlob (blob);
    Fuzz::check (processor.applyParameterState (blob) == valid, "isValidSlotBlob and applyParameterState disagree");

    if (valid)
    {
        rig.checkParametersInRange();
        Fuzz::check (juce::exactlyEqual (processor.valueTreeState.getRawParameterValue (ParamIds::bypassOn)->load(), before.bypass),
                     "applying a slot state changed bypass");
        const auto applied = Fuzz::parameterValues (processor);

        Fuzz::check (processor.writeSlotState (1, blob), "a valid blob could not be stored in slot B");
        processor.selectSlotB();
        Fuzz::check (! processor.isStateA, "switching to the stored blob failed");
        Fuzz::checkSameValues (processor, applied, Fuzz::parameterValues (processor), true,
                               "the stored copy of a blob gives other parameters than the blob");
    }
    else
    {
        Fuzz::check (! processor.writeSlotState (1, blob), "an invalid blob was stored in slot B");
        rig.checkUnchangedSince (before);
    }

    rig.checkOneBlockIsFinite();
    rig.checkStateSaves();
    return 0;
}
