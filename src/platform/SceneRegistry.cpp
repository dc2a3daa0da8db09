/*
 * Keeps scene factories in a list searched by exact name; replacing one keeps its place, so names
 * stay unique and in order of first registration.
 */
#include "platform/SceneRegistry.h"

void SceneRegistry::Register(std::string name, SceneFactory factory) {
    for (Entry& e : entries_) {
        if (e.name == name) {
            e.factory = std::move(factory);
            return;
        }
    }
    entries_.push_back({std::move(name), std::move(factory)});
}

// The pointer refers into entries_, so registering a new name may invalidate it.
const SceneFactory* SceneRegistry::Find(std::string_view name) const {
    for (const Entry& e : entries_) {
        if (e.name == name) {
            return &e.factory;
        }
    }
    return nullptr;
}

std::vector<std::string> SceneRegistry::Names() const {
    std::vector<std::string> names;
    for (const Entry& e : entries_) {
        names.push_back(e.name);
    }
    return names;
}
