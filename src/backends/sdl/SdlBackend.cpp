/*
 * Connects the engine to SDL: window, input, drawing, sound, text measuring and time. Create
 * builds the parts in order of dependence, the window first because its renderer serves the
 * textures, text and drawer. PumpEvents turns SDL events into InputState calls, in pixels with y
 * growing upwards, and notes when the window's contents were lost; WantsRedraw and Draw act on
 * that note. Deadlines, caret timing and audio rest all use the clock of NowSeconds.
 */
#include "backends/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "backends/sdl/SdlAudio.h"
#include "backends/sdl/SdlDrawer.h"
#include "backends/sdl/SdlText.h"
#include "backends/sdl/SdlTextureCache.h"
#include "backends/sdl/SvgRasterPool.h"
#include "platform/Log.h"
#include "platform/SoundClip.h"

namespace {

Key MapKey(SDL_Keycode k) {
    // SDL's letter codes are consecutive, and this relies on Key::A to Key::Z being so too: SDLK_c
    // is SDLK_a + 2 and gives Key::A + 2. The digits work the same way from Num0.
    if (k >= SDLK_a && k <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    }
    switch (k) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
        // The back button of Android acts as Escape.
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_F11:
            return Key::F11;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        default:
            return Key::Unknown;
    }
}

}  // namespace

SdlBackend::SdlBackend(const SdlBackendSettings& settings)
    : resolver_(settings.assetDir,
                settings.dataDir ? std::optional(AssetResolver::UserDeckDir(*settings.dataDir))
                                 : std::nullopt) {}

// Also runs when Create gives up halfway; resetting a pointer that is still empty does nothing.
// The drawer goes before the text and texture objects it was built on.
SdlBackend::~SdlBackend() {
    SDL_StopTextInput();
    // Textures and fonts go before the renderer and SDL itself.
    audio_.reset();
    drawer_.reset();
    text_.reset();
    textures_.reset();
    window_.reset();
}

// Returns null with the reason in `error` when SDL or the window cannot start. Missing sound or a
// missing icon does not stop creation.
std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlBackendSettings& settings,
                                               std::string& error) {
    std::unique_ptr<SdlBackend> b(new SdlBackend(settings));
    if (!b->system_.Ok()) {
        error = b->system_.Error();
        return nullptr;
    }
    b->window_ = SdlWindow::Create(settings.window, error);
    if (!b->window_) {
        return nullptr;
    }
    b->textures_ = std::make_unique<SdlTextureCache>(b->window_->Renderer(), b->resolver_);
    if (!b->window_->Offscreen()) {
        // A window keeps its frame rate while cards are rasterised for a new size; off-screen
        // frames (screenshots) are always drawn at full sharpness.
        b->textures_->SetAsync(true);
    }
    b->text_ = std::make_unique<SdlText>(b->window_->Renderer());
    b->drawer_ = std::make_unique<SdlDrawer>(b->window_->Renderer(), *b->textures_, *b->text_);
    // Redrawing only the changed areas works only if the previous frame is still there to draw
    // over, so it depends on KeepsFrame.
    b->drawer_->SetPartialRedraw(b->window_->KeepsFrame());
    if (b->window_->KeepsFrame()) {
        b->drawer_->KeepRecurringAreas(b->window_->PixelFormat());
    }
    // Created even with audio switched off, so PumpEvents and PlaySound can use it without a null
    // check; until it is started it does nothing.
    b->audio_ = std::make_unique<SdlAudio>(b->resolver_);
    if (settings.audio) {
        b->audio_->Start();
    }
    if (!b->window_->Offscreen()) {
        SDL_StartTextInput();
        if (auto icon = b->resolver_.ResolveImage("Images/AppIcon")) {
            std::ifstream in(*icon, std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (SDL_Surface* s = SvgRasterPool::Rasterise(svg, 128, 128)) {
                b->window_->SetIcon(s);
                SDL_FreeSurface(s);
            }
        }
    }
    return b;
}

Vec2i SdlBackend::ScreenSize() const {
    return {window_->PixelWidth(), window_->PixelHeight()};
}

// SDL counts window points from the top left, while the game uses pixels from the bottom left.
// With 2 pixels per point and a height of 1280 pixels, the point (100, 50) becomes (200, 1180).
Vec2 SdlBackend::ToScreenPixels(float windowX, float windowY) const {
    float px = windowX * window_->PixelsPerPointX();
    float py = windowY * window_->PixelsPerPointY();
    return {px, static_cast<float>(window_->PixelHeight()) - py};
}

// Gives SDL's arbitrary finger ids small numbers. The counter restarts only when the last finger
// lifts, so a slot is not reused while others are down: A gets 0 and B gets 1; if A lifts and C
// touches, C gets 2; once all are up the next finger gets 0 again.
int SdlBackend::TouchSlot(long long fingerId) {
    auto it = touchSlots_.find(fingerId);
    if (it != touchSlots_.end()) {
        return it->second;
    }
    int slot = nextTouchSlot_++;
    touchSlots_[fingerId] = slot;
    return slot;
}

bool SdlBackend::PumpEvents(InputState& input) {
    // The audio's silence timer advances only here, so events have to be pumped regularly, even
    // when nothing is drawn.
    audio_->Update(NowSeconds());
    bool keepRunning = true;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
                // The loop goes on after a quit request, so the remaining events are still
                // delivered before the caller learns of it.
                keepRunning = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also makes mouse events out of touches. They are skipped here, at release
                // and at motion, because the finger events below already report the same touch.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    input.PressMouse(ToScreenPixels(static_cast<float>(e.button.x),
                                                    static_cast<float>(e.button.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    input.ReleaseMouse(ToScreenPixels(static_cast<float>(e.button.x),
                                                      static_cast<float>(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    input.MoveMouse(ToScreenPixels(static_cast<float>(e.motion.x),
                                                   static_cast<float>(e.motion.y)));
                }
                break;
            case SDL_MOUSEWHEEL: {
                float notches = e.wheel.preciseY;
                // With reversed ("natural") scrolling SDL delivers the opposite sign; turning it
                // back keeps positive as away from the user.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    notches = -notches;
                }
                input.ScrollWheel(notches);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touch positions are fractions of the window.
                auto w = static_cast<float>(window_->PixelWidth());
                auto h = static_cast<float>(window_->PixelHeight());
                // On 1280 x 720 pixels a touch at (0.25, 0.25) becomes (320, 540), since SDL
                // measures y from the top.
                Vec2 p{e.tfinger.x * w, (1.0f - e.tfinger.y) * h};
                auto id = static_cast<long long>(e.tfinger.fingerId);
                TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                   : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
                input.SetTouch(TouchSlot(id), p, phase);
                // The slot is released only after the Ended phase has been reported with it.
                if (e.type == SDL_FINGERUP) {
                    touchSlots_.erase(id);
                    if (touchSlots_.empty()) {
                        nextTouchSlot_ = 0;
                    }
                }
                break;
            }
            case SDL_KEYDOWN: {
                Key k = MapKey(e.key.keysym.sym);
                bool altEnter = k == Key::Enter && (e.key.keysym.mod & KMOD_ALT) != 0;
                // Repeats are left out, or holding the key would switch fullscreen back and forth.
                // The key still reaches the game below.
                if ((k == Key::F11 || altEnter) && e.key.repeat == 0) {
                    window_->ToggleFullscreen();
                }
                if (k != Key::Unknown) {
                    input.PressKey(k);
                }
                break;
            }
            case SDL_KEYUP: {
                Key k = MapKey(e.key.keysym.sym);
                if (k != Key::Unknown) {
                    input.ReleaseKey(k);
                }
                break;
            }
            case SDL_TEXTINPUT:
                // One pump may bring several text events, so they are joined in order.
                input.typedText += e.text.text;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // After these events the window may no longer show the last frame, so the next
                    // Draw has to paint all of it.
                    uncovered_ = true;
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
            case SDL_RENDER_TARGETS_RESET:
                // The textures are gone with the device; they are made again on use.
                textures_->Clear();
                // The drawer is built on the text object, so both are replaced, text first. The
                // texture cache is only emptied and stays the same object, which keeps its async
                // setting; the new drawer has lost its settings and needs the same calls as in
                // Create. A change to one of the two places belongs in the other as well.
                text_ = std::make_unique<SdlText>(window_->Renderer());
                drawer_ = std::make_unique<SdlDrawer>(window_->Renderer(), *textures_, *text_);
                drawer_->SetPartialRedraw(window_->KeepsFrame());
                if (window_->KeepsFrame()) {
                    drawer_->KeepRecurringAreas(window_->PixelFormat());
                }
                uncovered_ = true;
                break;
            default:
                break;
        }
    }
    return keepRunning;
}

// Covers reasons to draw that do not come from the game's own frame contents: lost window
// contents, a waiting screenshot, textures put off earlier, and a caret that has changed since it
// was drawn. Draw resets the first two.
bool SdlBackend::WantsRedraw() const {
    return uncovered_ || capture_.has_value() || textures_->Deferred() ||
           drawer_->CaretChanged(NowSeconds());
}

void SdlBackend::Draw(const DrawList& frame) {
    if (uncovered_) {
        drawer_->RedrawAll();
    }
    uncovered_ = false;
    // The cache is told of the new frame before Prefetch and Draw ask it for textures, and
    // Prefetch sees the whole list before the first item is drawn.
    textures_->BeginFrame();
    drawer_->Prefetch(frame);
    drawer_->Draw(frame, NowSeconds());
    if (capture_) {
        captureError_.clear();
        // The picture is read before Present, because the back buffer's contents are undefined
        // afterwards. The request is dropped whether or not saving worked; captureDone_ and
        // captureError_ keep the outcome.
        captureDone_ = window_->SaveScreenshot(*capture_, captureError_);
        capture_.reset();
    }
    window_->Present(drawer_->DrawnAreas());
}

// Only notes the file; the next Draw writes it. A second call before that replaces the first, and
// captureDone_ stays false until then.
void SdlBackend::CaptureNextFrame(std::filesystem::path file) {
    capture_ = std::move(file);
    captureDone_ = false;
}

void SdlBackend::PlaySound(const SoundClip& clip) {
    audio_->Play(clip.path);
}

Vec2 SdlBackend::MeasureText(std::string_view text, float size) const {
    // Without fonts the base class supplies the measure, so layout still gets a size.
    if (!text_->HasFonts()) {
        return Backend::MeasureText(text, size);
    }
    // Label sizes are design pixels; measuring at that pixel size gives design pixels.
    return text_->Measure(text, size, SdlText::Face::Regular);
}

// Reduces a locale name to a two-letter lower-case code: "de_AT.UTF-8" gives "de" and "PT" gives
// "pt". "C" is too short and "POSIX" has a third letter, so both give "en". The casts to unsigned
// char are needed because isalpha and tolower are undefined for negative values.
std::string SdlBackend::LanguageOf(std::string_view locale) {
    if (locale.size() < 2 || !std::isalpha(static_cast<unsigned char>(locale[0])) ||
        !std::isalpha(static_cast<unsigned char>(locale[1]))) {
        return "en";
    }
    if (locale.size() > 2 && std::isalpha(static_cast<unsigned char>(locale[2]))) {
        return "en";  // "C", "POSIX" and three-letter codes
    }
    std::string out;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(locale[0])));
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(locale[1])));
    return out;
}

std::string SdlBackend::SystemLanguage() const {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // SDL lists the preferred language first and ends the list with a null language, so an
        // empty list also falls back to "en". The text is copied into `lang` before the list is
        // freed.
        std::string lang = locales[0].language != nullptr ? LanguageOf(locales[0].language) : "en";
        SDL_free(locales);
        return lang;
    }
    // This is the order of precedence for locale variables. One that is set but empty counts as
    // unset; the first with a value decides, even if it only leads to "en".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(var); v != nullptr && *v != '\0') {
            return LanguageOf(v);
        }
    }
    return "en";
}

bool SdlBackend::OpenURL(std::string_view url) {
    // A string_view need not end in a null character, which SDL_OpenURL needs.
    std::string copy(url);
    if (SDL_OpenURL(copy.c_str()) != 0) {
        Log::Warning(std::string("cannot open the browser: ") + SDL_GetError());
        return false;
    }
    return true;
}

double SdlBackend::NowSeconds() const {
    // The counter's frequency is fixed while the program runs, so it is read once. Its zero point
    // is arbitrary: only differences between two readings mean anything.
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

// `seconds` is a deadline on the NowSeconds clock, not a duration; a past one returns at once. The
// null event leaves whatever arrives in the queue for PumpEvents. With 10.2 ms left it waits up to
// 11 ms; rounding down would turn the last fraction into a wait of 0 and make the caller spin.
void SdlBackend::WaitForInput(double seconds) {
    double left = seconds - NowSeconds();
    if (left > 0.0) {
        // Whole milliseconds, rounded up: waking a little late costs nothing when idle.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(left * 1000.0)));
    }
}

// Takes a deadline on the same clock as WaitForInput, but input does not end this sleep early.
void SdlBackend::SleepUntil(double seconds) {
    // One sleep to the deadline: the kernel wakes the thread within a fraction of a
    // millisecond, where yielding through the last milliseconds kept a core busy every frame.
    double left = seconds - NowSeconds();
    if (left > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
}
