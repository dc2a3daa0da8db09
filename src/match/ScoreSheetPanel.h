#pragma once

#include <array>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Vec.h"
#include "table/TableLayout.h"

class GameObject;
class PreferenceStore;

// The score sheet on the table: the rounds of the current match with each side's points and
// who closed how, and the totals. The "P" key or its button shows and hides it; it follows the
// stored sheet while it shows, so a round scored meanwhile appears at once.
class ScoreSheetPanel : public Behaviour {
  public:
    // Rows shown at once: the latest rounds.
    static constexpr int kVisibleRows = 10;

    static ScoreSheetPanel& AddTo(Scene& scene, PreferenceStore& store);
    explicit ScoreSheetPanel(PreferenceStore& store) : store_(store) {}

    void Awake() override;
    void Start() override;
    void Update(float dt) override;

    void Toggle();
    bool IsShown() const;
    // The texts of one shown row: round, player, computer, close; empty past the last row.
    std::array<std::string, 4> RowTexts(int row) const;
    const std::string& TotalsText() const;

    GameObject* sheetButton = nullptr;
    std::string lang;

  private:
    void SetShown(bool shown);
    void Fill();
    // Moves the sheet and its button to their places for the window's shape.
    void FollowScreen();

    PreferenceStore& store_;
    GameObject* panel_ = nullptr;
    GameObject* title_ = nullptr;
    std::array<GameObject*, 4> header_{};
    GameObject* empty_ = nullptr;
    GameObject* totals_ = nullptr;
    std::array<std::array<GameObject*, 4>, kVisibleRows> cells_{};
    std::string filledFrom_;  // the stored text the rows show
    bool toggledThisFrame_ = false;
    TableLayout::Shape shape_ = TableLayout::Shape::Wide;
    Vec3 buttonBuiltAt_;
    Vec2 shift_;  // of the sheet from where it was built
};
