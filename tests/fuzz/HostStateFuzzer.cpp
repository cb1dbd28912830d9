// The host state: whatever a project file hands to setStateInformation, followed by one block of
// audio and a save, as a host does when it opens a project and plays it.
#include "fuzz/FuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& rig = Fuzz::Rig::get();
    rig.reset();

    rig.processor().setStateInformation (data, (int) size);

    rig.checkParametersInRange();
    rig.checkOneBlockIsFinite();
    rig.checkStateSaves();
    return 0;
}
