#include "ClientHarness.h"
#include "engine/SceneWorld.h"
#include "online/MultiplayerSceneTemplates.h"
#include "table/SuitMarks.h"

using GS = GameClient::GameState;
using TableObject = CardTable::TableObject;

namespace {

// Any deal shows the options: the deck in its build order.
const std::vector<std::string> kOrder = ClientHarness::Order();

std::unique_ptr<ClientHarness> Open(const std::vector<std::string_view>& on) {
    return std::make_unique<ClientHarness>("en", true, 1, std::filesystem::path{},
                                           std::filesystem::path{}, on);
}

// Frames from a tap on the stock until nothing on the table moves.
int FramesToSettleADraw(ClientHarness& h) {
    h.TapStock();
    int frames = 1;
    while (h.client->CheckAnimations() && frames < 1000) {
        h.Step();
        ++frames;
    }
    return frames;
}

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
        EXPECT_EQ(mark->sprite->path,
                  "Images/Suits/" + card->CardID.substr(card->CardID.size() - 1));
    }
    // The opponent's cards and the stock lie face down: no mark gives them away.
    for (const Card* card : h->client->RivalHand().handPlayer) {
        ASSERT_NE(marks->MarkOf(card), nullptr);
        EXPECT_FALSE(marks->MarkOf(card)->visible) << card->CardID;
    }
    EXPECT_FALSE(marks->MarkOf(h->client->Stock().front())->visible);
    EXPECT_TRUE(marks->MarkOf(h->client->Pile().back())->visible);
}

TEST(AccessOptionsOnlineTest, WithoutSuitMarksNoMarkExists) {
    auto h = Open({});
    h->StartMatch(false, kOrder);
    EXPECT_EQ(h->client->SuitMarksShown(), nullptr);
    auto* world = dynamic_cast<SceneWorld*>(h->driver.CurrentScene());
    ASSERT_NE(world, nullptr);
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
    EXPECT_LE(FramesToSettleADraw(*h), 4);
    const auto& row = h->client->PlayerHand().handPlayer;
    ASSERT_EQ(row.size(), 8u);
    for (const Card* card : row) {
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
    EXPECT_GT(h->client->ObjectOf(TableObject::StockGlow)->TweenCount(), 0);
    EXPECT_GT(Named(*h, MultiplayerSceneTemplates::SoftSpikes)->TweenCount(), 0);
}

TEST(AccessOptionsOnlineTest, ReducedMotionKeepsTheAlertStillAndShownForItsTime) {
    for (bool still : {true, false}) {
        SCOPED_TRACE(still);
        auto h = still ? Open({SettingsKeys::ReducedMotionValue}) : Open({});
        const GameObject* alert = h->client->ObjectOf(TableObject::Alert);
        h->SendGameSetup(false, kOrder);
        float largest = 0.0f;
        int shownFrames = 0;
        ASSERT_TRUE(h->StepUntil([&] {
            if (alert->visible) {
                ++shownFrames;
                largest = std::max(largest, alert->scale.x);
            }
            return h->client->State() == GS::Playing && !h->client->CheckAnimations();
        }));
        EXPECT_GT(shownFrames, 20) << "the shuffle's alert stays up long enough to read";
        if (still) {
            EXPECT_FLOAT_EQ(largest, 1.0f);
        } else {
            EXPECT_GT(largest, 1.05f);
        }
    }
}
