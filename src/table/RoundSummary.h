#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Vec.h"
#include "table/TableRules.h"

class GameObject;
class Scene;

// The end of a round on the round-points panel, in both languages: who closed and how, the
// lay-offs, the round's points and the new totals. Each line is measured and drawn smaller when
// it would run over the panel's inner frame.
class RoundSummary {
  public:
    enum Line { Headline, LayOffs, Points, Totals, kLineCount };

    struct Facts {
        std::string playerName;  // as the avatars say: "TÚ" / "YOU"
        std::string rivalName;   // "CPU" or the opponent's name
        bool playerClosed = true;
        TableRules::CloseKind kind = TableRules::CloseKind::knock;
        int closerDeadwood = 0;  // the knock's points
        int playerLaidOff = 0;   // cards the person laid off onto the other's melds
        int rivalLaidOff = 0;
        int playerRound = 0;
        int rivalRound = 0;
        int playerTotal = 0;
        int rivalTotal = 0;
    };

    // The panel's size in world units and its inner frame, as a share of that size.
    static constexpr Vec2 kPanelSize{5.4f, 1.9f};
    static constexpr float kInnerShare = 318.0f / 340.0f;
    // Widest line, in design pixels: the inner frame less a margin on each side.
    static constexpr float kMaxLineWidth = kPanelSize.x * 100.0f * kInnerShare - 30.0f;

    // Spanish when `lang` is exactly "es", English otherwise.
    explicit RoundSummary(std::string_view lang);

    bool Spanish() const { return spanish_; }
    // The player's name on his avatar.
    const char* PlayerName() const { return spanish_ ? "TÚ" : "YOU"; }

    // --- Texts -----------------------------------------------------------------------------
    // "CPU knocks with 4 points", "YOU close with -10", "CPU closes with Tolvena".
    std::string HeadlineText(const Facts& facts) const;
    // "YOU laid off 2 cards · CPU laid off 1 card"; empty when nobody laid off.
    std::string LayOffText(const Facts& facts) const;
    // "YOU : 3       CPU : 12"
    std::string PointsText(const Facts& facts) const;
    // "Totals: YOU 22 · CPU 52"
    std::string TotalsText(const Facts& facts) const;
    std::string Text(Line line, const Facts& facts) const;

    // --- Labels ----------------------------------------------------------------------------
    // Lays the lines out on the panel centred at `centre`; `pointsLabel` is the table's own
    // round-points label, which becomes the points line. The others come from the template.
    void Create(Scene& scene, std::string_view labelTemplate, GameObject* pointsLabel, Vec2 centre);
    // Moves the lines onto the panel centred at `centre`.
    void MoveTo(Vec2 centre);
    void Show(const Facts& facts);
    void Hide();

    const GameObject* LabelOf(Line line) const { return labels_[line]; }

  private:
    static constexpr std::array<float, kLineCount> kLineSize = {28.0f, 22.0f, 28.0f, 24.0f};

    void Fit(GameObject* label, float size, const std::string& text) const;

    bool spanish_;
    Scene* scene_ = nullptr;
    std::array<GameObject*, kLineCount> labels_{};
};
