// Dialogs shown over a real editor: one result per dialog, the stack, and requests that must be refused.

#include "EditorTestSupport.h"
#include "editor/dialog/QelDialog.h"
#include "support/Keys.h"

#include <atomic>
#include <optional>
#include <thread>

using namespace QelDialog;
using editortest::EditorFixture;
using testing_support::pumpMessages;

namespace
{
using testing_support::escapeKey;
using testing_support::returnKey;

// One delivered result: the code, the field's text (empty for a confirm dialog), and whether it
// arrived on the message thread. Equality compares only the code and the text, so the thread flag
// is recorded but never part of an EXPECT_EQ.
struct Result
{
    int result;
    juce::String text;
    bool onMessageThread;

    bool operator== (const Result& other) const { return result == other.result && text == other.text; }
};

// GoogleTest finds this printer by argument-dependent lookup, so a failing comparison shows a
// result as {1, "Kick"}.
void PrintTo (const Result& r, std::ostream* os) { *os << "{" << r.result << ", \"" << r.text << "\"}"; }

/** Every result a dialog delivered, in order, with the thread it arrived on. */
struct Results
{
    // Shared, so each callback handed to a dialog captures its own copy of the pointer. It keeps
    // appending to the same vector even if the dialog holds the callback longer than this Results
    // object lives.
    std::shared_ptr<std::vector<Result>> list = std::make_shared<std::vector<Result>>();

    // A confirm callback: it records the code with empty text and the current thread.
    std::function<void (int)> confirm() const
    {
        return [l = list] (int r) { l->push_back ({ r, {}, juce::MessageManager::existsAndIsCurrentThread() }); };
    }

    // A text-dialog callback: it records the code together with the text the dialog passes.
    std::function<void (int, juce::String)> text() const
    {
        return [l = list] (int r, juce::String t) { l->push_back ({ r, t, juce::MessageManager::existsAndIsCurrentThread() }); };
    }

    // Returns a copy, so a test compares a snapshot, not the live list.
    std::vector<Result> operator()() const { return *list; }
};

struct DialogFixture : EditorFixture
{
    // The editor's top dialog as a host. It is null when no dialog is shown or when the top
    // component is some other type.
    EmbeddedDialogHost* top() const { return dynamic_cast<EmbeddedDialogHost*> (inside (*editor).topDialog().getComponent()); }

    template <typename Content>
    Content& topContent() const
    {
        // Both lookups are non-fatal expectations, so a missing host or wrong content type shows
        // up as a failure.
        auto* host = top();
        EXPECT_NE (host, nullptr);
        auto* content = dynamic_cast<Content*> (host->content.get());
        EXPECT_NE (content, nullptr);
        return *content;
    }

    // Four views of "no dialog" that must agree: the count, the stack, the top pointer, and the
    // editor's children holding no host.
    void expectNoDialog() const
    {
        EXPECT_EQ (inside (*editor).dialogCount(), 0);
        EXPECT_TRUE (inside (*editor).dialogStack().empty());
        EXPECT_EQ (inside (*editor).topDialog().getComponent(), nullptr);

        for (auto* child : editor->getChildren())
            EXPECT_EQ (dynamic_cast<EmbeddedDialogHost*> (child), nullptr);
    }
};

// The expected outcome of one dialog: exactly one result with the given code and text. The thread
// flag set here is not compared.
std::vector<Result> single (int r, const juce::String& text = {}) { return { { r, text, true } }; }
} // namespace

// A button click delivers at once, without running the message loop, and removes the host in the
// same call.
TEST_F (DialogFixture, aConfirmClickDeliversOneAcceptAndTakesTheHostDown)
{
    Results results;
    showConfirmDialog (editor.get(), "Delete Preset", "Delete \"Kick\"?", "Delete", "Cancel", results.confirm());

    // Shown over the whole editor, in front, with nothing delivered yet.
    auto* host = top();
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (inside (*editor).dialogCount(), 1);
    EXPECT_EQ (host->getParentComponent(), editor.get());
    // The host is sized to the editor's whole local area and added as the last child, so it is
    // drawn in front.
    EXPECT_EQ (host->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (editor->getChildren().getLast(), host);
    EXPECT_TRUE (results().empty());

    editortest::click (topContent<ConfirmContent>().confirmButton);

    EXPECT_EQ (results(), single (1));
    expectNoDialog();

    // Running the loop afterwards shows nothing was also posted: the result count stays at one.
    pumpMessages (5);
    EXPECT_EQ (results().size(), 1u);
}

// A key on the host is consumed at once but only posts the close, and the first close to take
// effect wins. "Escape, then Return" gives 0 because Escape's posted close runs first. "Escape,
// then a confirm click" gives 1 because the click delivers synchronously before the posted Escape
// runs, which then does nothing.
TEST_F (DialogFixture, keysOnTheHostDeliverOnTheNextMessageOnly)
{
    // Each row: keys pressed on the host, then an optional click before the loop runs.
    struct Case
    {
        const char* name;
        std::vector<juce::KeyPress> keys;
        // nullopt means no click; true clicks confirm, false clicks cancel.
        std::optional<bool> clickConfirm;
        int expected;
    };

    const Case cases[] = {
        { "Escape", { escapeKey }, std::nullopt, 0 },
        { "Return", { returnKey }, std::nullopt, 1 },
        { "Escape twice", { escapeKey, escapeKey }, std::nullopt, 0 },
        { "Escape, then Return", { escapeKey, returnKey }, std::nullopt, 0 },
        { "Escape, then a confirm click", { escapeKey }, true, 1 },
        { "Return, then a cancel click", { returnKey }, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Results results;
        showConfirmDialog (editor.get(), "Overwrite Preset", "Overwrite?", "Overwrite", "Cancel", results.confirm());
        auto& content = topContent<ConfirmContent>();

        for (const auto& key : c.keys)
            EXPECT_TRUE (top()->keyPressed (key));

        // Keys alone deliver nothing and leave the dialog up until the loop runs.
        EXPECT_TRUE (results().empty());
        EXPECT_EQ (inside (*editor).dialogCount(), 1);

        if (c.clickConfirm)
            editortest::click (*c.clickConfirm ? content.confirmButton : content.cancelButton);

        pumpMessages (5);
        EXPECT_EQ (results(), single (c.expected));
        expectNoDialog();
    }
}

// A result callback that shows another dialog must not leave the first host behind. The first is
// taken down and the newly shown one stays as the only entry.
TEST_F (DialogFixture, aResultCallbackThatOpensTheNextDialogLeavesOnlyThatOne)
{
    Results second;
    std::vector<int> first;
    juce::Component* secondHost = nullptr;

    showPresetNameDialog (editor.get(), "Save Preset", "Enter a name", "Kick",
                          [&] (int r, juce::String)
                          {
                              first.push_back (r);
                              showConfirmDialog (editor.get(), "Overwrite Preset", "Overwrite?", "Overwrite", "Cancel", second.confirm());
                              // Read inside the callback, so this is the second host while the
                              // first one's result is still being delivered.
                              secondHost = inside (*editor).topDialog().getComponent();
                          });

    auto& name = topContent<PresetNameContent>();
    editortest::click (name.confirmButton);

    EXPECT_EQ (first, std::vector<int> { 1 });
    ASSERT_NE (secondHost, nullptr);
    EXPECT_EQ (inside (*editor).dialogCount(), 1);
    // Only one stack entry after the click, and it is the second host, so removing the first did
    // not remove the dialog shown during its callback.
    ASSERT_EQ (inside (*editor).dialogStack().size(), 1u);
    EXPECT_EQ (inside (*editor).dialogStack().front().get(), secondHost);
    EXPECT_EQ (inside (*editor).topDialog().getComponent(), secondHost);
    EXPECT_NE (dynamic_cast<ConfirmContent*> (top()->content.get()), nullptr);

    // Escape posts; the second dialog's 0 arrives only after the pump.
    top()->keyPressed (escapeKey);
    pumpMessages (5);
    EXPECT_EQ (second(), single (0));
    expectNoDialog();
}

// The stack's front is the bottom dialog. Removing one from the middle must not reorder the rest
// or change which one is in front.
TEST_F (DialogFixture, stackedDialogsKeepTheirOrderWhenOneBelowCloses)
{
    Results a, b, c;
    showConfirmDialog (editor.get(), "A", "a", "OK", "", a.confirm());
    auto* hostA = top();
    showConfirmDialog (editor.get(), "B", "b", "OK", "", b.confirm());
    auto* hostB = top();
    showConfirmDialog (editor.get(), "C", "c", "OK", "", c.confirm());
    auto* hostC = top();

    EXPECT_EQ (inside (*editor).dialogCount(), 3);
    EXPECT_EQ (editor->getChildren().getLast(), hostC);

    // Closing the middle one (through its own key, posted) keeps A below C.
    hostB->keyPressed (escapeKey);
    // B's own posted Escape closes B even though C is on top.
    pumpMessages (5);
    EXPECT_EQ (b(), single (0));
    ASSERT_EQ (inside (*editor).dialogCount(), 2);
    // Index 0 stays A and index 1 stays C after B is removed.
    EXPECT_EQ (inside (*editor).dialogStack()[0].get(), hostA);
    EXPECT_EQ (inside (*editor).dialogStack()[1].get(), hostC);
    EXPECT_EQ (top(), hostC);

    // A host that is not on the stack is left alone.
    juce::Component stranger;
    // Removing a component that was never stacked, or null, leaves the stack unchanged.
    editor->removeDialog (&stranger);
    editor->removeDialog (nullptr);
    EXPECT_EQ (inside (*editor).dialogCount(), 2);

    // With C gone, A becomes the top and the last child again, still covering the editor.
    hostC->keyPressed (returnKey);
    pumpMessages (5);
    EXPECT_EQ (c(), single (1));
    EXPECT_EQ (top(), hostA);
    EXPECT_EQ (editor->getChildren().getLast(), hostA);
    EXPECT_EQ (hostA->getBounds(), editor->getLocalBounds());
    // A was never closed, so its callback never ran.
    EXPECT_TRUE (a().empty());
}

TEST_F (DialogFixture, textDialogsReturnTheFieldsTextWithEitherResult)
{
    // Return in the name field accepts once it has left the field's key handling; the buttons
    // pass the text too, and so do the host's keys.
    enum class Action { fieldReturn, confirmClick, cancelClick, hostEscape, hostCtrlReturn };

    struct Case
    {
        const char* name;
        bool presetName;
        Action action;
        int expected;
    };

    const Case cases[] = {
        { "name, Return in the field", true, Action::fieldReturn, 1 },
        { "name, confirm", true, Action::confirmClick, 1 },
        { "name, cancel", true, Action::cancelClick, 0 },
        { "name, Escape on the host", true, Action::hostEscape, 0 },
        { "text, Ctrl+Return on the host", false, Action::hostCtrlReturn, 1 },
        { "text, cancel", false, Action::cancelClick, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Results results;

        if (c.presetName)
            showPresetNameDialog (editor.get(), "Save Preset", "Enter a name", "Kick", results.text());
        else
            showTextInputDialog (editor.get(), "Notes", "Anything", "Kick", results.text());

        // One content type serves both text-dialog kinds here, so the same field and buttons are
        // driven for each row.
        auto& content = topContent<TextInputContent>();
        auto& field = content.textEditor;
        // The multi-line text dialog gets an embedded newline, and the result must carry it
        // unchanged.
        const juce::String typed = c.presetName ? "Snare Room" : "Snare\nRoom";
        field.setText (typed);

        switch (c.action)
        {
            // The field consumes Return itself; acceptance then reaches the dialog through the
            // message loop, hence the pump below.
            case Action::fieldReturn:    EXPECT_TRUE (field.keyPressed (returnKey)); break;
            case Action::confirmClick:   editortest::click (content.confirmButton); break;
            case Action::cancelClick:    editortest::click (content.cancelButton); break;
            case Action::hostEscape:     EXPECT_TRUE (top()->keyPressed (escapeKey)); break;
            case Action::hostCtrlReturn: EXPECT_TRUE (top()->keyPressed ({ juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0 })); break;
        }

        // Some routes post their close, so every row pumps before checking.
        pumpMessages (5);

        // The typed text arrives with cancel (0) as well as with accept (1).
        EXPECT_EQ (results(), single (c.expected, typed));
        expectNoDialog();
    }
}

TEST_F (DialogFixture, deletingTheEditorDeliversNothing)
{
    // With the dialogs open, and with a close already posted by each route that posts.
    enum class Pending { none, hostEscape, hostReturn, fieldReturn };

    // Each pass opens two dialogs, optionally posts a close by one route, deletes the editor, and
    // reopens it for the next pass.
    for (auto pending : { Pending::none, Pending::hostEscape, Pending::hostReturn, Pending::fieldReturn })
    {
        SCOPED_TRACE ((int) pending);
        Results results;
        showConfirmDialog (editor.get(), "Delete Preset", "Sure?", "Delete", "Cancel", results.confirm());
        showPresetNameDialog (editor.get(), "Save Preset", "Enter a name", "Kick", results.text());
        // SafePointers turn null when their component is deleted, which shows both hosts died with
        // the editor.
        juce::Component::SafePointer<juce::Component> lower (inside (*editor).dialogStack().front().get());
        juce::Component::SafePointer<juce::Component> upper (inside (*editor).topDialog().getComponent());

        switch (pending)
        {
            case Pending::none: break;
            case Pending::hostEscape: top()->keyPressed (escapeKey); break;
            // Return goes to the lower host, which is not the top, so its close is posted while
            // another dialog is above it.
            case Pending::hostReturn: dynamic_cast<EmbeddedDialogHost&> (*lower).keyPressed (returnKey); break;
            case Pending::fieldReturn: topContent<PresetNameContent>().textEditor.keyPressed (returnKey); break;
        }

        editor.reset();
        EXPECT_EQ (lower.getComponent(), nullptr);
        EXPECT_EQ (upper.getComponent(), nullptr);

        pumpMessages (5);
        // Closes posted before the editor was deleted deliver no result once the loop runs.
        EXPECT_TRUE (results().empty());

        openEditor();
    }
}

// Each refused request calls neither the attach step nor the result callback. Any content handed
// over is destroyed.
TEST_F (DialogFixture, requestsThatCannotBeShownHereOrOnAnotherThreadAreDroppedWithoutACallback)
{
    Results results;
    // Atomic because the attach step could be called from the worker thread below.
    std::atomic<int> attachCalls { 0 };
    bool contentDeleted = false;

    // Sets the flag when destroyed, showing a refused content is deleted rather than kept.
    struct Watched : QelModalContent
    {
        explicit Watched (bool& f) : flag (f) {}
        ~Watched() override { flag = true; }
        bool& flag;
    };

    const auto countAttach = [&attachCalls] (QelModalContent*, juce::Component*, std::function<void (int)>) { ++attachCalls; };
    // Records a result as if delivered on the message thread.
    const auto forward = [l = results.list] (QelModalContent*, int r) { l->push_back ({ r, {}, true }); };

    // The content is made here, on the message thread, as a caller of showDialog would.
    auto showEveryKind = [&] (juce::Component* target, std::unique_ptr<QelModalContent> content)
    {
        showConfirmDialog (target, "t", "m", "OK", "Cancel", results.confirm());
        showPresetNameDialog (target, "t", "p", "x", results.text());
        showTextInputDialog (target, "t", "p", "x", results.text());
        // Ownership of the content passes to showDialog, which must destroy it when refusing.
        showDialog (target, std::move (content), countAttach, forward);
    };

    // A component that is not the plug-in editor, even one inside it; and no editor at all.
    juce::Component notAnEditor;
    notAnEditor.setSize (512, 528);
    juce::Component insideTheEditor;
    editor->addAndMakeVisible (insideTheEditor);
    // Taken before the requests, to show afterwards that no host was added.
    const auto childrenBefore = editor->getNumChildComponents();

    // A plain component, a child of the editor, and null are all refused as targets.
    for (auto* target : { &notAnEditor, &insideTheEditor, static_cast<juce::Component*> (nullptr) })
    {
        contentDeleted = false;
        showEveryKind (target, std::make_unique<Watched> (contentDeleted));
        EXPECT_TRUE (contentDeleted);
    }

    // No host was added inside the refused targets either.
    EXPECT_EQ (notAnEditor.getNumChildComponents(), 0);
    EXPECT_EQ (insideTheEditor.getNumChildComponents(), 0);

    // Off the message thread, on the real editor.
    contentDeleted = false;
    auto content = std::make_unique<Watched> (contentDeleted);
    // The content is moved inside the worker, so showDialog receives it off the message thread and
    // must still destroy it.
    std::thread worker ([&] { showEveryKind (editor.get(), std::move (content)); });
    worker.join();
    EXPECT_TRUE (contentDeleted);

    // And an empty content on the real editor.
    showDialog (editor.get(), nullptr, countAttach, forward);

    // Pumping shows no refused request left anything posted that later attached or delivered.
    pumpMessages (5);
    EXPECT_EQ (attachCalls.load(), 0);
    EXPECT_TRUE (results().empty());
    EXPECT_EQ (editor->getNumChildComponents(), childrenBefore);
    expectNoDialog();
}

TEST_F (DialogFixture, theCloseFunctionCountsOnlyItsFirstCallFromAnyThread)
{
    // The attach step hands out the dialog's close function; callers off the message thread get
    // their result delivered on it, once.
    std::function<void (int)> closeFn;
    juce::Component* attachedHost = nullptr;
    std::vector<std::pair<int, bool>> delivered;

    // The attach step receives the host and the close function. The result step reads the content
    // before the host is taken down.
    showDialog (editor.get(), makeConfirmContent ("t", "m", "OK", "Cancel"),
                [&] (QelModalContent*, juce::Component* host, std::function<void (int)> fn)
                {
                    // The host is already on the stack when its controls are bound.
                    EXPECT_EQ (inside (*editor).topDialog().getComponent(), host);
                    attachedHost = host;
                    closeFn = fn;
                },
                [&] (QelModalContent* content, int r)
                {
                    // The content and its host still exist while the result is read.
                    EXPECT_EQ (content->getParentComponent(), attachedHost);
                    delivered.emplace_back (r, juce::MessageManager::existsAndIsCurrentThread());
                });

    ASSERT_TRUE (closeFn);

    // Both threads race with different codes; whichever call counts first decides the result.
    std::thread first ([closeFn] { closeFn (1); });
    std::thread second ([closeFn] { closeFn (0); });
    first.join();
    second.join();

    // Off the message thread a close only posts, so nothing is delivered and the dialog stays up
    // until the loop runs.
    EXPECT_TRUE (delivered.empty());
    EXPECT_EQ (inside (*editor).dialogCount(), 1);

    pumpMessages (5);
    ASSERT_EQ (delivered.size(), 1u);
    // Either code can win the race, but only one is delivered.
    EXPECT_TRUE (delivered[0].first == 0 || delivered[0].first == 1);
    // The result is delivered on the message thread even though both calls came from workers.
    EXPECT_TRUE (delivered[0].second);
    expectNoDialog();

    // Later calls, on any thread, do nothing.
    closeFn (1);
    std::thread late ([closeFn] { closeFn (0); });
    late.join();
    pumpMessages (5);
    EXPECT_EQ (delivered.size(), 1u);
}

TEST_F (DialogFixture, removeDialogOffTheMessageThreadForwardsItself)
{
    Results results;
    showConfirmDialog (editor.get(), "t", "m", "OK", "", results.confirm());
    auto* host = inside (*editor).topDialog().getComponent();

    // From a worker, removeDialog posts itself to the message thread, so the host is still counted
    // until the pump.
    std::thread worker ([this, host] { editor->removeDialog (host); });
    worker.join();
    EXPECT_EQ (inside (*editor).dialogCount(), 1);

    pumpMessages (5);
    expectNoDialog();
    EXPECT_TRUE (results().empty()); // removing a host delivers no result
}

// The callback runs during the click, and it destroys the editor that owns the dialog while the
// click is still being handled.
TEST_F (DialogFixture, aResultCallbackMayCloseTheEditor)
{
    Results results;
    // Captures this to reset the fixture's editor, plus a recorder made from the shared result
    // list.
    showConfirmDialog (editor.get(), "t", "m", "OK", "", [this, r = results.confirm()] (int result)
                       {
                           r (result);
                           editor.reset();
                       });

    editortest::click (topContent<ConfirmContent>().confirmButton);
    EXPECT_EQ (results(), single (1));
    // The editor was destroyed from inside the callback, after exactly one result.
    EXPECT_EQ (editor, nullptr);

    // Opens a fresh editor so the fixture again holds one.
    openEditor();
}
