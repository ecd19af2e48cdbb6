#pragma once
// The exported interface of the image library Quor105. Programs include this header only.

// Image core
#include "core/base_image.h"
#include "core/byte_order.h"
#include "core/color_space.h"
#include "core/color_values.h"
#include "core/colormap.h"
#include "core/colormap_exports.h"
#include "core/cpu_features.h"
#include "core/crt_random.h"
#include "core/dib_types.h"
#include "core/file_handle.h"
#include "core/file_primitives.h"
#include "core/fixed_colormaps.h"
#include "core/geometry.h"
#include "core/global_memory.h"
#include "core/image.h"
#include "core/image_exports.h"
#include "core/image_file.h"
#include "core/image_file_exports.h"
#include "core/image_info.h"
#include "core/in_out_data.h"
#include "core/input_data.h"
#include "core/lookup_tables.h"
#include "core/monitor.h"
#include "core/ordered_colormaps.h"
#include "core/output_data.h"
#include "core/status.h"
#include "core/vfile.h"
#include "core/xstring.h"

// Compositing and geometry
#include "compose/blend_bg_image.h"
#include "compose/composite_image.h"
#include "compose/div255.h"
#include "compose/interpolation.h"
#include "compose/j_composite_image.h"
#include "compose/mirror_image.h"
#include "compose/quarter_turn.h"
#include "compose/resize_image.h"
#include "compose/scale_rotate_image.h"
#include "compose/tone_adjust.h"
#include "compose/tone_maps.h"
#include "compose/warp_image.h"
#include "compose/warp_points.h"

// File formats

// Effects and edge analysis
#include "effects/linear_eqi.h"
