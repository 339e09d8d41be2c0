// WaveGrid: a node whose children are drawn through a rippling 10 x 10 mesh.
//
// The effect is purely visual: boxes and hit tests ignore it. The wave action sets the grid's
// progress; the desktop backend draws the children into an offscreen picture and then through the
// displaced mesh. The grid places its children by pure translation and owns them.
//
//   auto* grid = layer->addChild(engine::WaveGrid::create(), 3);
//   grid->runAction(engine::repeatForever(engine::waves3D(10.0f, {10, 10}, 10, 10.0f)));
#pragma once

#include <memory>

#include "engine/action.hpp"
#include "engine/node.hpp"

namespace engine {

class WaveGrid : public Node {
  public:
    WaveGrid();
    static std::unique_ptr<WaveGrid> create() { return std::make_unique<WaveGrid>(); }

    // Set by the wave action.
    void setWave(Size gridSize, int waves, float amplitude, double progress);
    bool hasWave() const { return hasWave_; }
    Size gridSize() const { return gridSize_; }
    int waves() const { return waves_; }
    float amplitude() const { return amplitude_; }
    double progress() const { return progress_; }
    // The displacement, in design units, of mesh vertex (i, j) at the current progress.
    Vec2 vertexOffset(int i, int j) const;

  private:
    Size gridSize_{10, 10};
    int waves_ = 0;
    float amplitude_ = 0;
    double progress_ = 0;
    bool hasWave_ = false;
};

// A wave over the grid's mesh: `waves` rounds in `duration` seconds, `amplitude` design units.
ActionPtr waves3D(float duration, Size gridSize, int waves, float amplitude);

}  // namespace engine
