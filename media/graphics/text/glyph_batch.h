#pragma once
// A string's glyph parts written straight into the device's vertex batch.
#include "media/graphics/graphs/d3d_graph_draw.h"

namespace zelvo {

// The parts, drawn transparent and modulated by their tints, exactly as G_D3D_BlitGraphParts queues
// them (the same vertices in the same batches), with each cache graph's piece and texture looked up
// once and each quad's six vertices written in place. The parts' graphs are the one-piece cache graphs
// of a font; a batch holding any other goes through G_D3D_BlitGraphParts. 0, or -1 as that returns.
int G_D3D_DrawGlyphParts(const GraphPartDraw* parts, int count);

}  // namespace zelvo
