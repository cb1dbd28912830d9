#include "engine/PresetLibrary.h"

bool PresetLibrary::isFactoryPreset (const juce::String& name)
{
    return name.trim().startsWithIgnoreCase (factoryPrefix);
}
