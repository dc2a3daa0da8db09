#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Scene;

// Builds a scene in code: registers its templates, creates its objects and attaches its
// controller (created first, so it runs before the objects it creates).
using SceneFactory = std::function<void(Scene&)>;

// Scene factories by name ("MainScene", "GameScene", ...).
class SceneRegistry {
  public:
    // Adds or replaces the factory of a scene name.
    void Register(std::string name, SceneFactory factory);
    const SceneFactory* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    std::vector<std::string> Names() const;

  private:
    struct Entry {
        std::string name;
        SceneFactory factory;
    };
    std::vector<Entry> entries_;
};
