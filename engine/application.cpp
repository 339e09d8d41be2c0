/*
 * Keeps one process-wide pointer to the live application object: the constructor sets it,
 * instance() reads it and the destructor clears it.
 */
#include "engine/application.hpp"

#include <cassert>

namespace engine {
namespace {
Application* current = nullptr;
}

Application::Application() {
    assert(!current && "only one application object may exist at a time");
    current = this;
}

Application::~Application() {
    if (current == this) current = nullptr;
}

Application* Application::instance() {
    return current;
}

}  // namespace engine
