#pragma once

#include <optional>
#include <vector>

#include "online/OnlineRecords.h"
#include "online/OnlineTexts.h"

class GameObject;
class Scene;

// What the online lobby shows of the lasting player: the rating, the last matches and, on a
// button, the leaderboard panel (the best players and this player's place). It only shows what
// it is given; the controller asks the server and decides when the lobby is up.
class RecordsView {
  public:
    // Finds the scene's objects (MultiplayerSceneTemplates) and labels them in the language.
    RecordsView(Scene& scene, const OnlineTexts& texts);

    void SetRating(const OnlineRecords::Rating& rating);
    void SetLastMatches(const std::vector<OnlineRecords::LastMatch>& matches);
    // Opens the panel; it reads "Loading…" until the leaderboard is set.
    void OpenBoard();
    void CloseBoard();
    void SetLeaderboard(const OnlineRecords::Leaderboard& board);
    bool BoardOpen() const { return boardOpen_; }
    // Shows the lobby's part while `lobby` holds and the server keeps records; the panel
    // closes when the lobby goes.
    void Update(bool lobby);

    GameObject* BoardButton() const { return boardButton_; }
    GameObject* CloseButton() const { return closeButton_; }

  private:
    void ShowBoard(bool shown);

    const OnlineTexts& texts_;
    std::optional<OnlineRecords::Rating> rating_;
    bool boardOpen_ = false;
    GameObject* ratingLabel_ = nullptr;
    GameObject* lastTitle_ = nullptr;
    std::vector<GameObject*> lastRows_;
    GameObject* noMatches_ = nullptr;
    bool noMatchesYet_ = true;
    GameObject* boardButton_ = nullptr;
    GameObject* panel_ = nullptr;
    GameObject* title_ = nullptr;
    std::vector<GameObject*> headings_;
    struct Row {
        GameObject* place;
        GameObject* name;
        GameObject* rating;
        GameObject* matches;
    };
    std::vector<Row> rows_;
    GameObject* ownPlace_ = nullptr;
    GameObject* closeButton_ = nullptr;
};
