/*
 * Keeps four text lines on the table: whose turn it is, what to do next, why an action was refused
 * and the opponent's last move. Refuse, RivalTook and RivalDrew only store text; it reaches the
 * labels in the next Update, which also runs the opponent's countdown and the refusal's fade.
 * Create makes the labels at the wide table's places and MoveTo shifts them. The wording comes
 * from methods that need no scene, in Spanish for exactly "es" and in English otherwise.
 */
#include "table/TablePrompts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "cards/Card.h"
#include "cards/Constants.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

// In the band between the two rows, left of the buttons: the turn, the step and the refusal
// above the alert banner, the last move below it, clear of the meld markers.
constexpr float kCentreX = 0.6f;
constexpr float kTurnY = 1.17f;
constexpr float kStepY = 0.90f;
constexpr float kRefusalY = 0.63f;
constexpr float kLastMoveY = -0.68f;

const char* SuitName(const std::string& suit) {
    if (suit == "O") {
        return "oros";
    }
    if (suit == "C") {
        return "copas";
    }
    if (suit == "E") {
        return "espadas";
    }
    // Any other letter ends here, a joker's "J" included, so CardName deals with jokers before it
    // asks for a suit.
    return "bastos";
}

// The number printed on the card: the digits of its face image's name.
std::string PrintedNumber(const Card& card) {
    const std::string& path = card.imagePath;
    // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole path is
    // taken as the name.
    const std::size_t name = path.find_last_of('/') + 1;
    std::size_t end = name;
    while (end < path.size() && path[end] >= '0' && path[end] <= '9') {
        ++end;
    }
    // A name that starts with "12" gives "12"; one without leading digits falls back to the card's
    // value.
    return end > name ? path.substr(name, end - name) : std::to_string(card.Value);
}

}  // namespace

void TablePrompts::Show(GameObject* label, float size, const std::string& text) const {
    if (label == nullptr) {
        return;
    }
    // Set before the early return below: Update can hide a label without clearing its text, and
    // the same text must then show again.
    label->visible = !text.empty();
    if (label->Label().text == text) {
        return;
    }
    label->Label().text = text;
    // A long line (a long name) is drawn smaller so that it stays within its band.
    const float width = scene_ != nullptr ? scene_->MeasureText(text, size).x : 0.0f;
    // One proportional step, always from the given size: a text twice as wide as the limit is
    // drawn at half size. Measuring happens only when the text changes.
    label->Label().size = width > kMaxLineWidth ? size * kMaxLineWidth / width : size;
}

TablePrompts::TablePrompts(std::string_view lang) : spanish_(lang == "es") {}

TablePrompts::Step TablePrompts::StepFor(bool playerTurn, int handSize, bool layOff) {
    // The lay-off comes first because it holds whoever's turn it is and whatever the hand's size.
    if (layOff) {
        return Step::LayOff;
    }
    if (!playerTurn) {
        return Step::None;
    }
    // A full hand of seven must draw and one of eight must throw; any other size, as while cards
    // are still being dealt, asks for nothing.
    if (handSize == Constants::HANDSIZE) {
        return Step::Draw;
    }
    return handSize == Constants::HANDSIZE + 1 ? Step::Throw : Step::None;
}

std::string TablePrompts::TurnText(bool playerTurn, std::string_view rival,
                                   int rivalSeconds) const {
    if (playerTurn) {
        return spanish_ ? "Tu turno" : "Your turn";
    }
    std::string text = spanish_ ? "Turno de " + std::string(rival) : std::string(rival) + "'s turn";
    // A negative number means no clock, so 0 is still shown: "CPU's turn: 0".
    if (rivalSeconds >= 0) {
        text += ": " + std::to_string(rivalSeconds);
    }
    return text;
}

const char* TablePrompts::StepText(Step step) const {
    switch (step) {
        case Step::Draw:
            return spanish_ ? "Roba una carta" : "Draw a card";
        case Step::Throw:
            return spanish_ ? "Tira una" : "Throw one";
        case Step::LayOff:
            return spanish_ ? "Puedes colocar cartas, luego pulsa Continuar"
                            : "You may lay off, then press Continue";
        // StepFor never returns this step; it is shown only when the caller puts it in the view.
        case Step::Confirm:
            return spanish_ ? "Toca otra vez para tirarla" : "Tap it again to throw it";
        case Step::None:
            break;
    }
    return "";
}

const char* TablePrompts::RefusalText(Refusal refusal) const {
    switch (refusal) {
        case Refusal::DrawFirst:
            return spanish_ ? "Primero roba una carta" : "Draw a card first";
        case Refusal::AlreadyDrawn:
            return spanish_ ? "Ya has robado: tira una" : "You have drawn: throw one";
        case Refusal::NotYourTurn:
            return spanish_ ? "Espera tu turno" : "Wait for your turn";
        case Refusal::KnockNotAllowed:
            return spanish_ ? "Ahora no puedes cerrar" : "You cannot knock now";
        case Refusal::MenosDiezNotAllowed:
            return spanish_ ? "Ahora no puedes cerrar con -10" : "You cannot close with -10 now";
        case Refusal::RunColorNotAllowed:
            return spanish_ ? "Ahora no puedes cerrar con Tolvená"
                            : "You cannot close with Tolvena now";
        case Refusal::CannotLayOff:
            return spanish_ ? "Esa carta no se puede colocar" : "That card cannot be laid off";
    }
    return "";
}

std::string TablePrompts::CardName(const Card& card) const {
    if (card.Suit == "J") {
        return spanish_ ? "comodín" : "joker";
    }
    return PrintedNumber(card) + (spanish_ ? " de " : " of ") + SuitName(card.Suit);
}

std::string TablePrompts::TookText(std::string_view who, const Card& card,
                                   bool playersDiscard) const {
    // The card is named at once and kept as text. With playersDiscard the line reads "CPU took
    // your 5 of copas", without it "CPU took the 5 of copas".
    const std::string name = CardName(card);
    if (spanish_) {
        return std::string(who) + (playersDiscard ? " cogió tu " : " cogió el ") + name;
    }
    return std::string(who) + (playersDiscard ? " took your " : " took the ") + name;
}

std::string TablePrompts::DrewText(std::string_view who) const {
    return std::string(who) + (spanish_ ? " robó del mazo" : " drew from the stock");
}

void TablePrompts::Create(Scene& scene, std::string_view labelTemplate) {
    // Show needs the scene to measure text; without it lines keep their full size.
    scene_ = &scene;
    auto make = [&](std::string_view name, float y, float size, Color color) {
        GameObject* o = &scene.Instantiate(*scene.GetTemplate(labelTemplate));
        o->name = std::string(name);
        o->position = Vec3(kCentreX, y, 0.0f);
        o->visible = false;
        o->Label().size = size;
        o->Label().color = color;
        return o;
    };
    turnLabel_ = make("turnPrompt", kTurnY, kLineSize, Color{1.0f, 0.86f, 0.45f, 1.0f});
    stepLabel_ = make("stepPrompt", kStepY, kLineSize, Color::White());
    refusalLabel_ = make("refusalPrompt", kRefusalY, kRefusalSize, Color{1.0f, 0.55f, 0.45f, 1.0f});
    lastMoveLabel_ = make("lastMove", kLastMoveY, kLastMoveSize, Color{0.85f, 0.92f, 1.0f, 1.0f});
}

void TablePrompts::MoveTo(float x, float turnY, float stepY, float refusalY, float lastMoveY) {
    const std::array<std::pair<GameObject*, float>, 4> lines = {{{turnLabel_, turnY},
                                                                 {stepLabel_, stepY},
                                                                 {refusalLabel_, refusalY},
                                                                 {lastMoveLabel_, lastMoveY}}};
    for (const auto& [label, y] : lines) {
        // Before Create the labels are null and the move is lost, so a layout with other places
        // has to move the lines after Create.
        if (label != nullptr) {
            label->position = Vec3(x, y, 0.0f);
        }
    }
}

void TablePrompts::MoveToDesignPlaces() {
    MoveTo(kCentreX, kTurnY, kStepY, kRefusalY, kLastMoveY);
}

void TablePrompts::Refuse(Refusal refusal) {
    // A new refusal replaces the one on show and starts its time afresh.
    refused_ = RefusalText(refusal);
    refusalLeft_ = kRefusalSeconds;
}

void TablePrompts::RivalTook(const Card& card, bool playersDiscard) {
    lastMove_ = TookText(rival_, card, playersDiscard);
}

void TablePrompts::RivalDrew() {
    lastMove_ = DrewText(rival_);
}

void TablePrompts::Update(float dt, const View& view) {
    if (view.rivalClock && !view.playerTurn) {
        // The countdown restarts only on the change from the player's turn to the opponent's, so
        // wasPlayerTurn_ must be updated after this test and not before.
        if (wasPlayerTurn_) {
            rivalSeconds_ = kTurnSeconds;
        }
        // Stops at zero; a value below it could reach TurnText as a negative number and make the
        // countdown vanish.
        rivalSeconds_ = std::max(0.0f, rivalSeconds_ - dt);
    }
    wasPlayerTurn_ = view.playerTurn;
    refusalLeft_ = std::max(0.0f, refusalLeft_ - dt);
    // The exact comparison works because std::max returns 0.0f itself once the time has run out.
    if (refusalLeft_ == 0.0f) {
        refused_.clear();
    }
    // The timers above have already advanced, so they run on while the lines are hidden. A step
    // without play, as in a lay-off, still shows the step and refusal lines.
    if (!view.playing && view.step == Step::None) {
        for (GameObject* label : {turnLabel_, stepLabel_, refusalLabel_, lastMoveLabel_}) {
            if (label != nullptr) {
                label->visible = false;
            }
        }
        return;
    }
    // Rounded up, so 29.2 seconds show as 30 and 0 appears only when the time is over.
    const int seconds = view.rivalClock ? static_cast<int>(std::ceil(rivalSeconds_)) : -1;
    Show(turnLabel_, kLineSize, view.playing ? TurnText(view.playerTurn, rival_, seconds) : "");
    Show(stepLabel_, kLineSize, StepText(view.step));
    Show(refusalLabel_, kRefusalSize, refused_);
    if (refusalLabel_ != nullptr) {
        // Opaque until kFadeSeconds remain, then fading evenly: with half of that time left the
        // alpha is 0.5. Set every frame, since Show leaves the colour alone.
        refusalLabel_->Label().color.a = std::min(1.0f, refusalLeft_ / kFadeSeconds);
    }
    Show(lastMoveLabel_, kLastMoveSize, view.playing ? lastMove_ : "");
}
