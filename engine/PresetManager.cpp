#include "engine/PresetManager.h"

#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"
#include "engine/PresetFileIO.h"


namespace
{
    // Written by the first manager of the process only; each plug-in binary has its own.
    std::atomic<int> factoryPresetsInstalled { 0 };

    const char* const defaultFileName = "Default.qel";

    // A preset of fourteen parameters is about a kilobyte; anything far larger is not one.
    constexpr juce::int64 maxPresetFileBytes = 1 << 20;

    const juce::Identifier isStateAProperty { "isStateA" };
    const juce::Identifier presetNameProperty { "presetName" };

    struct FactoryPreset
    {
        const char* fileName;
        float inputGain, outputGain, sensitivity, vedo, pedalOutput, mix, hpfHz, lpfHz;
        int limiter, filterPlacement;
        float delayMs;
    };

    const FactoryPreset factoryPresets[] {
        { "Default.qel",         0.0f,  0.0f, 5.0f, 50.0f,  0.0f, 100.0f, 10.0f, 20000.0f, 0, 0, 0.0f },
        { "Punchy Pancakes.qel", 0.0f,  0.0f, 7.5f, 38.0f,  1.5f, 100.0f, 35.0f, 18000.0f, 0, 0, 0.0f },
        { "Glue Factory.qel",    0.0f, -0.5f, 6.2f, 64.0f, -1.5f,  92.0f, 20.0f, 16000.0f, 0, 1, 0.0f },
        { "Drumzilla Hug.qel",   0.0f,  0.0f, 8.8f, 28.0f,  2.0f, 100.0f, 45.0f, 19000.0f, 1, 0, 0.0f },
        { "Whisper Smasher.qel", 6.0f, -2.0f, 9.2f, 82.0f,  0.5f,  85.0f, 60.0f, 15000.0f, 1, 1, 0.25f },
    };
}

//==================================================================================================
juce::File PresetManager::childOf (const juce::File& folder, const juce::String& relativePath)
{
    // An empty File's children would land at the file-system root.
    if (folder == juce::File())
        return {};

    // getChildFile reads a path that begins with "~" as one in a home folder; "./" keeps it here.
    return folder.getChildFile (relativePath.startsWithChar ('~') ? "./" + relativePath : relativePath);
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameters,
                              const juce::String& makerFolder, const juce::String& productFolder,
                              StateLoadGate& gate,
                              std::function<void (const juce::String&)> loaded)
    : PresetManager (parameters, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory),
                     makerFolder, productFolder, gate, std::move (loaded))
{
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameters,
                              const juce::File& applicationDataFolder,
                              const juce::String& makerFolder, const juce::String& productFolder,
                              StateLoadGate& gate,
                              std::function<void (const juce::String&)> loaded)
    : valueTreeState (parameters), loadGate (gate), onPresetLoaded (std::move (loaded))
{
    presetRoot = childOf (childOf (childOf (applicationDataFolder, makerFolder), productFolder), "Presets");
    factoryDir = childOf (presetRoot, PresetLibrary::factoryFolder);
    userDir    = childOf (presetRoot, PresetLibrary::userFolder);

    for (auto* folder : { &presetRoot, &factoryDir, &userDir })
        if (*folder != juce::File())
            (void) folder->createDirectory();

    listing = std::make_unique<PresetListing> (presetRoot, [this] (const juce::File& file, const PresetListing::FileExists& exists)
                                                           { return listedNameAmong (file, exists); });

    int expected = 0;

    if (factoryPresetsInstalled.compare_exchange_strong (expected, 1))
        for (const auto& preset : factoryPresets)
            writeFactoryPreset (preset.fileName, getFactoryPresetXml (preset.fileName),
                                juce::String (preset.fileName).equalsIgnoreCase (defaultFileName));

    if (! childOf (factoryDir, defaultFileName).existsAsFile())
        saveDefaultPreset();
}

//==================================================================================================
bool PresetManager::loadDefaultPreset()
{
    const auto target = childOf (factoryDir, defaultFileName);
    return target.existsAsFile() && loadPresetFile (target);
}

void PresetManager::saveDefaultPreset()
{
    (void) savePresetFile (childOf (factoryDir, defaultFileName));
}

bool PresetManager::writeFactoryPreset (const juce::String& fileName, const juce::String& text, bool overwrite)
{
    const auto target = childOf (factoryDir, fileName);

    if (target == juce::File())
        return false;

    // A factory file that an earlier start left empty or damaged (a full disk, say) is no edit of
    // the user's to keep.
    if (! overwrite && readPresetFile (target).isValid())
        return true;

    if (text.isEmpty())
        return false;

    const auto parent = target.getParentDirectory();

    if (! parent.isDirectory() && parent.createDirectory().failed())
        return false;

    if (! (target.existsAsFile() ? target : parent).hasWriteAccess())
        return false;

    // Written beside the target and renamed over it only once it reads back whole, like a save:
    // File::replaceWithData renames whatever it managed to write.
    const auto utf8 = text.toUTF8();
    const juce::TemporaryFile temporary (target, PresetFileIO::temporaryFileBeside (target));

    return PresetFileIO::writeWholeFile (temporary.getFile(), utf8.getAddress(), utf8.sizeInBytes() - 1) == PresetFileIO::WriteResult::written
        && temporary.overwriteTargetFileWithTemporary()
        && target.existsAsFile() && target.getSize() > 0;
}

juce::String PresetManager::getFactoryPresetXml (const juce::String& fileName)
{
    for (const auto& p : factoryPresets)
        if (fileName.equalsIgnoreCase (p.fileName))
            return buildPresetXml (p.inputGain, p.outputGain, p.sensitivity, p.vedo, p.pedalOutput, p.mix,
                                   p.hpfHz, p.lpfHz, p.limiter, p.filterPlacement, p.delayMs);

    return {};
}

juce::String PresetManager::buildPresetXml (float inputGain, float outputGain, float vedoPedalSensitivity,
                                            float vedoPedalVedo, float vedoPedalOutput, float globalMix,
                                            float hpfHz, float lpfHz, int limiterButton, int filterButton,
                                            float msDelayForPhase)
{
    juce::String text;

    auto param = [&text] (const char* id, float value, int decimals)
    {
        text << "  <PARAM id=\"" << id << "\" value=\"" << juce::String (value, decimals) << "\"/>\n";
    };

    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<VORTANEParamsV1>\n";
    param (ParamIds::bypassOn, 0.0f, 1);
    param (ParamIds::channelMode, 0.0f, 1);
    param (ParamIds::filterPlacement, (float) filterButton, 1);
    param (ParamIds::globalMix, globalMix, 1);
    param (ParamIds::hpfHz, hpfHz, 1);
    param (ParamIds::inputGain, inputGain, 1);
    param (ParamIds::limiterMode, (float) limiterButton, 1);
    param (ParamIds::lpfHz, lpfHz, 1);
    param (ParamIds::delayMs, msDelayForPhase, 2);
    param (ParamIds::outputGain, outputGain, 1);
    param (ParamIds::pedalSensitivity, vedoPedalSensitivity, 1);
    param (ParamIds::pedalVedo, vedoPedalVedo, 1);
    param (ParamIds::pedalOutput, vedoPedalOutput, 1);
    param (ParamIds::wetPolarity, 0.0f, 1);
    text << "</VORTANEParamsV1>\n";
    return text;
}

//==================================================================================================
juce::ValueTree PresetManager::readPresetFile (const juce::File& file) const
{
    // Read as JUCE's file parser would (byte-order marks included), then parsed as a text, so that
    // no reference in the file can make the parser open another one. Only a regular file is read.
    juce::MemoryBlock bytes;

    if (! PresetFileIO::readRegularFile (file, bytes, maxPresetFileBytes))
        return {};

    const auto xml = ParameterState::parseDocument (ParameterState::textOfFile (bytes.getData(), bytes.getSize()));

    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);

    // The type is the constant one: the live tree's own may be swapped by a load on another thread.
    if (! tree.isValid() || ! tree.hasType (ParameterState::stateType))
        return {};

    // The file's parameters and nothing else of it: the live state is saved with the project.
    return ParameterState::rebuildFromParameters (tree);
}

void PresetManager::replaceLiveState (juce::ValueTree tree)
{
    const StateLoadGate::Load load (loadGate);

    // Bypass is the host's: a preset neither switches it nor sends the host an edit of it. The
    // live value takes the place of every bypass element the tree holds, so the replacement
    // leaves the parameter as it is.
    if (auto* bypass = valueTreeState.getParameter (ParamIds::bypassOn))
    {
        const auto live = bypass->convertFrom0to1 (bypass->getValue());
        removeParamById (tree, ParamIds::bypassOn);
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", ParamIds::bypassOn }, { "value", live } }), nullptr);
    }

    valueTreeState.replaceState (tree);   // takes the tree's lock
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    auto tree = readPresetFile (file);

    if (! tree.isValid())
        return false;

    // No other load may begin before this one has been reported.
    const StateLoadGate::Turn turn (loadGate);
    replaceLiveState (tree);

    if (onPresetLoaded)
        onPresetLoaded (getPresetName (file));

    return true;
}

juce::String PresetManager::getPresetName (const juce::File& file) const
{
    // Only an extension at the end, in exactly this spelling, is cut: "Loud.QEL" keeps its own,
    // and a ".qel" inside a name ("Drums.qel/Kick.qel") stays part of it.
    const auto name = file.getRelativePathFrom (presetRoot).replaceCharacter ('\\', '/');
    return name.endsWith (".qel") ? name.dropLastCharacters (4) : name;
}

PresetSaveFailureText describeSaveFailure (int code, const juce::String& presetName)
{
    switch (code)
    {
        case (int) PresetSaveCode::invalidName:
            return { "Invalid Name", "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces." };
        case (int) PresetSaveCode::noFolder:        return { "Preset Folder Error", "The preset folder could not be created." };
        case (int) PresetSaveCode::noWriteAccess:   return { "No Write Access", "This preset location is not writable. Check folder permissions." };
        case (int) PresetSaveCode::noTemporaryFile: return { "Temporary File Error", "A temporary preset file could not be created." };
        case (int) PresetSaveCode::writeFailed:     return { "Write Error", "The preset data could not be written to disk." };
        case (int) PresetSaveCode::notCommitted:    return { "Commit Error", "The preset file could not replace the target file." };
        case (int) PresetSaveCode::notSerialised:   return { "Save Failed", "The preset could not be saved." };
        case (int) PresetSaveCode::changedMeanwhile:
            return { "Overwrite Preset", (presetName.isEmpty() ? juce::String ("The preset") : "\"" + presetName + "\"")
                                             + " was changed by another window or program after you were asked, "
                                               "so it has not been overwritten. Save again to replace it." };
        default:                                    return { "Save Failed", {} };
    }
}

PresetSaveResult PresetManager::preparePresetTarget (const juce::File& target)
{
    const auto parent = target.getParentDirectory();

    if (target == juce::File() || (! parent.isDirectory() && parent.createDirectory().failed()))
        return { PresetSaveCode::noFolder, "Failed to create preset parent directory." };

    if (! (target.existsAsFile() ? target : parent).hasWriteAccess())
        return { PresetSaveCode::noWriteAccess, "Write access denied for preset target." };

    return {};
}

PresetSaveResult PresetManager::savePresetFile (const juce::File& target, const juce::ValueTree& stateToSave,
                                               const PresetFileIO::FileIdentity& replacing)
{
    const auto prepared = preparePresetTarget (target);

    if (! prepared.succeeded())
        return prepared;

    auto state = stateToSave.isValid() ? stateToSave.createCopy() : valueTreeState.copyState();
    state.removeProperty (isStateAProperty, nullptr);
    state.removeProperty (presetNameProperty, nullptr);

    const auto xml = state.createXml();

    if (xml == nullptr)
        return { PresetSaveCode::notSerialised, "Could not serialise preset state." };

    // Destroying the temporary file object deletes whatever did not make it into place. The target
    // is replaced only by a file that reads back as what was meant to be written.
    const juce::TemporaryFile temporary (target, PresetFileIO::temporaryFileBeside (target));

    juce::MemoryOutputStream text;
    xml->writeTo (text);

    switch (PresetFileIO::writeWholeFile (temporary.getFile(), text.getData(), text.getDataSize()))
    {
        case PresetFileIO::WriteResult::notOpened:
            return { PresetSaveCode::noTemporaryFile, "Failed to open temporary preset file." };
        case PresetFileIO::WriteResult::notWritten:
            return { PresetSaveCode::writeFailed, "Failed while writing temporary preset file." };
        case PresetFileIO::WriteResult::written:
            break;
    }

    // Read again just before the new file takes the name: another window's save, a rename or a
    // rewrite since the user agreed gives the file another identity. One that has gone is written.
    if (replacing.known)
        if (const auto now = PresetFileIO::identityOf (target); now.known && now != replacing)
            return { PresetSaveCode::changedMeanwhile, "Preset target changed since the overwrite was confirmed." };

    if (! temporary.overwriteTargetFileWithTemporary())
        return { PresetSaveCode::notCommitted, "Failed to replace preset target with temporary file." };

    return {};
}
