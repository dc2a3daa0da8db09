/*
 * Builds the match's cards from the DeckCatalog list, orders them and animates them.
 * InitComponents fills _deck with non-owning pointers, to scene objects when there is a scene and
 * a prefab, otherwise to cards held in ownedCards_. The shuffles and fixed arrangements then only
 * move pointers inside _deck, through SwapValues. A new round reuses the same cards: they go back
 * to the deck position and deckIndex returns to 0.
 */
#include "cards/Deck.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "cards/Constants.h"
#include "cards/DeckCatalog.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ObjectTemplate.h"
#include "platform/RandomSource.h"
#include "platform/Scene.h"

namespace {

Vec2 Design(float x, float y) {
    Constants::Coord c = Constants::ChangeCoord(x, y);
    return {c.x, c.y};
}

}  // namespace

Deck::~Deck() = default;

Vec2 Deck::DeckPosition() {
    return Design(static_cast<float>(Constants::DECK_POSX),
                  static_cast<float>(Constants::DECK_POSY));
}

void Deck::Awake() {
    if (GameObject* o = Object()) {
        o->scale = Vec3(1.7f, 1.9f, 1.0f);
        o->position = Vec3(-600.0f, 0.0f, 0.0f);
        o->rotation = 0.0f;
    }
    IsShuffling = true;
    listSeq.clear();
}

void Deck::InitComponents(int _deckSize, int typeJoker) {
    std::vector<CardIdentity> identities = DeckCatalog::Build(_deckSize, typeJoker);
    // Checked before any member changes, so a bad size or scheme leaves the previous deck, tam and
    // deckIndex as they were.
    if (identities.empty()) {
        Log::Error("Deck: invalid deck size " + std::to_string(_deckSize) + " or joker scheme " +
                   std::to_string(typeJoker));
        return;
    }
    tam = _deckSize;
    _deck.clear();
    _deck.reserve(identities.size());
    // The pointers in _deck were dropped just above, so none of them is left dangling when the
    // owned cards are destroyed here.
    ownedCards_.clear();
    deckIndex = 0;
    Vec2 position = DeckPosition();
    Scene* scene = GetScene();
    for (CardIdentity& id : identities) {
        Card* card = nullptr;
        const Sprite* face = nullptr;
        if (scene && CardPrefab) {
            GameObject& o = scene->Instantiate(*CardPrefab, Vec3(position, 0.0f));
            card = o.GetBehaviour<Card>();
            if (!card) {
                card = &o.AddBehaviour<Card>();
            }
            face = scene->LoadSprite(id.imagePath);
        } else {
            ownedCards_.push_back(std::make_unique<Card>());
            card = ownedCards_.back().get();
            card->imagePath = id.imagePath;
        }
        // cardID and suit are moved out of the identity, so this must stay the last use of id;
        // imagePath was read before it.
        card->SetCard(std::move(id.cardID), face, id.value, std::move(id.suit), position, tam);
        _deck.push_back(card);
    }
}

void Deck::Exchange(int i, int j) {
    SwapValues(_deck, i, j);
}

void Deck::SwapValues(std::vector<Card*>& source, int index1, int index2) {
    auto n = static_cast<int>(source.size());
    // An index outside the vector makes the call a no-op, which lets the fixed arrangements run on
    // a deck too short for them.
    if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n) {
        return;
    }
    std::swap(source[static_cast<std::size_t>(index1)], source[static_cast<std::size_t>(index2)]);
}

void Deck::Shuffle() {
    auto n = static_cast<int>(_deck.size());
    // Declared outside the if so that the clock-seeded generator lives until the loop below has
    // finished with it.
    std::unique_ptr<SeededRandom> clockSeeded;
    RandomSource* rng = random;
    if (!rng) {
        auto seed = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        clockSeeded = std::make_unique<SeededRandom>(seed);
        rng = clockSeeded.get();
    }
    for (int i = 0; i < n; ++i) {
        Exchange(i, rng->Range(0, n));
    }
}

void Deck::Shuffle(const std::vector<std::string>& _deckS) {
    std::size_t reach = std::min(_deck.size(), _deckS.size());
    for (std::size_t index = 0; index < reach; ++index) {
        // Puts the wanted card at index and sends the card that was there to k. With deck 1O 2O 3O
        // and order 3O 1O 2O, the first pass gives 3O 2O 1O and the second 3O 1O 2O. With distinct
        // identifiers the positions already filled are not disturbed. An identifier that is not in
        // the deck moves nothing.
        for (std::size_t k = 0; k < _deck.size(); ++k) {
            if (_deck[k]->CardID == _deckS[index]) {
                Exchange(static_cast<int>(k), static_cast<int>(index));
            }
        }
    }
}

void Deck::ResetWithoutShuffle() {
    Vec2 position = DeckPosition();
    // Only the cards' own state is reset; their order in _deck stays, so the same deal can be
    // repeated.
    for (Card* card : _deck) {
        card->Reset(position);
    }
    deckIndex = 0;
}

void Deck::Reset() {
    ResetWithoutShuffle();
    Shuffle();
}

void Deck::ShowShuffleAnimation() {
    Scene* scene = GetScene();
    if (!scene) {
        return;
    }
    Tweener& tweens = scene->Tweens();
    const auto x = static_cast<float>(Constants::DECK_POSX);
    const auto y = static_cast<float>(Constants::DECK_POSY);
    const Vec3 middle(Design(x + 200.0f, y), 1.0f);
    const Vec3 home(Design(x, y), 1.0f);
    const float step = 2.7f / static_cast<float>(tam);
    for (std::size_t i = 0; i < _deck.size(); ++i) {
        GameObject* o = _deck[i]->Object();
        if (!o) {
            continue;
        }
        // d moves waiting time from the first pause to the second, so cards with a higher index
        // leave the split piles earlier. Card 20 of a 40-card deck has d = 1.35 and takes 0.5 +
        // 1.35 + 0.5 + 1.35 + 0.5 = 4.2 s.
        float d = step * static_cast<float>(i);
        Vec3 split(Design(x + (i % 2 == 0 ? 100.0f : 300.0f), y), 1.0f);
        Sequence seq = tweens.NewSequence();
        seq.Append(tweens.MoveTo(*o, split, 0.5f))
            .AppendInterval(2.7f - d)
            .Append(tweens.MoveTo(*o, middle, 0.5f))
            .AppendInterval(d)
            .Append(tweens.MoveTo(*o, home, 0.5f));
        listSeq.push_back(seq);
    }
}

void Deck::UpdateListSeq() {
    // Going backwards, an erase shifts only entries already visited. The test before the decrement
    // also keeps the unsigned index from wrapping on an empty list.
    for (std::size_t i = listSeq.size(); i-- > 0;) {
        if (!listSeq[i].IsActive()) {
            listSeq.erase(listSeq.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void Deck::PutJoker() {
    if (_deck.empty()) {
        return;
    }
    // Straight after a build with joker scheme 2 the last card is 2J, which this puts at index 6.
    Exchange(6, static_cast<int>(_deck.size()) - 1);
}

void Deck::RunColorPlayer() {
    // The exchanges overlap, so order matters: positions 5 to 9 receive the cards from 8 to 12,
    // while the cards from 5, 6 and 7 end at 11, 12 and 10.
    for (int k = 5; k <= 9; ++k) {
        Exchange(k, k + 3);
    }
}
