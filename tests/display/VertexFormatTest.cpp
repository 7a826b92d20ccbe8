/*
 * Checks the vertex size and the text that a format derives from its attribute bits and its packed
 * texture-set word.
 */
#include "display/device/VertexFormat.h"

#include <gtest/gtest.h>

TEST(VertexFormat, SizesAndDescriptions)
{
    struct Case {
        VertexFormat format;
        DWORD size;
        const char* text;
    };
    // Sizes add four bytes per coordinate. For the tangent row, 12 + 12 + 12 + 4 + 16 = 56.
    const Case cases[] = {
        // The immediate-mode buffer's format.
        {{VfPosition | VfNormal | VfDiffuse, 2}, 36, "vertex normal diffuse texture2d0 "},
        {{VfPosition | VfNormal | (2 << VfBlendShift), 2}, 40, "vertex blend2 normal texture2d0 "},
        {{VfPosition | VfNormal | VfPointSize | VfDiffuse, 2}, 40, "vertex normal pointSize diffuse texture2d0 "},
        {{VfHomogeneous | VfSpecular, 0}, 20, "homogeneousVertex specular "},
        {{VfPosition | VfTangent | VfBinormal, 1 | (4 << 3)}, 56, "vertex tangent binormal texture1d0 texture4d1 "},
        {{0, 0}, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.format.GetVertexSize(), c.size) << c.text;
        EXPECT_EQ(c.format.ToString(), c.text);
    }
}

TEST(VertexFormat, SetsEndAtTheFirstEmptyOneButAllCountInTheSize)
{
    // Set 1 is empty, so the count stops at 1, yet set 2 still adds its 12 bytes and appears in
    // the text.
    const VertexFormat format{VfPosition, 2 | (0 << 3) | (3 << 6)};
    EXPECT_EQ(format.TextureSetCount(), 1u);
    EXPECT_EQ(format.GetVertexSize(), 12u + 8u + 12u);
    EXPECT_EQ(format.ToString(), "vertex texture2d0 texture3d2 ");
}
