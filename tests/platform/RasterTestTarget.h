#pragma once

// Tiny render targets and draw states for the rasteriser's pixel tests.

#include "platform/raster/RasterState.h"
#include "platform/raster/Rasterizer.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace RasterTest {

// A 32-bit colour target of w by h pixels, cleared to one colour.
struct ColorTarget {
    int width, height;
    std::vector<std::uint32_t> pixels;

    ColorTarget(int w, int h, std::uint32_t clear = 0) : width(w), height(h), pixels(w * h, clear) {}

    Raster::PixelView View(D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        return {reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, width, height, format};
    }

    std::uint32_t At(int x, int y) const { return pixels[y * width + x]; }

    // The pixels, row by row, as characters: '#' for pixels of the given colour, '.' others.
    std::string Mask(std::uint32_t color) const
    {
        std::string s;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                s += At(x, y) == color ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

inline Raster::Color Rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

inline Raster::Vertex Screen(float x, float y, Raster::Color diffuse = Rgba(1, 1, 1), float u = 0, float v = 0,
                             float z = 0, float rhw = 1)
{
    Raster::Vertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.w = rhw;
    vertex.diffuse = diffuse;
    vertex.texCoords[0][0] = u;
    vertex.texCoords[0][1] = v;
    return vertex;
}

// A draw state for pre-transformed vertices that writes the diffuse colour, no culling.
inline Raster::DrawState FlatState(Raster::PixelView color)
{
    Raster::DrawState s;
    s.options.pretransformed = true;
    s.options.cull = Raster::Cull::None;
    s.options.viewport = {0, 0, color.width, color.height, 0, 1};
    s.stages[0].colorOp = Raster::TextureOp::SelectArg1;
    s.stages[0].colorArg1 = Raster::TextureArg::Diffuse;
    s.stages[0].alphaOp = Raster::TextureOp::SelectArg1;
    s.stages[0].alphaArg1 = Raster::TextureArg::Diffuse;
    s.color = color;
    return s;
}

// Two triangles of a screen rectangle, both wound clockwise, with u, v from 0 to 1.
inline std::vector<Raster::Vertex> Rectangle(float x0, float y0, float x1, float y1, Raster::Color c = Rgba(1, 1, 1))
{
    return {Screen(x0, y0, c, 0, 0), Screen(x1, y0, c, 1, 0), Screen(x1, y1, c, 1, 1),
            Screen(x0, y0, c, 0, 0), Screen(x1, y1, c, 1, 1), Screen(x0, y1, c, 0, 1)};
}

inline void DrawList(const Raster::DrawState& s, const std::vector<Raster::Vertex>& v)
{
    Raster::Rasterizer r;
    r.Draw(s, Raster::Primitive::TriangleList, static_cast<unsigned>(v.size() / 3), v);
}

} // namespace RasterTest
