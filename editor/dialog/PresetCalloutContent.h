#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

namespace QelDialog
{
/** One row of the preset call-out, copied by value. */
struct PresetListRow
{
    enum Kind
    {
        header = 0,
        preset = 1,
        separator = 2,
        saveAction = 3,
        deleteAction = 4
    };

    int kind = header;      // any other value is a row that paints nothing and ignores clicks
    juce::String key;       // header: the group name; preset: the preset path; empty otherwise
    juce::String label;     // header: the text shown; preset: the display name
    bool isCurrent = false; // preset: the active slot's preset
    bool isFactory = false; // preset: a factory preset (PresetLibrary::isFactoryPreset)
};

/** The key of a row in the expanded-groups map: its key, or its label when the key is empty. */
const juce::String& rowKey (const PresetListRow& row);

/** A list box that remembers which row is under the mouse, so that rows can paint a hover light. */
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox (const juce::String& name, juce::ListBoxModel* listModel);
    ~HoverListBox() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void resized() override;

    int getHoveredRow() const noexcept { return hoveredRow; }

    std::function<void()> onMouseExit;

private:
    void listenToViewedComponent();
    void updateHoveredRow (const juce::MouseEvent& e);

    juce::Component::SafePointer<juce::Component> viewedContent;
    int hoveredRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};

/** The content of the preset call-out: presets under collapsible group headers, a separator and
    the "Save Preset" and "Delete Current Preset" rows. It paints its own panel, sizes itself to
    its rows (at most 14, then it scrolls) and keeps its call-out box's top-left where it was put
    while groups open and close. A click on a preset, save or delete row calls the matching
    callback, then dismisses the enclosing call-out box.

    The expanded-groups map may belong to the caller, so that the open groups survive the menu.
    When `mapOwner` is given, the map is used only while that component exists: the box is
    deleted through a posted message and may outlive whoever owns the map. */
class PresetCalloutContent : public juce::Component,
                             public juce::ListBoxModel
{
public:
    static constexpr int rowHeight = 28;
    static constexpr int maxVisibleRows = 14;

    PresetCalloutContent (std::vector<PresetListRow> rows,
                          std::function<void (const juce::String&)> onSelect,
                          std::function<void()> onSave,
                          std::function<void()> onDelete,
                          bool canDelete,
                          std::map<juce::String, bool>* expandedGroups,
                          juce::Component* mapOwner = nullptr);
    ~PresetCalloutContent() override;

    /** The top-left of the enclosing call-out box in its parent's coordinates. */
    void setAnchorPosition (juce::Point<int> position);

    /** Moves the tick to the preset of this path (letter case ignored), or removes it when no
        row has that path; the list keeps its scroll position and its open groups. */
    void setCurrentPreset (const juce::String& path);

    /** Stops using the caller's map; the open groups are kept in a map of the content's own. */
    void detachExpandedGroups();

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;

    const std::vector<PresetListRow>& getVisibleRows() const noexcept { return visibleRows; }
    HoverListBox& getListBox() noexcept { return listBox; }
    bool isGroupExpanded (const PresetListRow& row) const;
    void toggleGroup (const PresetListRow& row);

    /** The content height that shows `visibleRowCount` rows: 28 per row, at most 14, plus 8. */
    static int heightForRows (int visibleRowCount, int heightOfRow = rowHeight);

private:
    std::map<juce::String, bool>& groupMap();
    const std::map<juce::String, bool>& groupMap() const;
    void rebuildRows();
    void fitHeightToRows();
    void scrollRowNearTop (int row);
    int findCurrentPresetRow() const;
    void dismissEnclosingCallout();

    std::vector<PresetListRow> visibleRows;
    std::vector<PresetListRow> allRows;
    std::map<juce::String, bool>* expandedGroups = nullptr;
    std::map<juce::String, bool> ownExpandedGroups;
    std::function<void (const juce::String&)> onSelect;
    std::function<void()> onSave;
    std::function<void()> onDelete;
    bool canDelete = false;
    juce::Point<int> anchorPosition;
    bool hasAnchorPosition = false;
    bool scrollToCurrentPending = false;
    juce::String groupScrollKey;
    bool groupScrollPending = false;
    bool mapHasOwner = false;
    juce::Component::SafePointer<juce::Component> mapOwner;
    HoverListBox listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
};
} // namespace QelDialog
