/*
 * Checks the preset menu's list content. Each test builds rows with the helpers below and wraps
 * them in a content 406 wide through makeContent. It then drives the content by clicking rows,
 * moving the mouse or painting single rows, and reads back the visible rows, the height, the
 * list's selection and scroll, and the callbacks a Recorder saw. A caller's Groups map records
 * which header groups are open; tests reuse one map across contents to show that collapsed groups
 * stay collapsed. Other tests pass no map, or destroy the map's owner, to show the content falls
 * back on a state of its own. Heights follow 28 px per visible row plus 8, capped at 400.
 */
#include "editor/TransparentCalloutLookAndFeel.h"
#include "editor/dialog/PresetCalloutContent.h"
#include "kit/KitTestSupport.h"
#include "kit/Palette.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using QelDialog::PresetCalloutContent;
using QelDialog::PresetListRow;
using Groups = std::map<juce::String, bool>;

namespace
{
// Header rows carry neither trailing flag. With no label given, the label is the key upper-cased,
// so header ("Factory") shows "FACTORY" while its key stays "Factory".
PresetListRow header (const juce::String& key, const juce::String& label = {})
{
    return { PresetListRow::header, key, label.isEmpty() ? key.toUpperCase() : label, false, false };
}

// The label is the text after the last slash, so "Factory/Glue" gives "Glue". The flag before last
// is `current` as passed, and the last one is true for any path starting with "Factory/" in any
// letter case, so "factory/x" counts too.
PresetListRow preset (const juce::String& path, bool current = false)
{
    return { PresetListRow::preset, path, path.fromLastOccurrenceOf ("/", false, false), current,
             path.startsWithIgnoreCase ("Factory/") };
}

// Appends the separator, save and delete rows in that order, each with no key or label;
// visibleKeys prints their kinds as #2, #3 and #4.
std::vector<PresetListRow> withActions (std::vector<PresetListRow> rows)
{
    rows.push_back ({ PresetListRow::separator, {}, {}, false, false });
    rows.push_back ({ PresetListRow::saveAction, {}, {}, false, false });
    rows.push_back ({ PresetListRow::deleteAction, {}, {}, false, false });
    return rows;
}

// Five factory presets and four user presets: with the three action rows, 14 rows.
std::vector<PresetListRow> libraryRows (const juce::String& current = "Factory/Default", int extraUserPresets = 0)
{
    std::vector<PresetListRow> rows { header ("Factory") };

    for (auto name : { "Default", "Glue", "Punch", "Snap", "Soft" })
        rows.push_back (preset (juce::String ("Factory/") + name, current == juce::String ("Factory/") + name));

    rows.push_back (header ("User"));

    for (auto name : { "Hat", "Kick", "Snare", "Tom" })
        rows.push_back (preset (juce::String ("User/") + name, current == juce::String ("User/") + name));

    // Extra user presets Z0, Z1, … follow Tom and are never current, so libraryRows ("", 1) gives
    // 15 rows with no current preset.
    for (int i = 0; i < extraUserPresets; ++i)
        rows.push_back (preset ("User/Z" + juce::String (i)));

    return withActions (rows);
}

// Collects what the three callbacks receive: the keys passed for selection in call order, and how
// many save and delete calls came.
struct Recorder
{
    juce::StringArray selected;
    int saves = 0, deletes = 0;
};

// The lambdas hold `recorder` by reference, so the Recorder must outlive the returned content.
// `groups` may be null, and `owner` goes straight to the constructor. The width is fixed at 406,
// while the height the constructor chose is kept, and that height is what the height tests read.
std::unique_ptr<PresetCalloutContent> makeContent (std::vector<PresetListRow> rows, Groups* groups, Recorder& recorder,
                                                   bool canDelete = true, juce::Component* owner = nullptr)
{
    auto content = std::make_unique<PresetCalloutContent> (
        std::move (rows),
        [&recorder] (const juce::String& key) { recorder.selected.add (key); },
        [&recorder] { ++recorder.saves; },
        [&recorder] { ++recorder.deletes; },
        canDelete, groups, owner);
    content->setSize (406, content->getHeight());
    return content;
}

juce::StringArray visibleKeys (const PresetCalloutContent& content)
{
    juce::StringArray keys;

    // Turns each visible row into one token: headers as "[key]" through rowKey, presets by their
    // key, any other kind as "#" and its number. The full library with Factory closed therefore
    // reads "[Factory] [User] User/Hat … #2 #3 #4".
    for (const auto& row : content.getVisibleRows())
        keys.add (row.kind == PresetListRow::header ? "[" + QelDialog::rowKey (row) + "]"
                  : row.kind == PresetListRow::preset ? row.key
                  : juce::String ("#") + juce::String (row.kind));

    return keys;
}

// Returns the index of the first visible row of `kind` whose rowKey equals `key`. An empty key
// matches any row of that kind, and -1 comes back when nothing matches.
int rowIndexOf (const PresetCalloutContent& content, int kind, const juce::String& key = {})
{
    const auto& rows = content.getVisibleRows();

    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == kind && (key.isEmpty() || QelDialog::rowKey (rows[i]) == key))
            return (int) i;

    return -1;
}

// The row is the index passed in; the mouse position only has to make a valid event on the
// content.
void click (PresetCalloutContent& content, int row)
{
    content.listBoxItemClicked (row, kittest::mouseEvent (content, 10.0f, 10.0f));
}
} // namespace

TEST (PresetCalloutContent, HeightFollowsTheVisibleRowsUpToFourteen)
{
    struct Case
    {
        const char* what;
        std::vector<PresetListRow> rows;
        Groups groups;
        int expectedHeight;
    };

    // Each height is 28 per visible row plus 8. The three action rows give 92, and a collapsed
    // group's header plus the actions make 4 rows, which is 120. All 14 rows give 400, Factory's
    // five presets hidden leave 9 rows and 260, and both groups hidden leave 5 rows and 148.
    const std::vector<Case> cases {
        { "only the action rows", withActions ({}), {}, 28 * 3 + 8 },
        { "one collapsed group", withActions ({ header ("Factory"), preset ("Factory/Default") }), { { "Factory", false } }, 120 },
        { "everything open: 14 rows", libraryRows(), {}, 400 },
        { "Factory collapsed: its header still counts", libraryRows(), { { "Factory", false } }, 28 * 9 + 8 },
        { "all collapsed", libraryRows(), { { "Factory", false }, { "User", false } }, 28 * 5 + 8 },
    };

    for (const auto& c : cases)
    {
        Recorder recorder;
        // Copies the case's map so the content can write into it; `cases` is const and stays as
        // declared for the next loop.
        auto groups = c.groups;
        auto content = makeContent (c.rows, &groups, recorder);
        EXPECT_EQ (content->getHeight(), c.expectedHeight) << c.what;
    }

    // From 15 rows on the content stays 400 high and the list scrolls.
    Recorder recorder;
    Groups groups;
    // Fifteen rows would need 28 × 15 + 8 = 428, so the content stops at 400 and heightForRows
    // gives the same cap.
    auto content = makeContent (libraryRows ("", 1), &groups, recorder);
    EXPECT_EQ (content->getNumRows(), 15);
    EXPECT_EQ (content->getHeight(), 400);
    EXPECT_EQ (PresetCalloutContent::heightForRows (15), 400);
}

TEST (PresetCalloutContent, GroupsCollapseIntoTheCallersMapAndStayCollapsedNextTime)
{
    Groups groups;
    Recorder recorder;

    {
        auto content = makeContent (libraryRows(), &groups, recorder);
        EXPECT_EQ (groups, (Groups { { "Factory", true }, { "User", true } })) << "unseen groups open expanded";

        // A header click toggles the group in the caller's map and rebuilds the visible rows at
        // once.
        click (*content, rowIndexOf (*content, PresetListRow::header, "Factory"));
        EXPECT_EQ (visibleKeys (*content).joinIntoString (" "), "[Factory] [User] User/Hat User/Kick User/Snare User/Tom #2 #3 #4");
        EXPECT_FALSE (groups["Factory"]);
        EXPECT_TRUE (recorder.selected.isEmpty()) << "a header click selects nothing";
    }

    // The next opening of the menu finds Factory still closed.
    auto reopened = makeContent (libraryRows(), &groups, recorder);
    // The map already says Factory is closed, so the new content hides Factory/Default, the
    // current preset, from the start and selects no row.
    EXPECT_EQ (rowIndexOf (*reopened, PresetListRow::preset, "Factory/Default"), -1);
    EXPECT_EQ (reopened->getListBox().getSelectedRow(), -1) << "the current preset lies in a closed group";

    // Opening it again puts its presets back under its header.
    click (*reopened, rowIndexOf (*reopened, PresetListRow::header, "Factory"));
    // Index 1 lies directly under the Factory header at index 0.
    EXPECT_EQ (rowIndexOf (*reopened, PresetListRow::preset, "Factory/Default"), 1);
    EXPECT_TRUE (groups["Factory"]);
}

TEST (PresetCalloutContent, HeadersShareAFlagByKeyOrLabel)
{
    // Two headers with one key share a flag; a header without a key is keyed by its label.
    const auto rows = withActions ({ header ("Drums"), preset ("Drums/Kick"),
                                     header ("", "LOOSE"), preset ("Loose"),
                                     header ("Drums"), preset ("Drums/Snare") });
    Groups groups;
    Recorder recorder;
    auto content = makeContent (rows, &groups, recorder);
    // The key-less header files its flag under its label "LOOSE", and the two "Drums" headers make
    // a single entry.
    EXPECT_EQ (groups, (Groups { { "Drums", true }, { "LOOSE", true } }));

    // Row 0 is the first Drums header; collapsing it also hides Drums/Snare under the second
    // header, which shares the flag.
    click (*content, 0);
    EXPECT_EQ (visibleKeys (*content).joinIntoString (" "), "[Drums] [LOOSE] Loose [Drums] #2 #3 #4");

    click (*content, rowIndexOf (*content, PresetListRow::header, "LOOSE"));
    EXPECT_FALSE (groups["LOOSE"]);
    EXPECT_EQ (rowIndexOf (*content, PresetListRow::preset, "Loose"), -1);

    // Without a map of the caller's the content keeps its own.
    groups["Drums"] = true;
    // With a null map the content starts every group open in a map of its own. Collapsing Drums
    // there leaves the caller's `groups`, set back to true just above, untouched.
    auto standalone = makeContent (rows, nullptr, recorder);
    click (*standalone, 0);
    EXPECT_EQ (rowIndexOf (*standalone, PresetListRow::preset, "Drums/Snare"), -1);
    EXPECT_TRUE (groups["Drums"]);
}

TEST (PresetCalloutContent, RowClicksCallTheirCallbacks)
{
    Groups groups;
    Recorder recorder;
    auto content = makeContent (libraryRows ("User/Kick"), &groups, recorder, true);

    // Only the preset click reaches the selection callback, and with the clicked key rather than
    // the current User/Kick. The separator and rows 99 and -1, outside the 14, call nothing.
    click (*content, rowIndexOf (*content, PresetListRow::preset, "Factory/Punch"));
    click (*content, rowIndexOf (*content, PresetListRow::saveAction));
    click (*content, rowIndexOf (*content, PresetListRow::deleteAction));
    click (*content, rowIndexOf (*content, PresetListRow::separator));
    click (*content, 99);
    click (*content, -1);

    EXPECT_EQ (recorder.selected, juce::StringArray ("Factory/Punch"));
    EXPECT_EQ (recorder.saves, 1);
    EXPECT_EQ (recorder.deletes, 1);

    // A factory preset is current: the delete row is disabled and calls nothing.
    Recorder factoryRecorder;
    // canDelete false disables the delete row, so a click on it reaches no callback.
    auto factory = makeContent (libraryRows ("Factory/Default"), &groups, factoryRecorder, false);
    click (*factory, rowIndexOf (*factory, PresetListRow::deleteAction));
    EXPECT_EQ (factoryRecorder.deletes, 0);
}

TEST (PresetCalloutContent, TheCurrentPresetIsSelectedAndScrolledIntoView)
{
    Groups groups;
    Recorder recorder;
    // With "User/Tom" current and ten extra user presets the list holds 24 rows: header 0, five
    // factory presets at 1–5, the User header at 6, then Hat, Kick, Snare and Tom at 7–10. The
    // current row is selected even before any layout.
    auto content = makeContent (libraryRows ("User/Tom", 10), &groups, recorder);
    const auto current = rowIndexOf (*content, PresetListRow::preset, "User/Tom");
    EXPECT_EQ (current, 10);
    EXPECT_EQ (content->getListBox().getSelectedRow(), current);

    // The scroll happens once the list has a size: one row above the current one stays in view.
    content->resized();
    // Tom at row 10 scrolls to (10 − 1) × 28 = 252, leaving Snare visible above it.
    EXPECT_EQ (content->getListBox().getViewport()->getViewPositionY(), (current - 1) * 28);
}

TEST (PresetCalloutContent, TheBoxKeepsItsTopLeftWhileGroupsToggle)
{
    juce::Component parent;
    parent.setBounds (0, 0, 512, 528);

    Groups groups;
    Recorder recorder;
    auto content = makeContent (libraryRows(), &groups, recorder);
    auto* raw = content.get();
    TransparentCalloutLookAndFeel look;
    juce::CallOutBox box (*raw, { 56, 49, 406, 1 }, &parent);
    box.setLookAndFeel (&look);
    box.setArrowSize (0.0f);
    // The box is placed with its top-left at (56, 55) and sized to the content. setAnchorPosition
    // hands the content that same point, which the checks below expect the box to keep as the
    // height changes.
    box.setBounds (56, 55, 406, raw->getHeight());
    raw->setAnchorPosition ({ 56, 55 });

    click (*raw, rowIndexOf (*raw, PresetListRow::header, "Factory"));
    // Collapsing Factory leaves 9 rows, 28 × 9 + 8 = 260, and the box takes that height at once
    // without moving.
    EXPECT_EQ (raw->getHeight(), 28 * 9 + 8);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (56, 55, 406, 28 * 9 + 8));

    // Pumping messages lets any move the box or content posted for later run before the position
    // is read again.
    testing_support::pumpMessages (10);
    EXPECT_EQ (box.getPosition(), juce::Point<int> (56, 55)) << "the delayed move keeps it there too";

    click (*raw, rowIndexOf (*raw, PresetListRow::header, "Factory"));
    // Reopening Factory returns to 14 rows and the 400 cap, still at (56, 55).
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (56, 55, 406, 400));
    parent.removeChildComponent (&box);
    box.setLookAndFeel (nullptr);
}

TEST (PresetCalloutContent, AMapWhoseOwnerIsGoneIsNeverTouched)
{
    // The editor owns the map; the box, and with it the content, may outlive the editor.
    struct Owner : juce::Component
    {
        Groups groups;
    };

    Recorder recorder;
    auto owner = std::make_unique<Owner>();
    // The content gets the owner component as well as the owner's map; while the owner lives,
    // header clicks write into that map.
    auto content = makeContent (libraryRows(), &owner->groups, recorder, true, owner.get());
    click (*content, rowIndexOf (*content, PresetListRow::header, "User"));
    EXPECT_FALSE (owner->groups["User"]);

    owner.reset();

    // Under the address sanitizer any read of the freed map fails here.
    click (*content, rowIndexOf (*content, PresetListRow::header, "Factory"));
    EXPECT_EQ (rowIndexOf (*content, PresetListRow::preset, "Factory/Default"), -1);
    EXPECT_EQ (kittest::paintToImage (*content).getWidth(), 406);

    // Detaching keeps the state the map had.
    Groups groups { { "User", false } };
    auto detached = makeContent (libraryRows(), &groups, recorder);
    // detachExpandedGroups copies the flags the map holds now, with User closed, into the content.
    // Clearing the caller's map afterwards changes nothing shown, and the later click opens User
    // without writing back.
    detached->detachExpandedGroups();
    groups.clear();
    EXPECT_EQ (rowIndexOf (*detached, PresetListRow::preset, "User/Kick"), -1);
    click (*detached, rowIndexOf (*detached, PresetListRow::header, "User"));
    EXPECT_TRUE (groups.empty());
    EXPECT_NE (rowIndexOf (*detached, PresetListRow::preset, "User/Kick"), -1);
}

TEST (PresetCalloutContent, PaintsThePressedAndHoverFills)
{
    Groups groups;
    Recorder recorder;
    // canDelete is false and Factory/Glue is current, so the delete row is disabled and Glue is
    // the current row.
    auto content = makeContent (libraryRows ("Factory/Glue"), &groups, recorder, false);
    auto& list = content->getListBox();

    juce::Image image (juce::Image::ARGB, 406, 28, true);

    // Paints one row into a cleared 406 × 28 image and samples the pixel at (6, 14), near the left
    // edge halfway down. The result is therefore the row's background fill, or transparent when it
    // has none.
    const auto fillAt = [&] (int row, bool selected)
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        content->paintListBoxItem (row, g, 406, 28, selected);
        return image.getPixelAt (6, 14);
    };

    const auto glue = rowIndexOf (*content, PresetListRow::preset, "Factory/Glue");
    const auto punch = rowIndexOf (*content, PresetListRow::preset, "Factory/Punch");
    const auto save = rowIndexOf (*content, PresetListRow::saveAction);
    const auto del = rowIndexOf (*content, PresetListRow::deleteAction);
    const auto head = rowIndexOf (*content, PresetListRow::header, "Factory");

    EXPECT_TRUE (kittest::near (fillAt (glue, false), Palette::ink)) << "the current preset";
    EXPECT_EQ (fillAt (punch, false).getAlpha(), 0) << "another preset, not hovered";
    EXPECT_TRUE (kittest::near (fillAt (save, true), Palette::ink)) << "save, pressed";
    EXPECT_EQ (fillAt (del, true).getAlpha(), 0) << "a disabled delete row is never pressed";
    EXPECT_EQ (fillAt (head, true).getAlpha(), 0) << "headers have no background";

    // The hover light follows the mouse over preset and action rows.
    list.setBounds (4, 4, 398, 392);
    const auto moveTo = [&] (int row)
    {
        // y = row × 28 + 14 puts the pointer in the middle of the row, away from both borders.
        list.mouseMove (kittest::mouseEvent (list, 20.0f, (float) (row * 28 + 14)));
    };

    moveTo (punch);
    EXPECT_EQ (list.getHoveredRow(), punch);
    // The hover light is Palette::grey at alpha 217 of 255, drawn only when the row is neither
    // selected nor current.
    EXPECT_TRUE (kittest::near (fillAt (punch, false), Palette::grey.withAlpha ((juce::uint8) 217)));

    moveTo (del);
    EXPECT_TRUE (kittest::near (fillAt (del, false), Palette::grey.withAlpha ((juce::uint8) 217)))
        << "a disabled delete row still lights up";

    moveTo (head);
    EXPECT_EQ (fillAt (head, false).getAlpha(), 0);

    // A point outside the list clears the hovered row back to -1.
    list.mouseExit (kittest::mouseEvent (list, -5.0f, -5.0f));
    EXPECT_EQ (list.getHoveredRow(), -1);
}
