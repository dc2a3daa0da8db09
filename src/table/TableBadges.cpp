#include "table/TableBadges.h"

#include <string>

#include "cards/Card.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

// On the lower part of the stock's top card, clear of the glow's pulse and the icons.
constexpr Vec3 kStockCountAt{-4.98f, -0.68f, 0.0f};
// Below the corner index of the card it marks, in the part a row leaves uncovered.
constexpr Vec2 kJokerMarkOffset{-0.44f, 0.42f};

bool IsJokerAce(const Card* card) {
    return card->IsJoker() && card->CardID == "1O";
}

bool FaceUp(const Card* card) {
    return card->frontCard != nullptr && card->ShownImage() == card->frontCard;
}

}  // namespace

void TableBadges::Create(Scene& scene, std::string_view labelTemplate) {
    auto make = [&](std::string_view name, float size, Color color) {
        GameObject* o = &scene.Instantiate(*scene.GetTemplate(labelTemplate));
        o->name = std::string(name);
        o->visible = false;
        o->Label().size = size;
        o->Label().color = color;
        return o;
    };
    stockCount_ = make("stockCount", 24.0f, Color{1.0f, 0.86f, 0.45f, 1.0f});
    stockCount_->position = kStockCountAt;
    jokerMark_ = make("jokerAceMark", 26.0f, Color{0.85f, 0.15f, 0.1f, 1.0f});
    jokerMark_->Label().text = "★";
}

void TableBadges::Update(const CardList& stock, const CardList& pile, const Player& player,
                         const Player& rival, bool showStock) {
    if (stockCount_ == nullptr) {
        return;
    }
    stockCount_->visible = showStock && !stock.empty();
    const std::string count = std::to_string(stock.size());
    if (stockCount_->Label().text != count) {
        stockCount_->Label().text = count;
    }
    // Only where the whole corner of the card shows: in a row, or on top of the pile.
    const Card* ace = nullptr;
    for (const CardList* row : {&player.handPlayer, &rival.handPlayer}) {
        for (const Card* card : *row) {
            if (IsJokerAce(card)) {
                ace = card;
            }
        }
    }
    if (ace == nullptr && !pile.empty() && IsJokerAce(pile.back())) {
        ace = pile.back();
    }
    jokerMark_->visible = ace != nullptr && FaceUp(ace);
    if (jokerMark_->visible) {
        const Vec3 at = ace->Object()->position;
        jokerMark_->position = Vec3(at.x + kJokerMarkOffset.x, at.y + kJokerMarkOffset.y, at.z);
    }
}
