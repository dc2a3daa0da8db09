#pragma once

#include <gtest/gtest.h>

#include "backends/headless/HeadlessDriver.h"
#include "cards/Card.h"
#include "cards/Deck.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"

// A headless scene with the card template and a deck object, stepped at 0.02 s.
class TableFixture : public ::testing::Test {
  protected:
    static constexpr float kDt = 0.02f;

    void SetUp() override {
        d.Registry().Register("Table", [this](Scene& s) {
            ObjectTemplate card;
            card.name = "Card";
            card.sprite = "Images/Cards/Back";
            card.size = {1.23f, 1.86f};
            card.hitRect = Rect{-0.615f, -0.93f, 1.23f, 1.86f};
            card.setup = [](GameObject& o) {
                o.AddBehaviour<Card>().flipSound = o.GetScene().LoadSound("Sounds/flip");
            };
            s.RegisterTemplate(card);
            deck = &s.CreateObject("Deck").AddBehaviour<Deck>();
            deck->CardPrefab = s.GetTemplate("Card");
        });
        d.LoadScene("Table");
        d.Step(0.0f);
        scene = d.CurrentScene();
        back = scene->LoadSprite("Images/Cards/Back");
    }

    // A card object with a face, started (it has run its first frame).
    Card& NewCard(Vec2 at = {0.0f, 0.0f}) {
        GameObject& o = scene->Instantiate(*scene->GetTemplate("Card"), Vec3(at, 0.0f));
        Card& c = *o.GetBehaviour<Card>();
        c.SetCard("5C", scene->LoadSprite("Images/Cards/5C"), 5, "C", at, 48);
        d.Step(0.0f);
        return c;
    }

    // Steps frames of kDt until the card stops animating; returns how many ran.
    int FramesUntilIdle(Card& c, int limit = 1000) {
        int frames = 0;
        while (c.IsAnimate() && frames < limit) {
            d.Step(kDt);
            ++frames;
        }
        return frames;
    }

    HeadlessDriver d;
    Scene* scene = nullptr;
    Deck* deck = nullptr;
    const Sprite* back = nullptr;
};
