// The frame's kernel tables, one per path this build holds, indexed by path, and the
// picked one.
#include "app/frame_internal.h"

static constexpr FrameKernels frame_tables[] = {
    {.path = FRAME_REFERENCE, .water = frame_water_reference, .wrap = frame_wrap_reference, .overlay = frame_overlay_reference},
    {.path = FRAME_FUSED, .water = frame_water_fused, .wrap = frame_wrap_fused, .overlay = frame_overlay_fused},
#if OMBREL_X86_VECTOR
    {.path = FRAME_VECTOR, .water = frame_water_vector, .wrap = frame_wrap_vector, .overlay = frame_overlay_vector},
#endif
};
static_assert([] {
    for (int path = 0; path < int(sizeof frame_tables / sizeof frame_tables[0]); ++path)
        if (frame_tables[path].path != path)
            return false;
    return true;
}());

FramePath frame_best_path()
{
    return vector_has_avx2() ? FRAME_VECTOR : FRAME_FUSED;
}

const FrameKernels& frame_kernels_for(FramePath path)
{
    const FramePath best = frame_best_path();
    return frame_tables[path < best ? path : best];
}

static const FrameKernels* frame_picked = &frame_kernels_for(frame_best_path());

FramePath frame_select_path(FramePath path)
{
    frame_picked = &frame_kernels_for(path);
    return frame_picked->path;
}

FramePath frame_selected_path() { return frame_picked->path; }

const FrameKernels& frame_kernels() { return *frame_picked; }
