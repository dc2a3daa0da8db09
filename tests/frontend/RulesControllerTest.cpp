/*
 * Drives RulesScene through the fixture's headless driver and checks what a reader sees and how
 * the text scrolls. A test stores a language first and then opens the scene, since the scene picks
 * the text from the stored setting. Input then goes in through the driver, frames are stepped so
 * that the controller takes it up, and the result is read back from the controller's ScrollRange
 * and from the lines still visible. Positions are in world units, where y grows upwards.
 */
#include "FrontendSceneFixture.h"
#include "frontend/RulesController.h"

#include <set>
#include <vector>

namespace {

class RulesTest : public FrontendSceneFixture {
  protected:
    RulesController& Rules() { return Controller<RulesController>("RulesController"); }

    // Lines of the shown language that are visible, first and last by position.
    std::vector<GameObject*> VisibleLines() {
        // Hiding a parent hides its lines too, so the hierarchy check drops both the other
        // language and the lines scrolled out of view. The order of FindAll is kept, and the tests
        // rely on it when they take front() and back().
        std::vector<GameObject*> out;
        for (GameObject* o : driver.FindAll("rulesLine")) {
            if (o->IsVisibleInHierarchy()) {
                out.push_back(o);
            }
        }
        return out;
    }
};

TEST_F(RulesTest, ShowsTheStoredLanguageOnly) {
    // Any stored value other than "es" shows English; "fr" stands for a language that has no text
    // of its own.
    for (const char* lang : {"es", "en", "fr"}) {
        store.SetString(SettingsKeys::Lang, lang);
        Open("RulesScene");
        const bool spanish = std::string(lang) == "es";
        EXPECT_EQ(driver.IsVisible("es_text"), spanish) << lang;
        EXPECT_EQ(driver.IsVisible("en_text"), !spanish) << lang;
        for (GameObject* line : VisibleLines()) {
            // The parent tells the language of a line, because the lines of both languages share
            // the name rulesLine.
            EXPECT_EQ(line->parent, spanish ? Rules().es_text : Rules().en_text);
        }
    }
}

TEST_F(RulesTest, OnlyLinesInsideTheReadingAreaShow) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("RulesScene");
    // If all the text fitted, no line would have to be hidden and the bounds below would prove
    // nothing.
    ASSERT_GT(Rules().Scroll().MaxOffset(), 0.0f) << "the rules are expected not to fit";
    const auto lines = VisibleLines();
    ASSERT_FALSE(lines.empty());
    for (GameObject* line : lines) {
        EXPECT_LE(line->position.y, RulesController::kViewTop);
        EXPECT_GE(line->position.y, RulesController::kViewBottom);
    }
    // At offset zero the first line of the text has to be among those shown, not cut off at the
    // upper edge.
    EXPECT_EQ(lines.front()->Label().text, "The deck");
}

TEST_F(RulesTest, ATallerWindowShowsMoreLines) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("RulesScene");
    const auto designLines = VisibleLines().size();
    driver.Resize({900, 900});
    driver.Step();
    // kViewTop belongs to the design window. A taller window moves the real edges outwards, so the
    // lines are held to ViewTop() and ViewBottom() here instead of the constants.
    EXPECT_GT(Rules().ViewTop(), RulesController::kViewTop);
    EXPECT_GT(VisibleLines().size(), designLines);
    for (GameObject* line : VisibleLines()) {
        EXPECT_LE(line->position.y, Rules().ViewTop());
        EXPECT_GE(line->position.y, Rules().ViewBottom());
    }
}

TEST_F(RulesTest, KeysWheelAndDragScrollWithinTheEnds) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("RulesScene");
    // A reference to the controller's own range, so each Offset() below reads the current value.
    const ScrollRange& scroll = Rules().Scroll();

    driver.PressKey(Key::Up);  // already at the top
    driver.Step(1.0f / 60.0f, 2);
    EXPECT_FLOAT_EQ(scroll.Offset(), 0.0f);
    driver.PressKey(Key::Down);
    driver.Step(1.0f / 60.0f, 2);
    EXPECT_FLOAT_EQ(scroll.Offset(), RulesController::kLineStep);
    // The arrows scroll here; they do not walk the focus onto the menu button.
    EXPECT_FALSE(driver.Find("backButton")->button->focused);

    driver.ScrollWheel(-2.0f);  // towards the player: further down
    driver.Step();
    const float afterWheel = scroll.Offset();
    EXPECT_GT(afterWheel, RulesController::kLineStep);

    // Dragging the text up by one unit shows one unit more.
    driver.PointerDown({0.0f, -1.0f});
    // The press needs a frame of its own: the drag is measured from where the pointer was on that
    // frame. Moving from y = -1 to y = 0 then adds 1 to the offset.
    driver.Step();
    driver.PointerMove({0.0f, 0.0f});
    driver.Step();
    driver.PointerUp({0.0f, 0.0f});
    driver.Step();
    EXPECT_NEAR(scroll.Offset(), afterWheel + 1.0f, 1e-3f);

    // Far more than the text is long, so the offset has to stop exactly at MaxOffset().
    driver.ScrollWheel(-1000.0f);
    driver.Step();
    EXPECT_FLOAT_EQ(scroll.Offset(), scroll.MaxOffset());
    const auto lines = VisibleLines();
    ASSERT_FALSE(lines.empty());
    // FindAll returns the lines of both languages, so the last one has to be picked among the
    // children of en_text.
    const auto all = driver.FindAll("rulesLine");
    GameObject* lastEnglish = nullptr;
    for (GameObject* o : all) {
        if (o->parent == Rules().en_text) {
            lastEnglish = o;
        }
    }
    EXPECT_EQ(lines.back(), lastEnglish);
}

TEST_F(RulesTest, PageKeysTurnAPageAndHomeAndEndGoToTheEnds) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("RulesScene");
    const ScrollRange& scroll = Rules().Scroll();
    const float view = Rules().ViewTop() - Rules().ViewBottom();
    // Three pages of at most one view each must fit before the end. If the third were cut short
    // there, dividing the offset by three below would not give the length of a page.
    ASSERT_GT(scroll.MaxOffset(), 3.0f * view) << "the rules are expected to fill pages";

    Press(Key::PageUp);  // already at the top
    EXPECT_FLOAT_EQ(scroll.Offset(), 0.0f);
    // Each page goes most of a view further and skips no line unseen.
    std::set<GameObject*> seen;
    // The visible lines are gathered before each turn and once more after the last, so seen holds
    // what a reader paging down has had in view.
    for (int i = 0; i < 3; ++i) {
        for (GameObject* line : VisibleLines()) {
            seen.insert(line);
        }
        const float before = scroll.Offset();
        Press(Key::PageDown);
        EXPECT_GT(scroll.Offset() - before, view / 2.0f);
    }
    const auto now = VisibleLines();
    seen.insert(now.begin(), now.end());
    bool reached = false;
    for (GameObject* line : driver.FindAll("rulesLine")) {
        // Walks the English lines from the start up to the last one visible now. Lines after that
        // one have not been reached yet and are passed over.
        if (line->parent != Rules().en_text || reached) {
            continue;
        }
        EXPECT_TRUE(seen.count(line) == 1) << "skipped: " << line->Label().text;
        reached = line == now.back();
    }
    // Three equal turns from zero: the offset is three pages, so going back one must leave two.
    const float page = scroll.Offset() / 3.0f;
    Press(Key::PageUp);
    EXPECT_NEAR(scroll.Offset(), 2.0f * page, 1e-4f);
    Press(Key::PageDown);
    EXPECT_NEAR(scroll.Offset(), 3.0f * page, 1e-4f);

    Press(Key::End);
    EXPECT_FLOAT_EQ(scroll.Offset(), scroll.MaxOffset());
    Press(Key::PageDown);
    EXPECT_FLOAT_EQ(scroll.Offset(), scroll.MaxOffset());
    Press(Key::Home);
    EXPECT_FLOAT_EQ(scroll.Offset(), 0.0f);
    EXPECT_EQ(Focused(), "");  // none of these keys moves the focus

    ASSERT_TRUE(driver.Click("backButton"));
    // Home has left the offset at zero, so a key that still worked under the dialog would show as
    // an offset above it.
    for (Key key : {Key::PageDown, Key::End}) {
        Press(key);
        EXPECT_FLOAT_EQ(scroll.Offset(), 0.0f);
    }
}

TEST_F(RulesTest, TheQuitDialogPausesScrolling) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("RulesScene");
    ASSERT_TRUE(driver.Click("backButton"));
    // Key and wheel both ask for a move downwards, the direction in which there is room, so zero
    // afterwards means that neither was taken.
    driver.PressKey(Key::Down);
    driver.ScrollWheel(-3.0f);
    driver.Step(1.0f / 60.0f, 2);
    EXPECT_FLOAT_EQ(Rules().Scroll().Offset(), 0.0f);
}

}  // namespace
