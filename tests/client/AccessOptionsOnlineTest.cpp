/*
 * Plays online matches through the client harness with single access options switched on or off:
 * suit marks, larger text, reduced motion and confirmed discard. Open builds a harness from the
 * list of settings to enable, StartMatch deals a fixed deck order, and taps, keys and steps then
 * drive the client. Results are read from three places: the client's own state, the objects in the
 * scene and the messages the harness's server has received. Each option is also tested switched
 * off, so a check cannot pass merely because the effect is always there or never there.
 */
#include "ClientHarness.h"
#include "engine/SceneWorld.h"
#include "online/MultiplayerSceneTemplates.h"
#include "table/SuitMarks.h"

using GS = GameClient::GameState;
using TableObject = CardTable::TableObject;

namespace {

// Any deal shows the options: the deck in its build order.
const std::vector<std::string> kOrder = ClientHarness::Order();

// The options are fixed when the harness is built, so comparing on with off takes two harnesses.
std::unique_ptr<ClientHarness> Open(const std::vector<std::string_view>& on) {
    return std::make_unique<ClientHarness>("en", true, 1, std::filesystem::path{},
                                           std::filesystem::path{}, on);
}

// Frames from a tap on the stock until nothing on the table moves.
int FramesToSettleADraw(ClientHarness& h) {
    h.TapStock();
    // The count starts at 1 for the tap itself, and the limit of 1000 keeps a table that never
    // settles from hanging the test.
    int frames = 1;
    while (h.client->CheckAnimations() && frames < 1000) {
        h.Step();
        ++frames;
    }
    return frames;
}

// The result can be null when the scene has no such object, so check it before use where that is
// in doubt.
const GameObject* Named(ClientHarness& h, std::string_view name) {
    return h.driver.Find(std::string(name));
}

}  // namespace

// --- Suit marks ----------------------------------------------------------------------------------

TEST(AccessOptionsOnlineTest, SuitMarksStandBesideTheIndexOfFaceUpCardsOnly) {
    auto h = Open({SettingsKeys::SuitMarksValue});
    h->StartMatch(false, kOrder);
    h->Step();
    const SuitMarks* marks = h->client->SuitMarksShown();
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(h->client->PlayerHand().handPlayer.size(), 7u);
    for (const Card* card : h->client->PlayerHand().handPlayer) {
        const GameObject* mark = marks->MarkOf(card);
        ASSERT_NE(mark, nullptr) << card->CardID;
        EXPECT_TRUE(mark->visible) << card->CardID;
        const Vec3 at = card->Object()->position;
        EXPECT_NEAR(mark->position.x, at.x + SuitMarks::kOffset.x, 1e-4f) << card->CardID;
        EXPECT_NEAR(mark->position.y, at.y + SuitMarks::kOffset.y, 1e-4f) << card->CardID;
        // The suit is the last character of the card's id, whatever the length of the number: both
        // 7O and 10O end in O.
        EXPECT_EQ(mark->sprite->path,
                  "Images/Suits/" + card->CardID.substr(card->CardID.size() - 1));
    }
    // The opponent's cards and the stock lie face down: no mark gives them away.
    for (const Card* card : h->client->RivalHand().handPlayer) {
        // A mark exists for a hidden card too and is only invisible, so the null check comes
        // first.
        ASSERT_NE(marks->MarkOf(card), nullptr);
        EXPECT_FALSE(marks->MarkOf(card)->visible) << card->CardID;
    }
    EXPECT_FALSE(marks->MarkOf(h->client->Stock().front())->visible);
    // The top of the pile lies face up, which shows that the rule follows the face and not whose
    // card it is.
    EXPECT_TRUE(marks->MarkOf(h->client->Pile().back())->visible);
}

TEST(AccessOptionsOnlineTest, WithoutSuitMarksNoMarkExists) {
    auto h = Open({});
    h->StartMatch(false, kOrder);
    EXPECT_EQ(h->client->SuitMarksShown(), nullptr);
    auto* world = dynamic_cast<SceneWorld*>(h->driver.CurrentScene());
    ASSERT_NE(world, nullptr);
    // A null pointer from the client alone would not prove that nothing was drawn, so the scene's
    // objects are searched too. rfind gives 0 only for a name that starts with the prefix.
    for (const auto& o : world->Objects()) {
        EXPECT_NE(o->name.rfind("suitMark", 0), 0u) << o->name;
    }
}

// --- Larger text ---------------------------------------------------------------------------------

TEST(AccessOptionsOnlineTest, LargerTextScalesTheOnlineScenesTexts) {
    struct Case {
        std::vector<std::string_view> on;
        float scale;
    };
    for (const Case& c :
         {Case{{SettingsKeys::LargeTextValue}, AccessOptions::kLargeTextScale}, Case{{}, 1.0f},
          // The other options leave the text as it is.
          Case{{SettingsKeys::SuitMarksValue, SettingsKeys::ReducedMotionValue}, 1.0f}}) {
        SCOPED_TRACE(c.scale);
        auto h = Open(c.on);
        const Scene& scene = *h->driver.CurrentScene();
        EXPECT_FLOAT_EQ(scene.TextScale(), c.scale);
        // The headless backend measures 0.55 of the drawn size per character.
        EXPECT_FLOAT_EQ(scene.MeasureText("Tolvena", 20.0f).x, 0.55f * 20.0f * c.scale * 7.0f);
    }
}

// --- Reduced motion ------------------------------------------------------------------------------

TEST(AccessOptionsOnlineTest, ReducedMotionMovesAndTurnsCardsAtOnce) {
    auto h = Open({SettingsKeys::ReducedMotionValue});
    EXPECT_TRUE(h->client->ReducedMotion());
    h->StartMatch(false, kOrder);
    // The bound here is 4 frames and the test without the option asks for more than 8, so no
    // single speed can satisfy both.
    EXPECT_LE(FramesToSettleADraw(*h), 4);
    const auto& row = h->client->PlayerHand().handPlayer;
    ASSERT_EQ(row.size(), 8u);
    for (const Card* card : row) {
        // Eight cards include the one just drawn, which must already show its front when movement
        // ends.
        EXPECT_EQ(card->ShownImage(), card->frontCard) << card->CardID;
    }
    // Nothing pulses: neither the table's glows nor the waiting indicator.
    EXPECT_EQ(h->client->ObjectOf(TableObject::StockGlow)->TweenCount(), 0);
    EXPECT_EQ(h->client->ObjectOf(TableObject::PileGlow)->TweenCount(), 0);
    ASSERT_NE(Named(*h, MultiplayerSceneTemplates::SoftSpikes), nullptr);
    EXPECT_EQ(Named(*h, MultiplayerSceneTemplates::SoftSpikes)->TweenCount(), 0);
}

TEST(AccessOptionsOnlineTest, WithoutReducedMotionCardsMoveOverTheirTime) {
    auto h = Open({});
    EXPECT_FALSE(h->client->ReducedMotion());
    h->StartMatch(false, kOrder);
    EXPECT_GT(FramesToSettleADraw(*h), 8);
    // The same glows and indicator must be animated here, which shows that the zeros in the test
    // above come from the option.
    EXPECT_GT(h->client->ObjectOf(TableObject::StockGlow)->TweenCount(), 0);
    EXPECT_GT(Named(*h, MultiplayerSceneTemplates::SoftSpikes)->TweenCount(), 0);
}

TEST(AccessOptionsOnlineTest, ReducedMotionKeepsTheAlertStillAndShownForItsTime) {
    for (bool still : {true, false}) {
        SCOPED_TRACE(still);
        auto h = still ? Open({SettingsKeys::ReducedMotionValue}) : Open({});
        const GameObject* alert = h->client->ObjectOf(TableObject::Alert);
        // The setup is sent without going through StartMatch, so that the test itself steps
        // through the shuffle and can watch the alert.
        h->SendGameSetup(false, kOrder);
        float largest = 0.0f;
        int shownFrames = 0;
        // The condition doubles as a probe: whenever it is asked, it notes whether the alert is up
        // and how large it is, until play has begun and the table is at rest.
        ASSERT_TRUE(h->StepUntil([&] {
            if (alert->visible) {
                ++shownFrames;
                largest = std::max(largest, alert->scale.x);
            }
            return h->client->State() == GS::Playing && !h->client->CheckAnimations();
        }));
        EXPECT_GT(shownFrames, 20) << "the shuffle's alert stays up long enough to read";
        if (still) {
            // The largest scale starts at 0, so exactly 1 means the alert was seen and never grew.
            // Without the option it must swell past 1.05.
            EXPECT_FLOAT_EQ(largest, 1.0f);
        } else {
            EXPECT_GT(largest, 1.05f);
        }
    }
}

// --- Confirm discard -----------------------------------------------------------------------------

namespace {

// The table with the confirmed discard on or off, after the player's draw from the stock.
std::unique_ptr<ClientHarness> Drawn(bool confirm) {
    auto h = confirm ? Open({SettingsKeys::ConfirmDiscardValue}) : Open({});
    h->StartMatch(false, kOrder);
    h->TapStock();
    // The drawn card has to land first, since the tests take row positions right after this as
    // their reference.
    h->WaitIdle();
    h->Step();
    return h;
}

std::string StepText(ClientHarness& h) {
    return h.client->Prompts().StepLabel()->label->text;
}

}  // namespace

TEST(AccessOptionsOnlineTest, ConfirmDiscardChoosesOnTheFirstClickAndThrowsOnTheSecond) {
    auto h = Drawn(true);
    // A reference to the live hand, so its size follows the throw. The card pointers below are
    // taken now because positions in the row may change.
    const CardList& row = h->client->PlayerHand().handPlayer;
    ASSERT_EQ(row.size(), 8u);
    Card* first = row[2];
    Card* second = row[5];
    // The resting height is noted before the first tap; a chosen card must rise at least 0.1 above
    // it and later return to exactly this value.
    const float rowY = first->Object()->position.y;

    h->TapCard(first);
    h->Step(ClientHarness::kDt, 10);
    EXPECT_EQ(row.size(), 8u);
    EXPECT_EQ(h->client->DiscardChoice(), first);
    // A choice stays local: no PlayCard message goes out and the turn does not pass until the
    // throw.
    EXPECT_EQ(h->server.Count(NetworkTags::PlayCard), 0) << "the opponent is told nothing yet";
    EXPECT_EQ(h->client->Turn(), GameClient::TurnGame::SinglePlayer);
    EXPECT_EQ(StepText(*h), "Tap it again to throw it");
    const GameObject* glow = h->client->DiscardChoiceGlow();
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->visible);
    EXPECT_FLOAT_EQ(glow->position.x, first->Object()->position.x);
    EXPECT_GT(first->Object()->position.y, rowY + 0.1f);

    // A click on another card moves the choice; the first card goes back into the row.
    h->TapCard(second);
    h->Step(ClientHarness::kDt, 10);
    EXPECT_EQ(h->client->DiscardChoice(), second);
    EXPECT_FLOAT_EQ(first->Object()->position.y, rowY);
    EXPECT_GT(second->Object()->position.y, rowY + 0.1f);
    EXPECT_FLOAT_EQ(glow->position.x, second->Object()->position.x);
    EXPECT_EQ(h->server.Count(NetworkTags::PlayCard), 0);

    // A click on the chosen card throws it.
    const std::string thrown = second->CardID;
    h->TapCard(second);
    // The card is on the pile and the turn has passed right after the tap. The server's count is
    // read only after a further step.
    EXPECT_EQ(h->client->Pile().back(), second);
    EXPECT_EQ(row.size(), 7u);
    EXPECT_EQ(h->client->Turn(), GameClient::TurnGame::MachinePlayer);
    h->Step();
    EXPECT_EQ(h->server.Count(NetworkTags::PlayCard), 1);
    EXPECT_EQ(h->server.LastText(NetworkTags::PlayCard), thrown);
    // The throw must also clear the choice and hide its glow, or the next turn would start with a
    // card already chosen.
    EXPECT_EQ(h->client->DiscardChoice(), nullptr);
    EXPECT_FALSE(glow->visible);
    ASSERT_TRUE(h->WaitIdle());
    h->Step();
    // The row has closed up by now, and no remaining card may be left raised.
    for (const Card* card : row) {
        EXPECT_FLOAT_EQ(card->Object()->position.y, rowY) << card->CardID;
    }
}

TEST(AccessOptionsOnlineTest, ConfirmDiscardTakesEnterForTheChosenCard) {
    auto h = Drawn(true);
    const CardList& row = h->client->PlayerHand().handPlayer;
    // Enter with nothing chosen throws nothing.
    h->driver.PressKey(Key::Enter);
    h->Step(ClientHarness::kDt, 3);
    EXPECT_EQ(row.size(), 8u);
    Card* chosen = row[4];
    h->TapCard(chosen);
    h->Step();
    ASSERT_EQ(h->client->DiscardChoice(), chosen);
    EXPECT_EQ(h->server.Count(NetworkTags::PlayCard), 0);
    // Enter does the same as the second tap: one message, carrying the id of the chosen card.
    h->driver.PressKey(Key::Enter);
    h->Step(ClientHarness::kDt, 2);
    EXPECT_EQ(h->client->Pile().back(), chosen);
    EXPECT_EQ(row.size(), 7u);
    EXPECT_EQ(h->server.Count(NetworkTags::PlayCard), 1);
    EXPECT_EQ(h->server.LastText(NetworkTags::PlayCard), chosen->CardID);
}

TEST(AccessOptionsOnlineTest, ConfirmDiscardLeavesEnterToAButtonTabHasFocused) {
    auto h = Drawn(true);
    Card* chosen = h->client->PlayerHand().handPlayer[4];
    h->TapCard(chosen);
    h->Step();
    ASSERT_EQ(h->client->DiscardChoice(), chosen);
    // Tab moves the focus to the sort button while a card is still chosen, so two things now
    // compete for Enter.
    h->driver.PressKey(Key::Tab);
    h->Step(ClientHarness::kDt, 2);
    const GameObject* sort = h->client->SortButton();
    ASSERT_TRUE(sort->button->focused);
    h->driver.PressKey(Key::Enter);
    h->Step(ClientHarness::kDt, 2);
    // The focused button wins: the hand is re-sorted, nothing is thrown and the server hears
    // nothing.
    EXPECT_EQ(h->client->PlayerHand().handPlayer.size(), 8u);
    EXPECT_EQ(h->server.Count(NetworkTags::PlayCard), 0);
    EXPECT_EQ(h->client->RowOrder(), HandOrder::Kind::Suit) << "Enter pressed the sort button";
}

TEST(AccessOptionsOnlineTest, ConfirmDiscardKeepsTheChoiceThroughASort) {
    auto h = Drawn(true);
    const CardList& row = h->client->PlayerHand().handPlayer;
    // The choice belongs to the card and not to its place in the row, so the same pointer must
    // still be chosen after the sort.
    Card* chosen = row[1];
    const float rowY = chosen->Object()->position.y;
    h->TapCard(chosen);
    h->Step();
    ASSERT_TRUE(h->driver.Click("sortButton"));
    // The sort moves the cards over time, so height and glow are compared only once they have come
    // to rest.
    ASSERT_TRUE(h->WaitIdle());
    h->Step();
    EXPECT_EQ(h->client->DiscardChoice(), chosen);
    EXPECT_GT(chosen->Object()->position.y, rowY + 0.1f) << "raised again where the sort put it";
    EXPECT_FLOAT_EQ(h->client->DiscardChoiceGlow()->position.x, chosen->Object()->position.x);
    // The choice is still live after the sort: one more tap throws the card, with no need to
    // choose it again.
    h->TapCard(chosen);
    EXPECT_EQ(h->client->Pile().back(), chosen);
}

TEST(AccessOptionsOnlineTest, ConfirmDiscardChoosesNothingBeforeTheDraw) {
    auto h = Open({SettingsKeys::ConfirmDiscardValue});
    h->StartMatch(false, kOrder);
    h->TapCard(h->client->PlayerHand().handPlayer[3]);
    h->Step();
    // Before the draw a tap is refused with a reason and leaves no choice behind that a later tap
    // could complete.
    EXPECT_EQ(h->client->DiscardChoice(), nullptr);
    EXPECT_FALSE(h->client->DiscardChoiceGlow()->visible);
    EXPECT_EQ(h->client->Prompts().Refused(), "Draw a card first");
    EXPECT_EQ(StepText(*h), "Draw a card");
}

TEST(AccessOptionsOnlineTest, WithoutConfirmDiscardOneClickThrows) {
    auto h = Drawn(false);
    // With the option off there is no glow object at all, unlike the hidden one that exists while
    // the option is on.
    EXPECT_EQ(h->client->DiscardChoiceGlow(), nullptr);
    Card* card = h->client->PlayerHand().handPlayer[2];
    const std::string id = card->CardID;
    h->TapCard(card);
    EXPECT_EQ(h->client->Pile().back(), card);
    EXPECT_EQ(h->client->PlayerHand().handPlayer.size(), 7u);
    EXPECT_EQ(h->client->DiscardChoice(), nullptr);
    h->Step();
    EXPECT_EQ(h->server.LastText(NetworkTags::PlayCard), id);
}
