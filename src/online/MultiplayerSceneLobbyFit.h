#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Vec.h"
#include "table/TableLayout.h"

class GameObject;

// The online lobby on a window narrower than it is high: its controls, the lasting player's
// record and the leaderboard panel are stacked in one column, and the camera shows that column's
// width instead of the whole wide table. It applies while the table's own layout is the wide one
// (no round on the table); a round laid out tall keeps the table's fit. Runs on the camera's
// object after the table's fit.
class LobbyFit : public Behaviour {
  public:
    using ShapeSource = std::function<TableLayout::Shape()>;

    // `menuButton` is placed by the table's layout during a round and by this fit in the lobby.
    LobbyFit(GameObject* felt, GameObject* menuButton, ShapeSource tableShape)
        : felt_(felt), menuButton_(menuButton), tableShape_(std::move(tableShape)) {}

    // The part of the world the camera keeps whole in view on a tall window: centre and size.
    static constexpr Vec2 kViewCentre{0.6f, 0.0f};
    static constexpr Vec2 kViewSize{6.6f, 11.0f};

    // The lobby's objects by name and where they stand in the tall lobby.
    static std::vector<std::pair<std::string, Vec2>> TallPlaces();

    bool Active() const { return active_; }

    void Start() override;
    void LateUpdate(float dt) override;

  private:
    struct Moved {
        GameObject* object;
        Vec3 built;
        Vec3 tall;
    };
    void Apply(bool tall);
    void FitCamera();

    GameObject* felt_;
    GameObject* menuButton_;
    ShapeSource tableShape_;
    std::vector<Moved> moved_;
    bool active_ = false;
    Vec2 builtBoardSize_;
    float builtOrthographicSize_ = 0.0f;
    Vec3 builtCamera_;
    Vec3 builtFelt_;
    Vec2 builtFeltSize_;
};
