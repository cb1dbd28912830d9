#include "engine/PresetManager.h"

namespace
{
    const char* const presetExtension = ".qel";
    constexpr int maxPresetNameLength = 64;

    const char* const invalidNameText = "Preset name is invalid.";
    const char* const reservedNameText = "Preset name is reserved on Windows.";

    bool isForbiddenNameCharacter (juce::juce_wchar c)
    {
        return c < 32 || juce::String ("\"*/:<>?\\|").containsChar (c);
    }

    juce::String dropTrailingDotsAndBlanks (juce::String text)
    {
        text = text.trim();

        while (text.isNotEmpty() && (text.getLastCharacter() == '.' || text.getLastCharacter() == ' '))
            text = text.dropLastCharacters (1);

        return text.trim();
    }

    /** A save's temporary file (".Kick.qel.1a2b3c4d.tmp") that nothing has written to for over a
        minute: a save that died half way left it. A save under way, in this instance or another,
        writes its temporary file as it creates it and renames it moments later. */
    bool isStaleTemporaryFile (const juce::File& file)
    {
        const auto name = file.getFileName();
        const juce::String suffix (PresetManager::temporaryFileSuffix);

        if (! name.startsWithChar ('.') || ! name.endsWith (suffix))
            return false;

        const auto stem = name.dropLastCharacters (suffix.length());
        const auto dot = stem.lastIndexOfChar ('.');
        const auto hex = stem.substring (dot + 1);

        if (dot <= 0 || hex.isEmpty() || hex.length() > 8 || ! hex.containsOnly ("0123456789abcdef")
              || ! stem.substring (0, dot).endsWithIgnoreCase (presetExtension))
            return false;

        return juce::Time::getCurrentTime() - file.getLastModificationTime() > juce::RelativeTime::minutes (1);
    }

    bool isInvalidName (const juce::String& text)
    {
        return text.isEmpty() || text == "." || text == "..";
    }

    /** C atoi on the text: leading white space, an optional sign, then digits. Saturates instead
        of overflowing, since only 1 to 9 matter. */
    long long readLeadingInteger (juce::String::CharPointerType p)
    {
        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;

        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        long long value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            value = juce::jmin (value * 10 + (*p - '0'), 1000000000LL);

        return negative ? -value : value;
    }
}

juce::StringArray PresetManager::listPresets() const
{
    juce::StringArray names;

    if (presetRoot == juce::File())
        return names;

    // The extension is matched here rather than by the wildcard, whose case sensitivity follows
    // the file system's: "Kick.QEL" is a preset on every platform. What the saves that died left
    // behind goes on the way.
    for (const auto& file : presetRoot.findChildFiles (juce::File::findFiles, true, "*",
                                                       juce::File::FollowSymlinks::noCycles))
    {
        if (file.getFileName().endsWithIgnoreCase (presetExtension))
            names.add (getPresetName (file));
        else if (isStaleTemporaryFile (file))
            (void) file.deleteFile();
    }

    names.sort (true);
    return names;
}

juce::File PresetManager::getUserPresetFile (const juce::String& name) const
{
    if (userDir == juce::File())
        return {};

    return childOf (userDir, name.trim() + presetExtension);
}

juce::File PresetManager::resolvePresetFile (const juce::String& name) const
{
    if (presetRoot == juce::File())
        return {};

    auto cleaned = name.trim().replaceCharacter ('\\', '/');
    juce::String extension (presetExtension);

    if (cleaned.endsWithIgnoreCase (presetExtension))
    {
        extension = cleaned.getLastCharacters (4);
        cleaned = cleaned.dropLastCharacters (4).trim();
    }

    // The file of the name in a folder, also where the listing kept an extension in capitals: on a
    // case-sensitive file system only that spelling finds it.
    auto existingIn = [&cleaned, &extension] (const juce::File& folder)
    {
        for (const auto& ending : { juce::String (presetExtension), extension })
            if (const auto file = childOf (folder, cleaned + ending); file.existsAsFile())
                return file;

        return juce::File();
    };

    juce::File result;

    if (! cleaned.containsChar ('/'))
    {
        // A file lying in the root itself is listed under this bare name, so it comes first.
        for (const auto* folder : { &presetRoot, &userDir, &factoryDir })
            if (result == juce::File())
                result = existingIn (*folder);

        if (result == juce::File())
            result = childOf (userDir, cleaned + presetExtension);
    }
    else
    {
        result = existingIn (presetRoot);

        if (result == juce::File())
            result = childOf (presetRoot, cleaned + presetExtension);
    }

    // Names arrive from host state and may be anything: none may reach outside the store.
    if (! result.isAChildOf (presetRoot))
        return {};

    return result;
}

juce::String PresetManager::validatePresetName (const juce::String& input, juce::String& error)
{
    error.clear();
    auto text = input.trim();

    if (text.endsWithIgnoreCase (presetExtension))
        text = text.dropLastCharacters (4);

    juce::String cleaned;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        cleaned += isForbiddenNameCharacter (*p) ? juce::juce_wchar (' ') : *p;

    while (cleaned.contains ("  "))
        cleaned = cleaned.replace ("  ", " ");

    auto refused = [&error] (const juce::String& name)
    {
        if (isInvalidName (name))
            error = invalidNameText;
        else if (isReservedDeviceName (name.toUpperCase()))
            error = reservedNameText;
        else
            return false;

        return true;
    };

    cleaned = dropTrailingDotsAndBlanks (cleaned);

    if (refused (cleaned))
        return {};

    if (cleaned.length() > maxPresetNameLength)
        cleaned = cleaned.substring (0, maxPresetNameLength).trim();

    // The cut can expose a device name ("CON" followed by dots and more text), so check again.
    cleaned = dropTrailingDotsAndBlanks (cleaned);

    if (refused (cleaned))
        return {};

    return cleaned;
}

bool PresetManager::isReservedDeviceName (const juce::String& upperCaseName)
{
    if (upperCaseName == "CON" || upperCaseName == "PRN" || upperCaseName == "AUX" || upperCaseName == "NUL")
        return true;

    if (upperCaseName.startsWith ("COM") || upperCaseName.startsWith ("LPT"))
    {
        const auto number = readLeadingInteger (upperCaseName.getCharPointer() + 3);
        return number >= 1 && number <= 9;
    }

    return false;
}

PresetSaveResult PresetManager::savePresetByName (const juce::String& name, const juce::ValueTree& state)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return { PresetSaveCode::invalidName, "Preset name cannot be empty." };

    if (PresetLibrary::isFactoryPreset (trimmed))
        return { PresetSaveCode::invalidName, "Cannot save into Factory." };

    const auto target = getUserPresetFile (trimmed);

    // "../x" or an absolute path would write outside the user folder.
    if (target != juce::File() && ! target.isAChildOf (userDir))
        return { PresetSaveCode::invalidName, invalidNameText };

    const auto saved = savePresetFile (target, state);

    if (! saved.succeeded())
        return saved;

    if (! target.existsAsFile() || target.getSize() <= 0)
        return { PresetSaveCode::notCommitted, "Preset file missing after save." };

    return {};
}

bool PresetManager::presetFileExists (const juce::String& name) const
{
    if (name.isEmpty())
        return false;

    const auto file = resolvePresetFile (name);
    return file != juce::File() && file.existsAsFile();
}

juce::String PresetManager::findFallbackPreset (const std::vector<PresetEntry>& list) const
{
    return PresetLibrary::findFallbackPreset (list, [this] (const juce::String& name) { return presetFileExists (name); });
}

juce::String PresetManager::presetToLoad (const juce::String& name) const
{
    return PresetLibrary::presetToLoad (name, [this] (const juce::String& n) { return presetFileExists (n); });
}

PresetDeleteResult PresetManager::checkPresetDelete (const juce::String& name) const
{
    if (name.trim().isEmpty())
        return PresetDeleteResult::noName;

    if (PresetLibrary::isFactoryPreset (name))
        return PresetDeleteResult::factoryPreset;

    const auto file = resolvePresetFile (name);

    if (file == juce::File() || ! file.existsAsFile())
        return PresetDeleteResult::notFound;

    // A bare name or one with ".." in it may still lead into the factory folder.
    if (file.isAChildOf (factoryDir))
        return PresetDeleteResult::factoryPreset;

    return PresetDeleteResult::deleted;
}

PresetDeleteResult PresetManager::deletePreset (const juce::String& name)
{
    const auto allowed = checkPresetDelete (name);

    if (allowed != PresetDeleteResult::deleted)
        return allowed;

    const auto file = resolvePresetFile (name);
    return file.deleteFile() && ! file.exists() ? PresetDeleteResult::deleted : PresetDeleteResult::failed;
}
