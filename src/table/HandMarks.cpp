/*
 * Draws marks over a revealed hand from pools of scene objects that are reused from one update to
 * the next. Create must run first, since it supplies the scene and template names. Each Update
 * hides everything, then shows as many circles and labels as the hand now needs, so marks left
 * from a longer hand stay hidden. The pools grow on demand and are not shrunk here.
 */
#include "table/HandMarks.h"

#include "cards/Card.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

constexpr float kPointsSize = 24.0f;
constexpr Color kPointsColor{1.0f, 0.55f, 0.45f, 1.0f};

}  // namespace

void HandMarks::Create(Scene& scene, const Templates& templates) {
    // Both the scene pointer and the template names are kept as views, so what they refer to must
    // outlive this object.
    scene_ = &scene;
    templates_ = templates;
}

GameObject* HandMarks::Pooled(std::vector<GameObject*>& pool, std::size_t i, std::string_view tpl) {
    // Growing the pool keeps earlier entries at their index; new objects start hidden until Update
    // places them.
    while (pool.size() <= i) {
        GameObject& o = scene_->Instantiate(*scene_->GetTemplate(tpl));
        o.visible = false;
        pool.push_back(&o);
    }
    return pool[i];
}

const std::vector<GameObject*>& HandMarks::Circles(int colour) const {
    // Out-of-range colours are clamped: -1 gives yellow, 7 gives green.
    return circles_[colour < 0 ? 0 : colour > 2 ? 2 : colour];
}

void HandMarks::Hide() {
    for (auto& pool : circles_) {
        for (GameObject* o : pool) {
            o->visible = false;
        }
    }
    for (GameObject* o : points_) {
        o->visible = false;
    }
}

void HandMarks::Update(const Player& hand, const Height& yOf, bool showMelds,
                       const CardList* deadwood) {
    Hide();
    // Before Create there is no scene to instantiate from, so nothing is shown.
    if (scene_ == nullptr) {
        return;
    }
    if (showMelds) {
        const std::string_view tpl[3] = {templates_.yellowCircle, templates_.whiteCircle,
                                         templates_.greenCircle};
        std::size_t used[3] = {0, 0, 0};
        const auto& melds = hand.bestPlayCards.melds;
        for (std::size_t m = 0; m < melds.size(); ++m) {
            const int index = melds[m];
            // A meld entry that points outside multiList is skipped, yet m still advances, so the
            // next meld keeps its own colour.
            if (index < 0 || static_cast<std::size_t>(index) >= hand.multiList.size()) {
                continue;
            }
            const std::size_t colour = m < 2 ? m : 2;
            for (const Card* card : hand.multiList[static_cast<std::size_t>(index)]) {
                // Melds from the third on share the green pool, and the running count keeps them
                // apart: if the third has three cards, the fourth starts at circle 3.
                GameObject* circle = Pooled(circles_[colour], used[colour]++, tpl[colour]);
                const Vec3 at = card->Object()->position;
                circle->position = Vec3(at.x, yOf(card), at.z);
                circle->visible = true;
            }
        }
    }
    if (deadwood != nullptr) {
        std::size_t k = 0;
        for (const Card* card : *deadwood) {
            GameObject* label = Pooled(points_, k++, templates_.label);
            label->name = "deadwoodPoints";
            label->Label().text = std::to_string(card->points);
            label->Label().size = kPointsSize;
            label->Label().color = kPointsColor;
            const Vec3 at = card->Object()->position;
            label->position = Vec3(at.x, yOf(card), at.z);
            label->visible = true;
        }
    }
}
