#pragma once

#include <string>
#include <string_view>

class Card;
class GameObject;
class Scene;

// What the table tells the person playing, in both languages: whose turn it is (with the
// opponent's countdown online), the step of the turn, a short fading reason when an action is
// refused, and the opponent's last draw.
class TablePrompts {
  public:
    // Confirm: a card is chosen to throw and waits for a second tap.
    enum class Step { None, Draw, Throw, LayOff, Confirm };
    enum class Refusal {
        DrawFirst,
        AlreadyDrawn,
        NotYourTurn,
        KnockNotAllowed,
        MenosDiezNotAllowed,
        RunColorNotAllowed,
        CannotLayOff
    };

    // What the controller shows this frame.
    struct View {
        bool playing = false;     // a round is being played: the turn line shows
        bool playerTurn = false;  // the person on this device is to move
        Step step = Step::None;
        bool rivalClock = false;  // count the opponent's turn down (online)
    };

    static constexpr float kRefusalSeconds = 2.0f;
    static constexpr float kFadeSeconds = 0.6f;
    static constexpr int kTurnSeconds = 60;
    // Widest line, in design pixels: from the discard pile to the buttons.
    static constexpr float kMaxLineWidth = 560.0f;

    // Spanish when `lang` is exactly "es", English otherwise.
    explicit TablePrompts(std::string_view lang);

    bool Spanish() const { return spanish_; }

    // The step of a player's turn from the size of his hand; `layOff` when he may lay off.
    static Step StepFor(bool playerTurn, int handSize, bool layOff);

    // --- Texts -----------------------------------------------------------------------------
    // "Your turn", "CPU's turn", "Ana's turn: 42" (rivalSeconds < 0: no countdown).
    std::string TurnText(bool playerTurn, std::string_view rival, int rivalSeconds) const;
    const char* StepText(Step step) const;
    const char* RefusalText(Refusal refusal) const;
    // "6 of copas" / "6 de copas", with the number printed on the card.
    std::string CardName(const Card& card) const;
    // "CPU took your 6 of copas", or "the" when the card was not the player's discard.
    std::string TookText(std::string_view who, const Card& card, bool playersDiscard) const;
    // "CPU drew from the stock".
    std::string DrewText(std::string_view who) const;

    // --- Labels ----------------------------------------------------------------------------
    // Creates the four hidden labels from the scene's label template.
    void Create(Scene& scene, std::string_view labelTemplate);
    void SetRivalName(std::string_view name) { rival_ = name; }
    void Refuse(Refusal refusal);
    void RivalTook(const Card& card, bool playersDiscard);
    void RivalDrew();
    void ClearLastMove() { lastMove_.clear(); }
    // Once per frame: updates the texts, the countdown and the refusal's fade.
    void Update(float dt, const View& view);

    const std::string& Refused() const { return refused_; }
    const std::string& LastMove() const { return lastMove_; }
    int RivalSeconds() const { return static_cast<int>(rivalSeconds_); }
    const GameObject* TurnLabel() const { return turnLabel_; }
    const GameObject* StepLabel() const { return stepLabel_; }
    const GameObject* RefusalLabel() const { return refusalLabel_; }
    const GameObject* LastMoveLabel() const { return lastMoveLabel_; }
    // Moves the lines: centred at `x`, each at its height.
    void MoveTo(float x, float turnY, float stepY, float refusalY, float lastMoveY);
    // Where Create puts them.
    void MoveToDesignPlaces();

  private:
    // Text sizes in design pixels; a line wider than its band is drawn smaller.
    static constexpr float kLineSize = 26.0f;
    static constexpr float kRefusalSize = 24.0f;
    static constexpr float kLastMoveSize = 22.0f;

    void Show(GameObject* label, float size, const std::string& text) const;

    bool spanish_;
    Scene* scene_ = nullptr;
    std::string rival_ = "CPU";
    std::string refused_;
    float refusalLeft_ = 0.0f;
    std::string lastMove_;
    float rivalSeconds_ = kTurnSeconds;
    bool wasPlayerTurn_ = true;
    GameObject* turnLabel_ = nullptr;
    GameObject* stepLabel_ = nullptr;
    GameObject* refusalLabel_ = nullptr;
    GameObject* lastMoveLabel_ = nullptr;
};
