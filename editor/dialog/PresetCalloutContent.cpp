/*
 * Shows preset rows in a scrolling list inside a call-out box and turns clicks into select, save
 * or delete callbacks. allRows keeps every row as given. rebuildRows filters it into visibleRows
 * by each header's expanded state, read through groupMap, then refreshes the list, fits the height
 * and restores or moves the scroll position. HoverListBox follows the row under the mouse, and
 * paintListBoxItem reads that row to draw the hover fill. The expanded state lives in the caller's
 * map while it is usable, and otherwise in a map of the content's own.
 */
#include "editor/dialog/PresetCalloutContent.h"

#include "editor/dialog/DialogStyle.h"
#include "kit/Fonts.h"
#include "kit/PanelPainter.h"
#include "kit/Palette.h"

namespace QelDialog
{
namespace
{
const auto panelAccent = Palette::slate;
const auto pressedFill = Palette::ink;
const auto dimmedText = Palette::ink;
const auto hoverFill = Palette::grey.withAlpha ((juce::uint8) 217);
const auto scrollTrack = Palette::graphite;
constexpr float panelCornerRadius = 12.0f;

// A folder outline, stroked so that an open group reads brighter than a closed one.
void drawGroupIcon (juce::Graphics& g, juce::Rectangle<float> area, float alpha)
{
    // The icon is a square of side s, the shorter side of area, centred in it. r rounds the body
    // corners up to 3 pixels: s = 16 gives 0.18 × 16 = 2.88, while s = 20 is capped at 3.
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto left = area.getX() + (area.getWidth() - s) / 2.0f;
    const auto top = area.getY() + (area.getHeight() - s) / 2.0f;
    const auto r = juce::jmin (0.18f * s, 3.0f);
    const auto bodyTop = top + 0.33f * s;
    const auto bottom = top + s;
    const auto right = left + s;

    juce::Path p;
    // The outline starts just past the body's top-left corner and runs right along the body top,
    // rising into the tab between 0.2 s and 0.65 s. It then goes round the body with quadratic
    // corners and back to its start.
    p.startNewSubPath (left + r, bodyTop);
    p.lineTo (left + 0.1f * s, bodyTop);
    p.lineTo (left + 0.2f * s, top + 0.18f * s);
    p.lineTo (left + 0.65f * s, top + 0.18f * s);
    p.lineTo (left + 0.75f * s, bodyTop);
    p.lineTo (right - r, bodyTop);
    p.quadraticTo (right, bodyTop, right, bodyTop + r);
    p.lineTo (right, bottom - r);
    p.quadraticTo (right, bottom, right - r, bottom);
    p.lineTo (left + r, bottom);
    p.quadraticTo (left, bottom, left, bottom - r);
    p.lineTo (left, bodyTop + r);
    p.quadraticTo (left, bodyTop, left + r, bodyTop);

    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.strokePath (p, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawCheckMark (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path p;
    // The tick's three points are fractions of area, so it scales with the box: from the middle
    // left, down to the lower middle, then up to the top right.
    p.startNewSubPath (area.getX() + 0.15f * area.getWidth(), area.getY() + 0.55f * area.getHeight());
    p.lineTo (area.getX() + 0.4f * area.getWidth(), area.getY() + 0.8f * area.getHeight());
    p.lineTo (area.getX() + 0.85f * area.getWidth(), area.getY() + 0.2f * area.getHeight());

    g.setColour (juce::Colours::white);
    g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Rectangle<float> textBox (int x, int width, int height)
{
    return { (float) x, 0.0f, (float) width, (float) juce::jmax (0, height) };
}
} // namespace

const juce::String& rowKey (const PresetListRow& row)
{
    // Headers with no key are tracked in the group map by their shown text. Two headers with the
    // same key share one expanded state.
    return row.key.isNotEmpty() ? row.key : row.label;
}

//==================================================================================================
HoverListBox::HoverListBox (const juce::String& name, juce::ListBoxModel* listModel)
    : juce::ListBox (name, listModel)
{
    // Mouse moves over the rows arrive at the viewport's viewed component and its children, not at
    // the list itself. The list therefore listens there, nested children included, to follow the
    // hover.
    if (auto* listViewport = getViewport())
    {
        if (auto* viewed = listViewport->getViewedComponent())
        {
            viewed->addMouseListener (this, true);
            viewedContent = viewed;
        }
    }
}

HoverListBox::~HoverListBox()
{
    if (auto* viewed = viewedContent.getComponent())
        viewed->removeMouseListener (this);

    viewedContent = nullptr;
}

void HoverListBox::updateHoveredRow (const juce::MouseEvent& e)
{
    // The event may come from a row component, so its position is turned into this list's
    // coordinates before the lookup. A point outside every row gives -1, which clears the hover.
    const auto local = e.getEventRelativeTo (this).getPosition();
    const auto row = getRowContainingPosition (local.x, local.y);

    if (row == hoveredRow)
        return;

    const auto oldRow = hoveredRow;
    hoveredRow = row;

    // Only the row losing the hover and the row gaining it are repainted.
    if (oldRow >= 0)
        repaintRow (oldRow);

    if (hoveredRow >= 0)
        repaintRow (hoveredRow);
}

void HoverListBox::mouseMove (const juce::MouseEvent& e)
{
    updateHoveredRow (e);
}

void HoverListBox::mouseDrag (const juce::MouseEvent& e)
{
    updateHoveredRow (e);
}

void HoverListBox::mouseExit (const juce::MouseEvent&)
{
    // Exits from the listened-to rows also land here, so moving between rows clears the hover
    // until the next move sets it. onMouseExit runs even when no row was hovered.
    if (hoveredRow != -1)
    {
        const auto oldRow = hoveredRow;
        hoveredRow = -1;
        repaintRow (oldRow);
    }

    if (onMouseExit)
        onMouseExit();
}

void HoverListBox::resized()
{
    juce::ListBox::resized();
    // The listener is checked after each layout and moved if the viewport now shows a different
    // component.
    listenToViewedComponent();
}

void HoverListBox::listenToViewedComponent()
{
    auto* current = getViewport() != nullptr ? getViewport()->getViewedComponent() : nullptr;
    auto* previous = viewedContent.getComponent();

    // Returning when nothing changed keeps the list from being added twice as a listener to the
    // same component.
    if (previous == current)
        return;

    if (previous != nullptr)
        previous->removeMouseListener (this);

    if (current != nullptr)
        current->addMouseListener (this, true);

    viewedContent = current;
}

//==================================================================================================
PresetCalloutContent::PresetCalloutContent (std::vector<PresetListRow> rows,
                                            std::function<void (const juce::String&)> onSelectCallback,
                                            std::function<void()> onSaveCallback,
                                            std::function<void()> onDeleteCallback,
                                            bool deleteEnabled,
                                            std::map<juce::String, bool>* expandedGroupsMap,
                                            juce::Component* owner)
    : allRows (std::move (rows)),
      expandedGroups (expandedGroupsMap),
      onSelect (std::move (onSelectCallback)),
      onSave (std::move (onSaveCallback)),
      onDelete (std::move (onDeleteCallback)),
      canDelete (deleteEnabled),
      mapHasOwner (owner != nullptr),
      mapOwner (owner),
      listBox ("PresetList", this)
{
    setOpaque (false);
    addAndMakeVisible (listBox);
    listBox.setMultipleSelectionEnabled (false);
    listBox.setRowHeight (rowHeight);

    // Transparent background and outline let the panel drawn in paint show through the list.
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
    listBox.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    listBox.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, scrollTrack);

    auto& groups = groupMap();

    for (const auto& row : allRows)
        if (row.kind == PresetListRow::header)
            groups.emplace (rowKey (row), true);

    // There is no call-out box parent yet, so the rebuild only sets this component's own height,
    // for example 5 × 28 + 8 = 148 for five visible rows.
    rebuildRows();

    if (const auto current = findCurrentPresetRow(); current >= 0)
    {
        listBox.selectRow (current, true, true);
        // The scroll made during the rebuild happened before the list had bounds, so resized
        // selects and scrolls again once it has them.
        scrollToCurrentPending = true;
    }

    setWantsKeyboardFocus (true);
}

PresetCalloutContent::~PresetCalloutContent() = default;

std::map<juce::String, bool>& PresetCalloutContent::groupMap()
{
    // With an owner given, the caller's map is used only while that owner exists. With none given,
    // the map is used whenever the pointer is set. Otherwise ownExpandedGroups is used; it starts
    // empty, so every group counts as open there until toggled.
    if (expandedGroups != nullptr && (! mapHasOwner || mapOwner != nullptr))
        return *expandedGroups;

    return ownExpandedGroups;
}

const std::map<juce::String, bool>& PresetCalloutContent::groupMap() const
{
    // The const overload reuses the non-const one, which only picks a map and changes nothing.
    return const_cast<PresetCalloutContent*> (this)->groupMap();
}

void PresetCalloutContent::detachExpandedGroups()
{
    // The copy is taken only while the caller's map is still usable; otherwise the content's own
    // map keeps what it already holds.
    if (expandedGroups != nullptr && (! mapHasOwner || mapOwner != nullptr))
        ownExpandedGroups = *expandedGroups;

    expandedGroups = nullptr;
}

void PresetCalloutContent::setAnchorPosition (juce::Point<int> position)
{
    anchorPosition = position;
    hasAnchorPosition = true;
}

void PresetCalloutContent::setCurrentPreset (const juce::String& path)
{
    auto changed = false;

    // visibleRows holds copies of rows, so both lists are updated: allRows keeps the tick right
    // after the next rebuild, and visibleRows keeps it right for painting now.
    for (auto* rows : { &allRows, &visibleRows })
    {
        for (auto& row : *rows)
        {
            const auto current = row.kind == PresetListRow::preset && row.key.equalsIgnoreCase (path);
            changed = changed || current != row.isCurrent;
            row.isCurrent = current;
        }
    }

    // Selection and scroll are left alone; the list is repainted only when some row's flag
    // flipped.
    if (changed)
        listBox.repaint();
}

bool PresetCalloutContent::isGroupExpanded (const PresetListRow& row) const
{
    const auto& groups = groupMap();
    const auto it = groups.find (rowKey (row));
    // A group missing from the map counts as expanded.
    return it == groups.end() || it->second;
}

void PresetCalloutContent::toggleGroup (const PresetListRow& row)
{
    const auto key = rowKey (row);
    const auto expanded = isGroupExpanded (row);
    groupMap()[key] = ! expanded;
    groupScrollKey = key;
    // The rebuild is asked to scroll to this header, so it stays in view while the rows below it
    // appear or vanish.
    groupScrollPending = true;
    rebuildRows();
}

int PresetCalloutContent::findCurrentPresetRow() const
{
    // Presets inside a closed group are not visible, so this gives -1 for them as well as when no
    // preset is current.
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (visibleRows[i].kind == PresetListRow::preset && visibleRows[i].isCurrent)
            return (int) i;

    return -1;
}

void PresetCalloutContent::rebuildRows()
{
    auto* viewport = listBox.getViewport();
    // The scroll position is read before the rows change so that it can be put back. exchange
    // reads and clears the group-scroll request in one step, so the request applies to this
    // rebuild only.
    const auto remembered = viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();
    const auto scrollToGroup = std::exchange (groupScrollPending, false);

    visibleRows.clear();
    auto open = true;

    for (const auto& row : allRows)
    {
        // Headers are always kept and decide whether the presets after them show. Separator and
        // action rows show even under a closed group, and presets before any header count as open.
        if (row.kind == PresetListRow::header)
        {
            open = isGroupExpanded (row);
            visibleRows.push_back (row);
        }
        else if (row.kind != PresetListRow::preset || open)
        {
            visibleRows.push_back (row);
        }
    }

    listBox.updateContent();
    fitHeightToRows();

    auto restored = false;

    if (scrollToGroup)
    {
        for (size_t i = 0; i < visibleRows.size(); ++i)
        {
            const auto& row = visibleRows[i];

            if (row.kind == PresetListRow::header && rowKey (row) == groupScrollKey)
            {
                // The header is moved to the top of the view at 28 pixels per row, keeping the old
                // horizontal position: visible row i = 3 scrolls to y = 84.
                if (viewport != nullptr)
                    viewport->setViewPosition (remembered.x, (int) i * listBox.getRowHeight());
                else
                    listBox.scrollToEnsureRowIsOnscreen ((int) i);

                restored = true;
                break;
            }
        }
    }

    // Without a header to scroll to, the old position comes back. It may still be overridden below
    // when a current preset is visible.
    if (! restored && viewport != nullptr)
        viewport->setViewPosition (remembered);

    if (const auto current = findCurrentPresetRow(); current >= 0)
    {
        listBox.selectRow (current, true, true);

        // After a group toggle the view stays on the header. Otherwise the current preset is
        // brought near the top, replacing the restored position.
        if (! scrollToGroup)
            scrollRowNearTop (current);
    }
    else
    {
        listBox.deselectAllRows();
    }

    repaint();
}

void PresetCalloutContent::scrollRowNearTop (int row)
{
    // One row above the target stays in view: row 5 scrolls to y = 4 × 28 = 112, and rows 0 and 1
    // both scroll to the top.
    if (auto* viewport = listBox.getViewport())
        viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (0, row - 1) * listBox.getRowHeight());
    else
        listBox.scrollToEnsureRowIsOnscreen (row);
}

int PresetCalloutContent::heightForRows (int visibleRowCount, int heightOfRow)
{
    // 3 rows give 3 × 28 + 8 = 92, and 20 rows are clamped to 14 × 28 + 8 = 400, beyond which the
    // list scrolls.
    return heightOfRow * juce::jlimit (0, maxVisibleRows, visibleRowCount) + 8;
}

void PresetCalloutContent::fitHeightToRows()
{
    const auto h = heightForRows ((int) visibleRows.size(), listBox.getRowHeight());
    auto* box = findParentComponentOfClass<juce::CallOutBox>();

    if (box == nullptr)
    {
        // Outside a call-out box only this component's height changes; its position and width stay
        // as they are.
        if (h != getHeight())
            setBounds (getX(), getY(), getWidth(), h);

        return;
    }

    // The call-out box re-centres itself on its target whenever its content changes size; putting
    // its top-left back keeps the list growing and shrinking downward from a fixed top edge.
    const auto pos = hasAnchorPosition ? anchorPosition : box->getPosition();

    if (h != getHeight())
    {
        setBounds (getX(), getY(), getWidth(), h);
        // The box is given the content's own width and height and keeps its x and y.
        box->setBounds (box->getX(), box->getY(), getWidth(), h);
    }

    box->setTopLeftPosition (pos);

    // The move is repeated from a one-millisecond timer so that the box ends at pos even if it
    // moved again after this call. The SafePointer skips the move if the box has been deleted by
    // then.
    juce::Timer::callAfterDelay (1, [safeBox = juce::Component::SafePointer<juce::Component> (box), pos]
    {
        if (auto* b = safeBox.getComponent())
            b->setTopLeftPosition (pos);
    });
}

void PresetCalloutContent::resized()
{
    // A 4-pixel margin on each side; top and bottom together are the 8 added in heightForRows.
    listBox.setBounds (4, 4, juce::jmax (0, getWidth() - 8), juce::jmax (0, getHeight() - 8));

    if (scrollToCurrentPending)
    {
        // The flag is cleared first, so only the first resize scrolls to the current preset and
        // later resizes keep the user's scroll.
        scrollToCurrentPending = false;

        if (const auto current = findCurrentPresetRow(); current >= 0)
        {
            listBox.selectRow (current, true, true);
            scrollRowNearTop (current);
        }
    }
}

void PresetCalloutContent::paint (juce::Graphics& g)
{
    auto style = dialogPanelStyle (panelAccent);
    // The style is rebuilt from the accent on each paint, with a smaller corner radius than the
    // dialog default of 18.
    style.cornerRadius = panelCornerRadius;
    drawPanel (g, getLocalBounds().toFloat(), style);
}

int PresetCalloutContent::getNumRows()
{
    return (int) visibleRows.size();
}

void PresetCalloutContent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Rows outside visibleRows paint nothing.
    if (rowNumber < 0 || rowNumber >= (int) visibleRows.size())
        return;

    const auto& row = visibleRows[(size_t) rowNumber];
    // Text boxes start at x = 10 and are tw wide, so text ends 10 pixels before the row's right
    // edge.
    const auto tw = juce::jmax (0, width - 20);
    const auto isAction = row.kind == PresetListRow::saveAction || row.kind == PresetListRow::deleteAction;

    // The current preset paints pressed whatever the selection. Save paints pressed only while
    // selected, and delete only while selected and enabled. Hover lights only presets and action
    // rows.
    const auto pressed = (row.kind == PresetListRow::preset && row.isCurrent)
                      || (rowIsSelected && row.kind == PresetListRow::saveAction)
                      || (rowIsSelected && row.kind == PresetListRow::deleteAction && canDelete);
    const auto hovered = rowNumber == listBox.getHoveredRow() && (row.kind == PresetListRow::preset || isAction);

    if (pressed || hovered)
    {
        g.setColour (pressed ? pressedFill : hoverFill);
        g.fillRoundedRectangle ({ 4.0f, 2.0f, (float) juce::jmax (0, width - 8), (float) juce::jmax (0, height - 4) }, 12.0f);
    }

    g.setColour (juce::Colours::white);

    switch (row.kind)
    {
        case PresetListRow::header:
        {
            g.setFont (juce::Font (montserratBoldFont (18.0f)));
            // With tw = 200, the header text spans x = 10 to 184 and the 20-wide folder icon
            // starts at 190, so the two never overlap.
            g.drawText (row.label, textBox (10, tw - juce::jmin (26, tw), height), juce::Justification::centredLeft, true);
            drawGroupIcon (g, { (float) (tw - 10), 6.0f, 20.0f, (float) juce::jmax (0, height - 12) },
                           isGroupExpanded (row) ? 0.9f : 0.45f);
            break;
        }

        case PresetListRow::preset:
        {
            g.setFont (juce::Font (montserratFontWithFallback (17.0f)));

            if (row.isCurrent)
            {
                // m is the tick column, at most 16 pixels and never wider than tw. The tick is 4
                // pixels narrower than m, and the label shifts right by m.
                const auto m = juce::jmin (16, tw);
                drawCheckMark (g, { 12.0f, 6.0f, (float) juce::jmax (0, m - 4), (float) juce::jmax (0, height - 12) });
                g.setColour (juce::Colours::white);
                g.drawText ("  " + row.label, textBox (10 + m, tw - m, height), juce::Justification::centredLeft, true);
            }
            else
            {
                // Seven leading spaces push names without a tick to the right, roughly where
                // ticked names begin.
                g.drawText ("       " + row.label, textBox (10, tw, height), juce::Justification::centredLeft, true);
            }
            break;
        }

        case PresetListRow::separator:
        {
            g.setColour (juce::Colours::black);
            // Integer halving puts the line on a whole pixel row: a 28-high row draws it at y =
            // 14.
            const auto y = (float) (height / 2);
            g.drawLine (8.0f, y, (float) (width - 8), y, 1.0f);
            break;
        }

        case PresetListRow::saveAction:
            g.setFont (juce::Font (montserratFontWithFallback (17.0f)));
            g.drawText ("Save Preset", textBox (10, tw, height), juce::Justification::centredLeft, true);
            break;

        case PresetListRow::deleteAction:
            g.setFont (juce::Font (montserratFontWithFallback (17.0f)));
            // A disabled delete row is drawn in the dimmed colour, and clicking it still dismisses
            // the box.
            g.setColour (canDelete ? juce::Colours::white : dimmedText);
            g.drawText ("Delete Current Preset", textBox (10, tw, height), juce::Justification::centredLeft, true);
            break;

        default:
            break;
    }
}

void PresetCalloutContent::dismissEnclosingCallout()
{
    // Nothing happens when the content is not inside a call-out box.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void PresetCalloutContent::listBoxItemClicked (int rowNumber, const juce::MouseEvent&)
{
    if (rowNumber < 0 || rowNumber >= (int) visibleRows.size())
        return;

    // Copied: a callback may rebuild the rows.
    const auto row = visibleRows[(size_t) rowNumber];
    // self goes null if a callback deleted this content, so dismissIfAlive then does nothing.
    const juce::Component::SafePointer<PresetCalloutContent> self (this);

    // Each callback runs before the dismissal is posted; it may have taken the box down already.
    const auto dismissIfAlive = [&self]
    {
        if (auto* content = self.getComponent())
            content->dismissEnclosingCallout();
    };

    switch (row.kind)
    {
        case PresetListRow::header:
            toggleGroup (row);
            // The rebuild in toggleGroup reselected the current preset; clearing the selection
            // leaves no row selected, while the current preset still paints pressed from its flag.
            // The box stays open.
            listBox.deselectAllRows();
            break;

        case PresetListRow::separator:
            listBox.deselectAllRows();
            break;

        case PresetListRow::preset:
            // The row is selected before the callback runs; onSelect receives the row's key, the
            // preset path, not its label.
            listBox.selectRow (rowNumber, true, true);

            if (onSelect)
                onSelect (row.key);

            dismissIfAlive();
            break;

        case PresetListRow::saveAction:
            if (onSave)
                onSave();

            dismissIfAlive();
            break;

        case PresetListRow::deleteAction:
            // The delete row dismisses the box even when deleting is off and no callback runs.
            if (canDelete && onDelete)
                onDelete();

            dismissIfAlive();
            break;

        // Rows of any other kind ignore the click and leave the box open.
        default:
            break;
    }
}
} // namespace QelDialog
