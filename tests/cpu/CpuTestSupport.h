/*
 * Tests name cards by CardID and control the computer player's random draws through this support
 * code. CpuTest owns the deck and starts each test with 48 cards and no jokers. UseDeck destroys
 * the previous cards, so pointers from C or Cards do not survive it and hands must be dealt
 * afterwards. Deal also evaluates the hand, so a decision can be asked for at once.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cards/DeckCatalog.h"
#include "cpu/CpuPlayer.h"
#include "platform/RandomSource.h"

// Draws the queued values in order, then 0; counts the draws.
class ScriptedRandom final : public RandomSource {
  public:
    // A queued value is returned as it stands, even outside the range asked for.
    int Range(int minInclusive, int) override {
        ++draws;
        if (values.empty()) {
            return minInclusive;
        }
        const int value = values.front();
        values.pop_front();
        return value;
    }

    std::deque<int> values;
    int draws = 0;
};

// One deck of plain cards, looked up by CardID.
class CpuTest : public ::testing::Test {
  protected:
    void UseDeck(int deckSize, int typeJoker) {
        cards_ = DeckCatalog::MakeCards(deckSize, typeJoker);
        byId_.clear();
        for (auto& card : cards_) {
            byId_[card->CardID] = card.get();
        }
    }

    void SetUp() override { UseDeck(48, 0); }

    Card* C(const std::string& id) {
        auto it = byId_.find(id);
        if (it == byId_.end()) {
            // Fails the test but lets it run on with a null card.
            ADD_FAILURE() << "no card " << id;
            return nullptr;
        }
        return it->second;
    }

    // Space-separated CardIDs.
    CardList Cards(const std::string& ids) {
        CardList list;
        std::istringstream in(ids);
        std::string id;
        while (in >> id) {
            list.push_back(C(id));
        }
        return list;
    }

    // Replaces the hand and evaluates it, as the controller does.
    void Deal(CpuPlayer& cpu, const std::string& ids) {
        cpu.handPlayer = Cards(ids);
        cpu.FindBestPlay();
    }

    static std::string Id(const Card* card) { return card == nullptr ? "none" : card->CardID; }

    std::vector<std::unique_ptr<Card>> cards_;
    std::map<std::string, Card*> byId_;
    ScriptedRandom random_;
};
