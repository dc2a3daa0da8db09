#pragma once

#include <array>
#include <string>

#include "frontend/MatchStatistics.h"
#include "frontend/StatisticsTexts.h"
#include "platform/Behaviour.h"

class GameObject;
class MenuCameraFit;
class PreferenceStore;

// The statistics screen ("StatisticsScene"): for each CPU level the matches played and won,
// the rounds, the player's closes by kind, the best and worst round and the streaks; below
// them the hints used and the online record. Reset clears the statistics after a
// confirmation; the running match, the matches-won counters and the online record stay. On a
// tall window the table is split in two stacked halves of three levels each.
class StatisticsController : public Behaviour {
  public:
    explicit StatisticsController(PreferenceStore& store) : store_(store) {}

    void Awake() override;
    void Start() override;
    void Update(float dt) override;

    // Fills every text from the store in the current language.
    void Refresh();
    void ResetClick();
    void ConfirmReset();
    void CancelReset();
    bool ConfirmationShown() const;
    // Escape answers the reset question "No"; returns whether the question was showing.
    bool TakeEscape();

    // The text of one cell: row (a field of MatchStatistics::Fields()) by level column.
    const std::string& Cell(int row, int level) const;

    GameObject* resetButton = nullptr;
    GameObject* yesButton = nullptr;
    GameObject* noButton = nullptr;
    std::string lang;

  private:
    void BuildObjects();
    void PlaceTall(MenuCameraFit& fit);
    void SetConfirmation(bool shown);

    PreferenceStore& store_;
    GameObject* title_ = nullptr;
    std::array<GameObject*, MatchStatistics::kLevels> levelNames_{};
    std::array<GameObject*, StatisticsTexts::kRowCount> rowCaptions_{};
    // The captions again beside the lower half of a tall table; hidden on a wide window.
    std::array<GameObject*, StatisticsTexts::kRowCount> lowerCaptions_{};
    std::array<std::array<GameObject*, MatchStatistics::kLevels>, StatisticsTexts::kRowCount>
        cells_{};
    GameObject* hints_ = nullptr;
    GameObject* online_ = nullptr;
    GameObject* veil_ = nullptr;
    GameObject* panel_ = nullptr;
    GameObject* question_ = nullptr;
};
