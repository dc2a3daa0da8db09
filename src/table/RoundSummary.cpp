/*
 * Turns the facts of a finished round into four lines of Spanish or English text and draws them on
 * labels. The text methods read only their facts and the language, so they work without a scene.
 * Until Create has run, the entries of labels_ are null and MoveTo, Show and Hide do nothing. Show
 * builds each line through Text and hands it to Fit, which writes it, hides it when empty and
 * shrinks it when too wide.
 */
#include "table/RoundSummary.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

constexpr float kLineStep = 0.4f;
// Labels drawn over the panel, as the other texts on panels.
constexpr int kOnPanelOrder = static_cast<int>(SortingLayer::UI) + 10;
constexpr Color kGold{1.0f, 0.86f, 0.45f, 1.0f};

// Singular for exactly one: 1 gives "1 point", while 0 and 4 give "0 points" and "4 points".
std::string Count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

RoundSummary::RoundSummary(std::string_view lang) : spanish_(lang == "es") {}

std::string RoundSummary::HeadlineText(const Facts& f) const {
    const bool me = f.playerClosed;
    const std::string& who = me ? f.playerName : f.rivalName;
    using K = TableRules::CloseKind;
    if (spanish_) {
        // The Spanish verb follows the person, "TÚ cierras" against "CPU cierra"; the spaces
        // around it belong to the string.
        const char* verb = me ? " cierras con " : " cierra con ";
        switch (f.kind) {
            case K::knock:
                return who + verb + Count(f.closerDeadwood, "punto", "puntos");
            case K::menosdiez:
                return who + verb + "-10";
            // Leaves the switch for the return below it, which also ends the function for a value
            // outside the enum.
            case K::runcolor:
                break;
        }
        return who + verb + "Tolvená";
    }
    switch (f.kind) {
        case K::knock:
            return who + (me ? " knock with " : " knocks with ") +
                   Count(f.closerDeadwood, "point", "points");
        case K::menosdiez:
            return who + (me ? " close with -10" : " closes with -10");
        case K::runcolor:
            break;
    }
    return who + (me ? " close with Tolvena" : " closes with Tolvena");
}

std::string RoundSummary::LayOffText(const Facts& f) const {
    auto one = [this](const std::string& who, bool me, int cards) {
        if (spanish_) {
            return who + (me ? " colocaste " : " colocó ") + Count(cards, "carta", "cartas");
        }
        return who + " laid off " + Count(cards, "card", "cards");
    };
    std::string text;
    if (f.playerLaidOff > 0) {
        text = one(f.playerName, true, f.playerLaidOff);
    }
    if (f.rivalLaidOff > 0) {
        // The separator goes in only after a part for the player: with 0 and 1 cards laid off the
        // text is just "CPU laid off 1 card".
        text += (text.empty() ? "" : " · ") + one(f.rivalName, false, f.rivalLaidOff);
    }
    return text;
}

std::string RoundSummary::PointsText(const Facts& f) const {
    return f.playerName + " : " + std::to_string(f.playerRound) + "       " + f.rivalName + " : " +
           std::to_string(f.rivalRound);
}

std::string RoundSummary::TotalsText(const Facts& f) const {
    return std::string(spanish_ ? "Totales: " : "Totals: ") + f.playerName + " " +
           std::to_string(f.playerTotal) + " · " + f.rivalName + " " + std::to_string(f.rivalTotal);
}

std::string RoundSummary::Text(Line line, const Facts& facts) const {
    switch (line) {
        case Headline:
            return HeadlineText(facts);
        case LayOffs:
            return LayOffText(facts);
        case Points:
            return PointsText(facts);
        // The count is not a line of its own; it shares this branch so that the switch names every
        // enumerator.
        case Totals:
        case kLineCount:
            break;
    }
    return TotalsText(facts);
}

void RoundSummary::Create(Scene& scene, std::string_view labelTemplate, GameObject* pointsLabel,
                          Vec2 centre) {
    scene_ = &scene;
    const std::array<const char*, kLineCount> names = {"summaryHeadline", "summaryLayOffs",
                                                       "roundPointsLabel", "summaryTotals"};
    const std::array<Color, kLineCount> colors = {kGold, Color::White(), Color::White(), kGold};
    for (int i = 0; i < kLineCount; ++i) {
        // The table's own label is reused for the points line, so it is renamed, restyled and
        // hidden like the others; given null, that line is made from the template too.
        GameObject* o = i == Points && pointsLabel != nullptr
                            ? pointsLabel
                            : &scene.Instantiate(*scene.GetTemplate(labelTemplate));
        o->name = names[static_cast<std::size_t>(i)];
        o->visible = false;
        o->sortingLayer = SortingLayer::UI;
        o->sortingOrder = kOnPanelOrder;
        o->Label().size = kLineSize[static_cast<std::size_t>(i)];
        o->Label().color = colors[static_cast<std::size_t>(i)];
        labels_[static_cast<std::size_t>(i)] = o;
    }
    MoveTo(centre);
}

void RoundSummary::MoveTo(Vec2 centre) {
    for (int i = 0; i < kLineCount; ++i) {
        if (GameObject* o = labels_[static_cast<std::size_t>(i)]) {
            // The four lines stand 0.6 and 0.2 above the centre, then 0.2 and 0.6 below it. An
            // empty lay-off line keeps its place, so the others do not close up.
            o->position =
                Vec3(centre.x, centre.y + kLineStep * (1.5f - static_cast<float>(i)), 0.0f);
        }
    }
}

void RoundSummary::Fit(GameObject* label, float size, const std::string& text) const {
    label->Label().text = text;
    label->visible = !text.empty();
    // Starts again from the full size on each call, so a line shrunk for a long text grows back
    // for a short one.
    label->Label().size = size;
    if (scene_ == nullptr) {
        return;
    }
    // A font's width is not quite proportional to its size: measure again after shrinking.
    for (int tries = 0; tries < 4; ++tries) {
        const float width = scene_->MeasureText(text, label->Label().size).x;
        if (width <= kMaxLineWidth) {
            return;
        }
        // The limit is about 475, so a line of size 28 measuring 600 drops to about 21.7. The
        // factor 0.98 aims slightly under the limit, so that the next measurement usually passes.
        label->Label().size *= kMaxLineWidth / width * 0.98f;
    }
}

void RoundSummary::Show(const Facts& facts) {
    for (int i = 0; i < kLineCount; ++i) {
        if (GameObject* label = labels_[static_cast<std::size_t>(i)]) {
            Fit(label, kLineSize[static_cast<std::size_t>(i)], Text(static_cast<Line>(i), facts));
        }
    }
}

void RoundSummary::Hide() {
    for (GameObject* label : labels_) {
        if (label != nullptr) {
            label->visible = false;
        }
    }
}
