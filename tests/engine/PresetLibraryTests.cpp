// The rules of preset names and of the preset list: factory names, splitting, orders, stepping and
// the fallbacks for a missing preset.

#include "PresetTestSupport.h"

#include "engine/PresetLibrary.h"

TEST (PresetLibrary, factoryPresetsAreTheNamesInTheFactoryFolder)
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

    EXPECT_EQ (PresetLibrary::factoryFolder, "Factory");
    EXPECT_TRUE (PresetLibrary::isFactoryPreset (PresetLibrary::defaultPresetPath));
}
