// The frame's kernel tables, one per path this build holds, indexed by path, and the
// picked one.
#include "app/frame_internal.h"

// The order must match the values of FramePath, as the functions below cast between path and
// index. The build-dependent entry stands last, so the portable ones keep indexes 0 and 1.
static constexpr FrameKernels frame_tables[] = {
    {.needs = VECTOR_PORTABLE, .whole_frame = true, .reads_columns = false,
     .water = frame_water_reference, .wrap = frame_wrap_reference, .overlay = frame_overlay_reference},
    {.needs = VECTOR_PORTABLE, .whole_frame = false, .reads_columns = false,
     .water = frame_water_fused, .wrap = frame_wrap_fused, .overlay = frame_overlay_fused},
#if OMBREL_X86_VECTOR
    {.needs = VECTOR_AVX2, .whole_frame = false, .reads_columns = true,
     .water = frame_water_vector, .wrap = frame_wrap_vector, .overlay = frame_overlay_vector},
#elif OMBREL_WASM_VECTOR
    {.needs = VECTOR_WASM128, .whole_frame = false, .reads_columns = false,
     .water = frame_water_wasm, .wrap = frame_wrap_wasm, .overlay = frame_overlay_wasm},
#endif
};

// The one picker behind the functions below: what frame_select_path picks is what frame_kernels
// then gives.
static VectorKernels frame_picker(frame_tables);

FramePath frame_best_path() { return FramePath(frame_picker.best()); }

FramePath frame_select_path(FramePath path) { return FramePath(frame_picker.select(path)); }

FramePath frame_selected_path() { return FramePath(frame_picker.selected()); }

// A reference rather than a copy, as FrameJob keeps its kernels by pointer.
const FrameKernels& frame_kernels() { return frame_picker.picked(); }
