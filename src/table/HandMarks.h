#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "hand/Player.h"

class GameObject;
class Scene;

// Marks on one row of a revealed hand: circles under the cards of each meld of its best play,
// in the colours of the meld markers (the first meld yellow, the second white, any later green),
// and the points of each unmelded card. The marks follow the cards while they move.
class HandMarks {
  public:
    struct Templates {
        std::string_view label;
        std::string_view yellowCircle;
        std::string_view whiteCircle;
        std::string_view greenCircle;
    };

    void Create(Scene& scene, const Templates& templates);
    // Shows the meld circles of the hand's last evaluation (with `showMelds`) and the points
    // of the `deadwood` cards (none when null), each card's at the world height `yOf` gives for
    // it; the rest is hidden.
    using Height = std::function<float(const Card*)>;
    void Update(const Player& hand, const Height& yOf, bool showMelds, const CardList* deadwood);
    void Hide();

    // The circles of the m-th colour (0 yellow, 1 white, 2 green) and the points labels.
    const std::vector<GameObject*>& Circles(int colour) const;
    const std::vector<GameObject*>& Points() const { return points_; }

  private:
    // The pool's i-th object, made from the template when the pool is shorter.
    GameObject* Pooled(std::vector<GameObject*>& pool, std::size_t i, std::string_view tpl);

    Scene* scene_ = nullptr;
    Templates templates_;
    std::vector<GameObject*> circles_[3];
    std::vector<GameObject*> points_;
};
