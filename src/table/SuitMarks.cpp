#include "table/SuitMarks.h"

#include <string>

#include "cards/Card.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

bool ShowsFace(const Card& card) {
    const GameObject* o = card.Object();
    return o != nullptr && o->IsVisibleInHierarchy() && card.frontCard != nullptr &&
           card.ShownImage() == card.frontCard;
}

}  // namespace

SuitMarks& SuitMarks::AddTo(Scene& scene, const std::vector<Card*>& cards) {
    SuitMarks& marks = scene.CreateObject("suitMarks").AddBehaviour<SuitMarks>();
    for (const Card* card : cards) {
        // The suit printed on the face: the ace of oros keeps it while it is the joker, and the
        // two extra jokers have none.
        const char printed = card != nullptr && !card->CardID.empty() ? card->CardID.back() : 'J';
        if (card == nullptr || card->Object() == nullptr || printed == Card::JOKER_SUIT[0]) {
            continue;
        }
        GameObject& o = scene.CreateObject("suitMark" + card->CardID);
        o.sprite = scene.LoadSprite(std::string("Images/Suits/") + printed);
        o.size = {kSide, kSide};
        o.visible = false;
        marks.marks_.push_back({card, &o});
    }
    return marks;
}

void SuitMarks::LateUpdate(float /*dt*/) {
    for (const Mark& mark : marks_) {
        GameObject& o = *mark.object;
        o.visible = ShowsFace(*mark.card);
        if (!o.visible) {
            continue;
        }
        // A card narrows while it flips: its mark narrows and moves in with it.
        const GameObject& card = *mark.card->Object();
        o.scale = Vec3(card.scale.x, card.scale.y, 1.0f);
        o.position = Vec3(card.position.x + kOffset.x * card.scale.x,
                          card.position.y + kOffset.y * card.scale.y, card.position.z);
        o.rotation = card.rotation;
        o.sortingLayer = card.sortingLayer;
        o.sortingOrder = card.sortingOrder;
    }
}

const GameObject* SuitMarks::MarkOf(const Card* card) const {
    for (const Mark& mark : marks_) {
        if (mark.card == card) {
            return mark.object;
        }
    }
    return nullptr;
}
