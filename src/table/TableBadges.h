#pragma once

#include <string_view>

#include "hand/Player.h"

class GameObject;
class Scene;

// Small marks on the table: the number of cards left in the stock, by the stock, and a star on
// the ace of oros wherever it shows face up while it is the joker.
class TableBadges {
  public:
    void Create(Scene& scene, std::string_view labelTemplate);
    // Once per frame, from the table as it stands; `showStock` while a round is on the table.
    void Update(const CardList& stock, const CardList& pile, const Player& player,
                const Player& rival, bool showStock);

    const GameObject* StockCount() const { return stockCount_; }
    const GameObject* JokerMark() const { return jokerMark_; }

  private:
    GameObject* stockCount_ = nullptr;
    GameObject* jokerMark_ = nullptr;
};
