// The well's frame grid, compiled in as the runs of its pixels.
#pragma once

#include "render/canvas.h"

namespace zalmo::ui {

// The stencil render::TraceSetka() traces, made by zalmo_embed_setka at build time.
render::Stencil CompiledSetka();

}  // namespace zalmo::ui
