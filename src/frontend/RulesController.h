#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/ScrollRange.h"
#include "platform/Behaviour.h"

class GameObject;
class HomePanel;
class MenuCameraFit;
class PreferenceStore;

// The rules screen ("RulesScene"): the rules in Spanish (`es_text`) and in English
// (`en_text`), one of them shown by the stored language. The text scrolls with the mouse
// wheel, by dragging, with the Up and Down keys, a page at a time with PageUp and PageDown,
// and to either end with Home and End; lines outside the reading area hide. A tall window shows
// the same text wrapped to a narrow column (`es_tall_text`, `en_tall_text`).
class RulesController : public Behaviour {
  public:
    // The reading area on the design screen, in world units. A taller window gets a taller
    // area: its top and bottom keep these distances to the window's edges.
    static constexpr float kViewTop = 2.25f;
    static constexpr float kViewBottom = -2.95f;
    static constexpr float kTextLeft = -4.85f;
    static constexpr float kTextWidth = 9.5f;
    static constexpr float kLineStep = 0.34f;  // Up/Down and one wheel notch move this far
    // On a tall window the text is wrapped to the narrower column, which the camera draws larger.
    static constexpr float kTallTextLeft = -2.8f;
    static constexpr float kTallTextWidth = 5.3f;

    explicit RulesController(PreferenceStore& store) : store_(store) {}

    void Awake() override;
    void Start() override;
    void Update(float dt) override;

    // The dialog whose showing pauses scrolling; optional.
    void SetHomePanel(const HomePanel* panel) { homePanel_ = panel; }
    const ScrollRange& Scroll() const { return scroll_; }
    float ViewTop() const { return viewTop_; }
    float ViewBottom() const { return viewBottom_; }

    GameObject* es_text = nullptr;
    GameObject* en_text = nullptr;
    GameObject* es_tall_text = nullptr;
    GameObject* en_tall_text = nullptr;
    std::string lang;

  private:
    struct Line {
        GameObject* object = nullptr;
        float top = 0.0f;  // distance below the top of the content
        float height = 0.0f;
    };
    struct Column {
        GameObject* parent = nullptr;
        std::vector<Line> lines;
        float height = 0.0f;
    };

    // The lines of one language, wrapped to `width` from `left`, under a new object `name`.
    Column BuildColumn(std::string_view name, bool spanish, float left, float width);
    void ShowColumn();
    void HandleInput();
    // Sizes the reading area to the window.
    void FitView();
    void Place();

    PreferenceStore& store_;
    const HomePanel* homePanel_ = nullptr;
    Column es_;
    Column en_;
    Column esTall_;
    Column enTall_;
    Column* shown_ = nullptr;
    ScrollRange scroll_;
    GameObject* thumb_ = nullptr;
    GameObject* title_ = nullptr;
    GameObject* panel_ = nullptr;
    GameObject* track_ = nullptr;
    MenuCameraFit* fit_ = nullptr;
    float viewTop_ = kViewTop;
    float viewBottom_ = kViewBottom;
    float fittedHalfHeight_ = 0.0f;
    bool fittedTall_ = false;
    bool dragging_ = false;
    float dragY_ = 0.0f;
    float placedOffset_ = -1.0f;
};
