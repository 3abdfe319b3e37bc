#pragma once

// Drawing into surfaces: draw contexts, shaders, textured quads and primitives.
//
// A draw context holds a model-view transform (identity by default), either a shader or textures (a
// texture array), and flags. Vertices go through the model-view transform (row vectors: p' = p × M,
// then divided by w') into surface pixels.
//
// What a draw produces, per covered pixel:
//   - a solid-colour shader: its colour;
//   - textures without a shader: texture 0, sampled nearest or linear as its array says;
//   - the composite shader: every texture sampled at the same (u, v), each one "over" the ones before
//     it (premultiplied), texture 0 at the bottom;
//   - the mask shader (KMShaderCreateWithString): texture 0 with its alpha multiplied by texture 1's,
//     kept premultiplied (colour and alpha scaled together).
// With flag 1 or 2 the result is blended "over" what the surface holds; without either it replaces the
// covered pixels. Axis-aligned quads cover the pixels whose centres lie inside them (hard edges);
// other shapes are antialiased. Lines are one surface pixel wide whatever the transform.

#include "KMTypes.h"

enum : uint32_t {
    kKMDrawFlag_BlendOverPremultiplied = 1,
    kKMDrawFlag_BlendOver = 2,
    kKMDrawFlag_Reserved10000 = 0x10000, // accepted, no effect
};

// Primitive kinds of KMSurfaceDrawPrimitive.
enum : uint32_t {
    kKMPrimitive_Quad = 2,          // filled quadrilaterals, 4 vertices each
    kKMPrimitive_LineStrip = 0x200, // open polyline
    kKMPrimitive_LineLoop = 0x201,  // closed polyline
};

// --- shaders
// Solid colour; the colour is parameter 0 (straight, not premultiplied).
KMShaderRef KMCreateShader_SolidColor(KMRGBA color);
// Premultiplied "over" of all the context's textures, texture 0 at the bottom.
KMShaderRef KMCreateCompositeShader_OverOp_Premult();
// A shader from fragment-program text. Only the mask program (colour of texture 0, alpha × texture
// 1's alpha) is understood; any other text is refused with kKMErrorUnsupportedProgram. Whitespace in
// the text does not matter. `length` is the text's length in bytes; the two integer arguments are
// accepted and not used.
KMShaderRef KMShaderCreateWithString(const char* program, size_t length, int32_t argument1, int32_t argument2,
                                     KMError* error);
// Sets an RGBA parameter (index 0: the solid colour). Other indexes and shaders are ignored.
void KMShaderSetParameterRGBA(KMShaderRef shader, uint32_t index, KMRGBA value);
KMShaderRef KMShaderRetain(KMShaderRef shader);
void KMShaderRelease(KMShaderRef shader);

// --- draw contexts
KMDrawContextRef KMDrawContextCreate();
// Autoreleased contexts (into the thread's current pool) holding one texture (linear sampling) or
// several (in order). The last argument is not used and may be null.
KMDrawContextRef KMDrawContextWithTexture(KMTextureRef texture, const void* unused = nullptr);
KMDrawContextRef KMDrawContextWithTexturesAndCount(const KMTextureRef* textures, uint32_t count,
                                                   const void* unused = nullptr);
void KMDrawContextSetTextureArray(KMDrawContextRef context, KMTextureArrayRef array);
void KMDrawContextSetShader(KMDrawContextRef context, KMShaderRef shader);
void KMDrawContextSetFlags(KMDrawContextRef context, uint32_t flags);
uint32_t KMDrawContextGetFlags(KMDrawContextRef context);
// Copies the transform's matrix into the context; null sets the identity.
void KMDrawContextSetModelViewTransform(KMDrawContextRef context, KMTransform3DRef transform);
KMDrawContextRef KMDrawContextRetain(KMDrawContextRef context);
void KMDrawContextRelease(KMDrawContextRef context);

// --- geometry
// Fills 16 doubles: the four corners of `position` as (x, y, u, v), clockwise from the top left, with
// the texture coordinates taken from the matching corners of `texture` (often KMUnitRect).
void KMSetQuadVerticesXYUV(double* vertices, KMRect position, KMRect texture);

// Draws the context's texture (or shader) over the quad of 16 doubles from KMSetQuadVerticesXYUV.
void KMSurfaceDrawTexturedQuad(KMSurfaceRef surface, const double* vertices, KMDrawContextRef context);

// Draws `count` vertices of four doubles as `kind`. Every vertex is placed at (x, y, 0, 1) through the
// model-view transform; with textures in the context its last two doubles are (u, v), otherwise z and w
// (callers pass 0 and 1, or 0 and 0) are not used. `vertexFlag` (1 for most callers, 0 for some) is
// accepted and does not change the drawing.
void KMSurfaceDrawPrimitive(KMSurfaceRef surface, uint32_t kind, const double* vertices, uint32_t count,
                            int32_t vertexFlag, KMDrawContextRef context);
