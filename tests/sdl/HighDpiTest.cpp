// On a display with a scale factor the window's drawable has twice the pixels of its size in
// points, and the scene is drawn into those pixels. Off-screen, the same frame at twice the
// pixels must be the 1x frame at the pixel density: scaled down it matches the 1x frame, and
// it carries finer detail than the 1x frame blown up (cards and texts are not enlarged).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "SdlTestSupport.h"
#include "engine/Engine.h"
#include "frontend/DeckPreviewScene.h"
#include "platform/Scene.h"

namespace {

struct Frame {
    int w = 0;
    int h = 0;
    std::vector<float> grey;  // luminance, row by row
    float At(int x, int y) const { return grey[static_cast<std::size_t>(y * w + x)]; }
};

Frame DrawPreview(int w, int h) {
    Frame f;
    auto backend = MakeOffscreenBackend(w, h);
    if (!backend) {
        return f;
    }
    Engine engine(*backend);
    engine.Registry().Register(DeckPreviewScene::kName,
                               [](Scene& s) { DeckPreviewScene::Build(s, {}); });
    engine.LoadScene(DeckPreviewScene::kName);
    engine.Frame(1.0f / 60.0f);
    engine.Frame(1.0f / 60.0f);
    SDL_Surface* s = backend->Window().ReadPixels();  // RGBA32
    if (s == nullptr) {
        return f;
    }
    f.w = s->w;
    f.h = s->h;
    f.grey.resize(static_cast<std::size_t>(f.w * f.h));
    for (int y = 0; y < f.h; ++y) {
        const auto* row =
            static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < f.w; ++x) {
            f.grey[static_cast<std::size_t>(y * f.w + x)] =
                0.3f * row[x * 4] + 0.59f * row[x * 4 + 1] + 0.11f * row[x * 4 + 2];
        }
    }
    SDL_FreeSurface(s);
    return f;
}

// Sum of the differences between neighbours: how much fine detail a frame holds.
double Detail(const Frame& f) {
    double sum = 0.0;
    for (int y = 0; y + 1 < f.h; ++y) {
        for (int x = 0; x + 1 < f.w; ++x) {
            sum += std::fabs(f.At(x + 1, y) - f.At(x, y)) + std::fabs(f.At(x, y + 1) - f.At(x, y));
        }
    }
    return sum;
}

TEST(HighDpiTest, TwiceThePixelsDrawTheSameFrameAtTheirOwnDensity) {
    Frame one = DrawPreview(1136, 640);
    Frame two = DrawPreview(2272, 1280);
    ASSERT_EQ(one.w, 1136);
    ASSERT_EQ(two.w, 2272);

    // The same picture: averaged over blocks of 8x8 pixels of the 1x frame (16x16 of the 2x
    // one), which hides where each frame rounds an edge to its own pixels, the two agree.
    const int block = 8;
    double difference = 0.0;
    int blocks = 0;
    for (int by = 0; by + block <= one.h; by += block) {
        for (int bx = 0; bx + block <= one.w; bx += block) {
            double a = 0.0;
            double b = 0.0;
            for (int y = by; y < by + block; ++y) {
                for (int x = bx; x < bx + block; ++x) {
                    a += one.At(x, y);
                    b += (two.At(2 * x, 2 * y) + two.At(2 * x + 1, 2 * y) +
                          two.At(2 * x, 2 * y + 1) + two.At(2 * x + 1, 2 * y + 1)) /
                         4.0;
                }
            }
            difference += std::fabs(a - b) / (block * block);
            ++blocks;
        }
    }
    EXPECT_LT(difference / blocks, 2.5) << "grey levels of 255";

    // Blown up, the 1x frame has each detail twice as wide: half the neighbour differences
    // per pixel length. The 2x frame drawn at its density has clearly more.
    Frame up{two.w, two.h, std::vector<float>(two.grey.size())};
    for (int y = 0; y < two.h; ++y) {
        for (int x = 0; x < two.w; ++x) {
            up.grey[static_cast<std::size_t>(y * two.w + x)] = one.At(x / 2, y / 2);
        }
    }
    double sharp = Detail(two);
    double blurred = Detail(up);
    EXPECT_GT(sharp, 1.25 * blurred) << "detail at 2x " << sharp << ", 1x blown up " << blurred;
}

}  // namespace
