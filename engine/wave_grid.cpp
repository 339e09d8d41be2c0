/*
 * Computes a travelling sine ripple for a mesh. While a Waves3D action runs, each update() passes
 * the wave's settings and progress to setWave(), and vertexOffset() later turns that stored state
 * into one vertex's displacement.
 */
#include "engine/wave_grid.hpp"

#include <cmath>
#include <numbers>

#include "engine/log.hpp"

namespace engine {

WaveGrid::WaveGrid() {
    setIgnoresAnchor(true);
}

void WaveGrid::setWave(Size gridSize, int waves, float amplitude, double progress) {
    gridSize_ = gridSize;
    waves_ = waves;
    amplitude_ = amplitude;
    progress_ = progress;
    hasWave_ = true;
}

Vec2 WaveGrid::vertexOffset(int i, int j) const {
    if (!hasWave_) return {};
    // A whole number of waves ends on the phase it began with, so a repeated action shows no jump.
    const double phase = progress_ * std::numbers::pi * 2.0 * waves_;
    const double along = (double(i) / std::max(1.0f, gridSize_.width) +
                          double(j) / std::max(1.0f, gridSize_.height)) *
                         std::numbers::pi * 2.0;
    const float s = float(std::sin(phase + along)) * amplitude_;
    // Vertex (0, 0) with one wave, amplitude 10 and progress 0.25 has sine 1 and moves by (5, 10).
    return {s * 0.5f, s};
}

namespace {

class Waves3D final : public IntervalAction {
  public:
    Waves3D(double d, Size grid, int waves, float amplitude)
        : IntervalAction(d), grid_(grid), waves_(waves), amplitude_(amplitude) {}
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        // Null for any other node type; update() then skips setWave().
        node_ = dynamic_cast<WaveGrid*>(t);
        if (!node_)
            log("the wave effect was run on a node that is not a wave grid; it does nothing");
    }
    void update(double t) override {
        if (target_ && node_) node_->setWave(grid_, waves_, amplitude_, t);
    }

  private:
    Size grid_;
    int waves_;
    float amplitude_;
    WaveGrid* node_ = nullptr;
};

}  // namespace

ActionPtr waves3D(float duration, Size gridSize, int waves, float amplitude) {
    return std::make_shared<Waves3D>(duration, gridSize, waves, amplitude);
}

}  // namespace engine
