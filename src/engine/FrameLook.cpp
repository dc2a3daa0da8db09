/*
 * Folds a draw list into one 64-bit number by feeding its values, in a fixed order, through a
 * running hash. FrameLook adds the screen and then each pass with its camera, and AddObject adds
 * the objects of that pass in drawing order. Because each step mixes the new value into the result
 * so far, swapping two objects changes the look as well.
 */
#include "engine/FrameLook.h"

#include <bit>
#include <string_view>

#include "platform/GameObject.h"
#include "platform/Sprite.h"

namespace {

// 64-bit FNV-1a, numbers taken a whole word at a time (the look is only compared within a run).
class Hash {
  public:
    void Add(std::uint64_t v) { h_ = (h_ ^ v) * 0x100000001b3ull; }
    // Hashes the exact bits, so 0.0 and -0.0 count as different; at worst that costs one extra
    // drawing.
    void Add(float v) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
    void Add(int v) { Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
    void Add(bool v) { Add(static_cast<std::uint64_t>(v ? 1 : 0)); }
    void Add(std::string_view s) {
        // The length goes first to keep neighbouring texts apart: "ab" then "c" must not hash like
        // "a" then "bc".
        Add(static_cast<std::uint64_t>(s.size()));
        for (char c : s) {
            h_ = (h_ ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        }
    }
    void Add(Color c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void Add(Rect r) {
        Add(r.x);
        Add(r.y);
        Add(r.width);
        Add(r.height);
    }
    std::uint64_t Value() const { return h_; }

  private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// What every widget shows of the pointer and the keyboard.
template <class Widget>
void AddWidgetState(Hash& h, const Widget& w) {
    h.Add(w.interactable);
    h.Add(w.hovered);
    h.Add(w.pressed);
    h.Add(w.focused);
}

void AddObject(Hash& h, const GameObject& o) {
    // Tells apart two objects that agree in everything else.
    h.Add(o.CreationIndex());
    h.Add(o.position.x);
    h.Add(o.position.y);
    h.Add(o.scale.x);
    h.Add(o.scale.y);
    h.Add(o.rotation);
    h.Add(o.size.x);
    h.Add(o.size.y);
    h.Add(o.color);
    // The dash marks an object without a sprite.
    h.Add(o.sprite != nullptr ? std::string_view(o.sprite->path) : std::string_view("-"));
    h.Add(o.hasHitRect);
    h.Add(o.hitRect);
    if (o.label) {
        h.Add(o.label->text);
        h.Add(o.label->size);
        h.Add(o.label->color);
        h.Add(static_cast<int>(o.label->alignment));
    }
    if (o.button) {
        const Button& b = *o.button;
        // A button adds CanClick() where the other widgets add their interactable flag.
        h.Add(b.CanClick());
        h.Add(b.hovered);
        h.Add(b.pressed);
        h.Add(b.focused);
    }
    if (o.slider) {
        const Slider& s = *o.slider;
        h.Add(s.NormalizedValue());
        AddWidgetState(h, s);
    }
    if (o.toggle) {
        const Toggle& t = *o.toggle;
        h.Add(t.IsOn());
        AddWidgetState(h, t);
    }
    if (o.inputField) {
        const InputField& f = *o.inputField;
        h.Add(f.Text());
        h.Add(f.textColor);
        h.Add(f.textSize);
        AddWidgetState(h, f);
    }
}

}  // namespace

std::uint64_t FrameLook(const DrawList& frame) {
    Hash h;
    h.Add(frame.screen.x);
    h.Add(frame.screen.y);
    for (const DrawList::Pass& pass : frame.passes) {
        const Camera& c = pass.camera;
        h.Add(c.orthographicSize);
        h.Add(c.viewport);
        h.Add(c.depth);
        h.Add(static_cast<int>(c.clearFlags));
        h.Add(c.clearColor);
        h.Add(pass.position.x);
        h.Add(pass.position.y);
        // The count marks where one pass ends and the next begins; pass.first is left out because
        // it follows from the counts before it.
        h.Add(pass.count);
        for (int i = pass.first; i < pass.first + pass.count; ++i) {
            AddObject(h, *frame.objects[static_cast<std::size_t>(i)]);
        }
    }
    return h.Value();
}
