// Cost of one engine frame in a table-sized scene: the felt, a 50-card deck with its card
// behaviours, 21 meld markers, labels, buttons and two pulsing glows, with a controller that
// checks every card's animations each frame and keeps cards moving and flipping. Also counts the
// heap allocations per frame (the target is none once the scene is running).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "backends/headless/HeadlessDriver.h"
#include "cards/Card.h"
#include "cards/Deck.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

#include "support/AllocationCounter.h"

namespace {

// Stands in for a match controller: gates on the cards like CheckAnimations and deals moves.
class TableController : public Behaviour {
  public:
    Deck* deck = nullptr;
    int frame = 0;
    bool busy = false;

    void Update(float) override {
        Tweener& tweens = GetScene()->Tweens();
        busy = false;
        for (Card* c : deck->_deck) {
            busy |= c->IsAnimate() || tweens.IsTweening(*c->Object());
        }
        // Every 10 frames: eight cards start a move, two of them with a flip.
        if (++frame % 10 == 0) {
            for (int k = 0; k < 8; ++k) {
                Card* c = deck->_deck[static_cast<std::size_t>((frame / 10 * 8 + k) % 50)];
                if (k < 2) {
                    c->StartFlipDownToUp();
                }
                c->StartTransition(0.65f, {-2.97f + 0.984f * static_cast<float>(k), -2.27f});
            }
        }
    }
};

void BuildTable(Scene& s) {
    TableController& controller = s.CreateObject("controller").AddBehaviour<TableController>();
    GameObject& felt = s.CreateObject("felt");
    felt.sprite = s.LoadSprite("Images/Felt");
    felt.sortingLayer = SortingLayer::Background;
    GameObject& cam = s.CreateObject("Main Camera");
    cam.GetCamera().isMain = true;

    ObjectTemplate card;
    card.name = "Card";
    card.sprite = "Images/Cards/Back";
    card.size = {1.23f, 1.86f};
    card.hitRect = Rect{-0.615f, -0.93f, 1.23f, 1.86f};
    s.RegisterTemplate(card);
    Deck& deck = s.CreateObject("Deck").AddBehaviour<Deck>();
    deck.CardPrefab = s.GetTemplate("Card");
    deck.InitComponents(48, 2);
    controller.deck = &deck;

    for (int i = 0; i < 21; ++i) {
        GameObject& marker = s.CreateObject("marker");
        marker.sprite = s.LoadSprite("Images/CircleYellow");
        marker.visible = i % 3 == 0;
    }
    for (const char* name : {"playerPoints", "cpuPoints", "turn", "alert"}) {
        GameObject& label = s.CreateObject(name);
        label.Label().text = "57";
        label.sortingLayer = SortingLayer::Labels;
    }
    for (const char* name : {"knock", "menosDiez", "runColor", "continue", "shuffle"}) {
        GameObject& b = s.CreateObject(name);
        b.sprite = s.LoadSprite("Images/Button");
        b.SetHitSize(1.5f, 0.66f);
        b.GetButton().onClick = [] {};
        b.Label().text = name;
        b.sortingLayer = SortingLayer::UI;
    }
    for (float x : {-4.97f, -3.14f}) {
        GameObject& glow = s.CreateObject("glow");
        glow.sprite = s.LoadSprite("Images/Glow");
        glow.position = {x, 0.0f, 0.0f};
        s.Tweens()
            .ColorTo(glow, Color{0.75f, 0.65f, 0.30f, 1.0f}, 1.0f)
            .SetLoops(-1, LoopType::Yoyo);
    }
}

void BM_TableFrame(benchmark::State& state) {
    HeadlessDriver d;
    d.Registry().Register("Table", BuildTable);
    d.LoadScene("Table");
    d.Step(0.02f, 200);  // built, started, every pool and list at its working size
    long long frames = 0;
    long long before = gAllocations.load();
    for (auto _ : state) {
        d.Step(0.02f);
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames);
    state.counters["objects"] = static_cast<double>(d.GetEngine().CurrentScene()->Objects().size());
}
BENCHMARK(BM_TableFrame);

// The shuffle animation: 50 sequences of three moves each running at once.
void BM_ShuffleAnimationFrame(benchmark::State& state) {
    HeadlessDriver d;
    d.Registry().Register("Table", BuildTable);
    d.LoadScene("Table");
    d.Step(0.02f);
    Deck* deck = d.Find("Deck")->GetBehaviour<Deck>();
    long long frames = 0;
    for (auto _ : state) {
        if (frames % 210 == 0) {  // a new 4.2 s animation every 210 frames
            state.PauseTiming();
            deck->UpdateListSeq();
            deck->ShowShuffleAnimation();
            state.ResumeTiming();
        }
        d.Step(0.02f);
        ++frames;
    }
}
BENCHMARK(BM_ShuffleAnimationFrame);

}  // namespace

BENCHMARK_MAIN();
