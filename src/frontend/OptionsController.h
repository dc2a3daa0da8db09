#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frontend/FrontendTexts.h"
#include "platform/Behaviour.h"

class GameObject;
class MenuCameraFit;
class PreferenceStore;

// The options screen ("OptionsScene"). Every control writes its setting through to the store
// with a save as soon as it changes: the sliders from their callbacks, the toggles from a
// comparison made once per frame. The deck size, the joker scheme and the hand ordering are
// groups in which exactly one toggle is on.
class OptionsController : public Behaviour {
  public:
    static constexpr float kVelocityMin = 0.15f;
    static constexpr float kVelocityMax = 1.0f;
    // trunc(value * 10) gives the levels 0 to 5, each over a tenth of the range. Maestro takes
    // the tenth above Extreme, which no earlier slider could store.
    static constexpr float kDifficultyMin = 0.0f;
    static constexpr float kDifficultyMax = 0.59f;
    static constexpr float kCloseMin = 3.0f;
    static constexpr float kCloseMax = 5.0f;

    OptionsController(PreferenceStore& store, std::string privacyPolicyUrl)
        : store_(store), privacyPolicyUrl_(std::move(privacyPolicyUrl)) {}

    void Awake() override;
    void Start() override;
    void Update(float dt) override;

    void ChangeVelocity(float value);
    void ChangeDifficulty(float value);
    void ChangeCloseValue(float value);
    void SetDifficultyName(int _value);
    void SetCloseValueText(int _value);
    void PrivacyPolicy();

    GameObject* velocitySlider = nullptr;
    GameObject* difficultySlider = nullptr;
    GameObject* closeSlider = nullptr;
    GameObject* soundToggle = nullptr;
    GameObject* rankToggle = nullptr;
    GameObject* suitToggle = nullptr;
    GameObject* freeToggle = nullptr;
    GameObject* meldsToggle = nullptr;
    GameObject* colorToggle = nullptr;
    GameObject* toggle40 = nullptr;
    GameObject* toggle48 = nullptr;
    GameObject* nojokersToggle = nullptr;
    GameObject* asJokerToggle = nullptr;
    GameObject* jokersToggle = nullptr;
    GameObject* sixCardsToggle = nullptr;
    // Accessibility, in the order of FrontendTexts::AccessCaptions.
    GameObject* suitMarksToggle = nullptr;
    GameObject* largeTextToggle = nullptr;
    GameObject* reducedMotionToggle = nullptr;
    GameObject* confirmDiscardToggle = nullptr;
    std::int32_t valueSound = 0;
    std::int32_t rankValue = 0;
    std::int32_t suitValue = 0;
    std::int32_t freeValue = 0;
    std::int32_t meldsValue = 0;
    std::int32_t colorValue = 0;
    std::int32_t deckSize = 0;
    std::int32_t typeJoker = 0;
    std::int32_t sixCardsValue = 0;
    std::int32_t suitMarksValue = 0;
    std::int32_t largeTextValue = 0;
    std::int32_t reducedMotionValue = 0;
    std::int32_t confirmDiscardValue = 0;
    GameObject* textDifficulty = nullptr;
    GameObject* closeValueText = nullptr;
    GameObject* privacyButton = nullptr;
    std::array<GameObject*, FrontendTexts::kCaptionCount> options_text{};
    std::string lang;

  private:
    void BuildObjects();
    void PlaceTall(MenuCameraFit& fit);
    void ReadToggles();
    // Stores 1 or 0 when the toggle's state differs from the value last written or read.
    void SyncFlag(const GameObject& toggle, std::int32_t& remembered, std::string_view key);
    void Store(std::string_view key, std::int32_t value);
    bool Spanish() const { return FrontendTexts::IsSpanish(lang); }

    PreferenceStore& store_;
    std::string privacyPolicyUrl_;
    GameObject* title_ = nullptr;
    std::array<GameObject*, FrontendTexts::kAccessCaptionCount> accessToggles_{};
};
