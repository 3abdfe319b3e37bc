/*
 * Implements drawing into surfaces: ref-counted shader and draw-context objects, plus a software
 * rasteriser built on pixman, with cairo for lines. The public draw calls check their arguments
 * and pass each vertex through the context's model-view matrix into device points. drawContextQuad
 * then picks the sources: a solid colour or the context's textures. drawMappedQuad solves the
 * device-to-texel affine map. drawQuad either composites a pixel-centre rectangle, in bands on
 * worker threads, or rasterises an antialiased triangle mask. With the composite or mask shader,
 * each texture is first drawn into its own box-sized layer, the layers are combined into layer 0,
 * and that layer is then laid onto the surface.
 */
#include "KMDrawing.h"

#include "KMObjectsPrivate.h"
#include "KMParallel.h"
#include "KMPool.h"
#include "ZWLog.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <pixman.h>
#include <vector>

// --- shaders

namespace {

// The mask program, compared without whitespace.
const char kMaskProgram[] = "!!ARBfp1.0TEMP t1, t2;  TEX t1, fragment.texcoord[0], texture[0], RECT;  TEX t2, "
                            "fragment.texcoord[1], texture[1], RECT;  MOV result.color, t1;MUL result.color.a, "
                            "t1.a, t2.a;END";

// Copies `length` bytes of text, dropping spaces, tabs, CR and LF, so two program texts compare
// equal whatever their layout; "MOV  a,\n b" becomes "MOVa,b". The length bounds the read, so the
// text need not be NUL-terminated.
QByteArray withoutWhitespace(const char* text, size_t length)
{
    QByteArray out;
    out.reserve(qsizetype(length));
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            out.append(c);
    }
    return out;
}

} // namespace

// The colour is stored straight, as given; solidSource premultiplies it only at draw time.
KMShaderRef KMCreateShader_SolidColor(KMRGBA color)
{
    auto* shader = new _KMShader(_KMShader::Program::SolidColor);
    shader->color = color;
    return shader;
}

// The shader has no parameters; drawContextQuad picks its behaviour from the program kind alone.
KMShaderRef KMCreateCompositeShader_OverOp_Premult()
{
    return new _KMShader(_KMShader::Program::CompositeOver);
}

// Exactly one program text is recognised; both integer arguments are ignored, and failures are
// reported through KMFail with a null return.
KMShaderRef KMShaderCreateWithString(const char* program, size_t length, int32_t, int32_t, KMError* error)
{
    if (!program) {
        KMFail(error, kKMErrorInvalidArgument, QStringLiteral("KMShaderCreateWithString: no program text"));
        return nullptr;
    }
    // Built once, on the first call; sizeof − 1 leaves out the array's terminating NUL.
    static const QByteArray mask = withoutWhitespace(kMaskProgram, sizeof(kMaskProgram) - 1);
    // Any other text, even one differing only in letter case, is refused.
    if (withoutWhitespace(program, length) != mask) {
        KMFail(error, kKMErrorUnsupportedProgram,
               QStringLiteral("KMShaderCreateWithString: unsupported fragment program"));
        return nullptr;
    }
    return new _KMShader(_KMShader::Program::Mask);
}

// Only index 0 on a SolidColor shader changes anything; a null shader, another index or another
// program is silently ignored.
void KMShaderSetParameterRGBA(KMShaderRef shader, uint32_t index, KMRGBA value)
{
    if (shader && index == 0 && shader->program == _KMShader::Program::SolidColor)
        shader->color = value;
}

// Returns its argument so that a retain can be chained into an assignment.
KMShaderRef KMShaderRetain(KMShaderRef shader)
{
    KMObjectRetain(shader);
    return shader;
}

void KMShaderRelease(KMShaderRef shader)
{
    KMObjectRelease(shader);
}

// --- draw contexts

_KMDrawContext::~_KMDrawContext()
{
    // The context drops the references it took on its shader and texture array.
    KMObjectRelease(shader);
    KMObjectRelease(textures);
}

// An empty context with no textures and no shader; unlike the texture variants below, it is not
// autoreleased.
KMDrawContextRef KMDrawContextCreate()
{
    return new _KMDrawContext;
}

KMDrawContextRef KMDrawContextWithTexture(KMTextureRef texture, const void* unused)
{
    // The parameter's own address serves as a one-element texture array.
    return KMDrawContextWithTexturesAndCount(&texture, 1, unused);
}

KMDrawContextRef KMDrawContextWithTexturesAndCount(const KMTextureRef* textures, uint32_t count, const void*)
{
    auto* context = new _KMDrawContext;
    // The textures keep their order, and texture 0 is the bottom layer when a shader combines
    // them.
    context->textures = KMTextureArrayCreateWithTextures(textures, count);
    // The context is put into the current thread's pool, so a caller that keeps it past the pool's
    // drain must retain it.
    return KMPoolAutorelease(KMPoolCurrentForThread(), context);
}

void KMDrawContextSetTextureArray(KMDrawContextRef context, KMTextureArrayRef array)
{
    if (!context)
        return;
    // The new array is retained before the old one is released, so setting the array a context
    // already holds never lets it reach zero in between.
    KMObjectRetain(array);
    KMObjectRelease(context->textures);
    context->textures = array;
}

void KMDrawContextSetShader(KMDrawContextRef context, KMShaderRef shader)
{
    if (!context)
        return;
    // Same retain-before-release order as for texture arrays, so setting the current shader again
    // is harmless.
    KMObjectRetain(shader);
    KMObjectRelease(context->shader);
    context->shader = shader;
}

void KMDrawContextSetFlags(KMDrawContextRef context, uint32_t flags)
{
    // Flags are stored whole; drawing tests only bits 1 and 2 (blend over), and other bits have no
    // effect.
    if (context)
        context->flags = flags;
}

uint32_t KMDrawContextGetFlags(KMDrawContextRef context)
{
    // A null context reads as flags 0, which means replace mode.
    return context ? context->flags : 0;
}

void KMDrawContextSetModelViewTransform(KMDrawContextRef context, KMTransform3DRef transform)
{
    if (context)
        context->modelView = transform ? transform->matrix : KMIdentity4x4Matrix;
}

KMDrawContextRef KMDrawContextRetain(KMDrawContextRef context)
{
    KMObjectRetain(context);
    return context;
}

void KMDrawContextRelease(KMDrawContextRef context)
{
    KMObjectRelease(context);
}

// Order: top-left, top-right, bottom-right, bottom-left. With p = {10, 20, 30, 40} and t = {0, 0,
// 1, 1} it writes (10,20,0,0), (40,20,1,0), (40,60,1,1), (10,60,0,1).
void KMSetQuadVerticesXYUV(double* v, KMRect p, KMRect t)
{
    if (!v)
        return;
    const double quad[16] = {
        p.x,       p.y,       t.x,       t.y,       //
        p.x + p.w, p.y,       t.x + t.w, t.y,       //
        p.x + p.w, p.y + p.h, t.x + t.w, t.y + t.h, //
        p.x,       p.y + p.h, t.x,       t.y + t.h, //
    };
    std::memcpy(v, quad, sizeof quad);
}

// --- rasterising

namespace {

struct Point2 {
    double x;
    double y;
};

// Device → texel affine map: s = a·x + b·y + c, t = d·x + e·y + f.
struct Affine {
    double a, b, c, d, e, f;
};

// Relative tolerance of 1e-7 times the larger magnitude, with a floor of 1, so small values
// compare absolutely. 1000 and 1000.00005 are near (tolerance 1e-4); 0 and 2e-7 are not.
bool near(double p, double q)
{
    return std::fabs(p - q) <= 1e-7 * std::max(1.0, std::max(std::fabs(p), std::fabs(q)));
}

bool sameAffine(const Affine& p, const Affine& q)
{
    // Used to decide whether a quad's two triangles can share one map and be drawn as one shape.
    return near(p.a, q.a) && near(p.b, q.b) && near(p.c, q.c) && near(p.d, q.d) && near(p.e, q.e) && near(p.f, q.f);
}

// The affine map that carries the device triangle d onto the texel triangle s; false when degenerate.
bool solveAffine(const Point2 d[3], const Point2 s[3], Affine* out)
{
    const double e1x = d[1].x - d[0].x, e1y = d[1].y - d[0].y;
    const double e2x = d[2].x - d[0].x, e2y = d[2].y - d[0].y;
    const double det = e1x * e2y - e1y * e2x;
    // A collinear, tiny or non-finite device triangle has no inverse; callers then skip that
    // triangle.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return false;
    const double f1x = s[1].x - s[0].x, f1y = s[1].y - s[0].y;
    const double f2x = s[2].x - s[0].x, f2y = s[2].y - s[0].y;
    // [f1 f2] × inverse([e1 e2])
    const double i11 = e2y / det, i12 = -e2x / det, i21 = -e1y / det, i22 = e1x / det;
    out->a = f1x * i11 + f2x * i21;
    out->b = f1x * i12 + f2x * i22;
    out->d = f1y * i11 + f2y * i21;
    out->e = f1y * i12 + f2y * i22;
    // The translation is chosen so that device vertex 0 lands exactly on texel vertex 0.
    out->c = s[0].x - out->a * d[0].x - out->b * d[0].y;
    out->f = s[0].y - out->d * d[0].x - out->e * d[0].y;
    return true;
}

Point2 toDevice(const KM4x4Matrix& m, double x, double y, double z, double w)
{
    // Row-vector product p × M; the matrix's third output column (z') is never computed, since
    // only the 2D position is needed.
    const double X = x * m.m11 + y * m.m21 + z * m.m31 + w * m.m41;
    const double Y = x * m.m12 + y * m.m22 + z * m.m32 + w * m.m42;
    const double W = x * m.m14 + y * m.m24 + z * m.m34 + w * m.m44;
    // A W of exactly 1 skips the division; a |W| at or below 1e-12 returns X, Y undivided rather
    // than dividing by almost zero.
    if (std::fabs(W) > 1e-12 && W != 1.0)
        return Point2{X / W, Y / W};
    return Point2{X, Y};
}

// Half-open pixel range [x0, x1) × [y0, y1); empty when either side has no width.
struct IntRect {
    long x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long width() const { return x1 - x0; }
    long height() const { return y1 - y0; }
};

// Pixels whose centres lie inside [lo, hi), clipped to [0, limit).
void centreSpan(double lo, double hi, long limit, long* from, long* to)
{
    *from = long(std::clamp(std::ceil(lo - 0.5), 0.0, double(limit)));
    *to = long(std::clamp(std::ceil(hi - 0.5), 0.0, double(limit)));
}

// The pixel box around a polygon (every pixel it touches), clipped to the surface.
IntRect boundingBox(const Point2* p, int count, long width, long height)
{
    // `count` must be at least 1, since p[0] is read unconditionally.
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    IntRect r;
    // floor and ceil take in every partly touched pixel: x from 2.3 to 5.1 gives x0 = 2, x1 = 6.
    r.x0 = long(std::clamp(std::floor(minX), 0.0, double(width)));
    r.y0 = long(std::clamp(std::floor(minY), 0.0, double(height)));
    r.x1 = long(std::clamp(std::ceil(maxX), 0.0, double(width)));
    r.y1 = long(std::clamp(std::ceil(maxY), 0.0, double(height)));
    return r;
}

bool isAxisAlignedRectangle(const Point2 q[4])
{
    // Accepts either starting direction: edge 0–1 horizontal or edge 0–1 vertical. A rotated
    // rectangle, or any other shape, is not accepted and goes to the mask path.
    return (near(q[0].y, q[1].y) && near(q[1].x, q[2].x) && near(q[2].y, q[3].y) && near(q[3].x, q[0].x)) ||
           (near(q[0].x, q[1].x) && near(q[1].y, q[2].y) && near(q[2].x, q[3].x) && near(q[3].y, q[0].y));
}


// One source to draw: a texture (with its sampling), a solid colour, or an image already laid out in
// device space. Pixman images are made per use (and per band), never shared between threads.
struct Source {
    enum class Kind { Texture, Solid };
    // Texture is the default kind, so a default-built Source, like the combined layer, reads from
    // `bits`.
    Kind kind = Kind::Texture;
    // Texture: the pixels (not owned), their size (texel units of the texture coordinates) and stride.
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    // PAD repeat clamps samples that fall outside the texture to its edge texels.
    pixman_repeat_t repeat = PIXMAN_REPEAT_PAD;
    pixman_filter_t filter = PIXMAN_FILTER_BILINEAR;
    // drawQuad clears this for 1:1 copies so that pixman can use its untransformed paths.
    bool hasTransform = false;
    pixman_transform_t transform{};
    // Solid
    pixman_color_t color{};

    bool solid() const { return kind == Kind::Solid; }

    // Each call makes a new image that the caller must unref; returns null when pixman cannot make
    // one. Solid sources ignore `bits`.
    pixman_image_t* makeImage() const
    {
        if (kind == Kind::Solid)
            return pixman_image_create_solid_fill(&color);
        pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, bits, stride);
        if (!image)
            return nullptr;
        pixman_image_set_repeat(image, repeat);
        pixman_image_set_filter(image, filter, nullptr, 0);
        if (hasTransform)
            pixman_image_set_transform(image, &transform);
        return image;
    }
};

// The target of a draw: pixels in cairo's layout.
struct Target {
    // The surface's own memory; `stride` is in bytes, so composites write straight into the
    // surface.
    uint32_t* bits;
    int width;
    int height;
    int stride;

    pixman_image_t* makeImage() const
    {
        // A new wrapper each call, so every band or draw owns its destination image.
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, bits, stride);
    }
};

// Sets the source transform so that composite-local pixel coordinates (relative to `origin`) map to
// texels through `map`. False when the coordinates would leave pixman's fixed-point range.
bool setSourceTransform(Source& source, const Affine& map, long originX, long originY, long width, long height)
{
    // Folds the composite origin into the translation, because composite-local (0,0) is device
    // (originX, originY). An identity map with c = 0 and origin (100, 50) gives c = 100, f = 50.
    const double c = map.a * originX + map.b * originY + map.c;
    const double f = map.d * originX + map.e * originY + map.f;
    const double corners[4][2] = {{0, 0}, {double(width), 0}, {0, double(height)}, {double(width), double(height)}};
    for (const auto& k : corners) {
        const double s = map.a * k[0] + map.b * k[1] + c;
        const double t = map.d * k[0] + map.e * k[1] + f;
        // Checks all four corners of the region against 30000, inside the ±32767 range of pixman's
        // 16.16 fixed point. A NaN also fails, because of the negated comparison.
        if (!(std::fabs(s) < 30000) || !(std::fabs(t) < 30000))
            return false;
    }
    pixman_transform_t& transform = source.transform;
    transform.matrix[0][0] = pixman_double_to_fixed(map.a);
    transform.matrix[0][1] = pixman_double_to_fixed(map.b);
    transform.matrix[0][2] = pixman_double_to_fixed(c);
    transform.matrix[1][0] = pixman_double_to_fixed(map.d);
    transform.matrix[1][1] = pixman_double_to_fixed(map.e);
    transform.matrix[1][2] = pixman_double_to_fixed(f);
    transform.matrix[2][0] = 0;
    transform.matrix[2][1] = 0;
    // A last row of (0, 0, 1) keeps the transform affine, with no projective divide.
    transform.matrix[2][2] = pixman_fixed_1;
    source.hasTransform = true;
    return true;
}

bool textureSource(const _KMTextureArray::Entry& entry, Source* out)
{
    const uint8_t* pixels = nullptr;
    size_t rowBytes = 0;
    uint32_t width = 0, height = 0;
    // Fails when the texture's pixels cannot be read; the caller then skips the whole draw.
    if (!entry.texture->source->texturePixels(&pixels, &rowBytes, &width, &height, nullptr))
        return false;
    out->kind = Source::Kind::Texture;
    // The pixels are read as 32-bit a8r8g8b8 words; pixman's API takes a non-const pointer.
    out->bits = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(pixels));
    out->width = int(width);
    out->height = int(height);
    out->stride = int(rowBytes);
    out->repeat = PIXMAN_REPEAT_PAD;
    // Only kKMSamplingNearest selects nearest filtering; any other sampling value is bilinear.
    out->filter = entry.sampling == kKMSamplingNearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR;
    return true;
}

Source solidSource(const KMRGBA& color)
{
    // Each 8-bit channel of the premultiplied word is widened to 16 bits by ×257, so 0xff becomes
    // 0xffff and 0x80 becomes 0x8080.
    const uint32_t word = KMPremultipliedARGB(color);
    Source s;
    s.kind = Source::Kind::Solid;
    s.color.alpha = uint16_t(((word >> 24) & 0xff) * 257);
    s.color.red = uint16_t(((word >> 16) & 0xff) * 257);
    s.color.green = uint16_t(((word >> 8) & 0xff) * 257);
    s.color.blue = uint16_t((word & 0xff) * 257);
    return s;
}

// Composites `source` (composite-local coordinates from (srcX, srcY)) into the rectangle of `target`,
// in horizontal bands on the worker threads when the rectangle is large.
void compositeRect(pixman_op_t op, const Source& source, const Target& target, int srcX, int srcY, const IntRect& r)
{
    const int bands = KMParallelBandCount(r.height(), r.width());
    // Rows per band are rounded up: 100 rows in 3 bands gives 34, 34 and 32. Bands left with no
    // rows return early.
    const long rowsPerBand = (r.height() + bands - 1) / bands;
    KMParallelFor(bands, [&](int band) {
        const long first = long(band) * rowsPerBand;
        const long rows = std::min(rowsPerBand, r.height() - first);
        if (rows <= 0)
            return;
        // Each band makes its own images, so no pixman image is shared between threads; bands
        // write disjoint rows of the target.
        pixman_image_t* src = source.makeImage();
        pixman_image_t* dst = target.makeImage();
        if (src && dst)
            pixman_image_composite32(op, src, nullptr, dst, srcX, srcY + int(first), 0, 0, int(r.x0),
                                     int(r.y0 + first), int(r.width()), int(rows));
        if (src)
            pixman_image_unref(src);
        if (dst)
            pixman_image_unref(dst);
    });
}

// Draws `source` over the device polygon q (a quad, or a triangle when `corners` is 3) into `target`,
// mapping device points to texels with `map` (ignored for solid sources). `replace` sets the covered
// pixels instead of blending over them.
void drawQuad(const Target& target, const Point2 q[4], Source source, const Affine& map, bool replace,
              int corners = 4)
{
    // SRC overwrites colour and alpha; OVER blends premultiplied source over the destination.
    const pixman_op_t op = replace ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    if (corners == 4 && isAxisAlignedRectangle(q)) {
        // Hard edges: the pixels whose centres lie inside.
        const double minX = std::min({q[0].x, q[1].x, q[2].x, q[3].x});
        const double maxX = std::max({q[0].x, q[1].x, q[2].x, q[3].x});
        const double minY = std::min({q[0].y, q[1].y, q[2].y, q[3].y});
        const double maxY = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
        IntRect r;
        // Pixels whose centres fall inside. Edges 10.4 to 20.6 give ceil(9.9) = 10 and ceil(20.1)
        // = 21, so pixels 10 to 20. A quad that covers no pixel centre draws nothing.
        centreSpan(minX, maxX, target.width, &r.x0, &r.x1);
        centreSpan(minY, maxY, target.height, &r.y0, &r.y1);
        if (r.empty())
            return;
        int srcX = 0, srcY = 0;
        if (!source.solid()) {
            const double tx = map.c + r.x0, ty = map.f + r.y0;
            // Unit scale, no shear and integer offsets that fit in an int mean a plain copy; the
            // source offset is then the texel under the rectangle's top-left pixel.
            if (map.a == 1.0 && map.e == 1.0 && map.b == 0.0 && map.d == 0.0 && tx == std::floor(tx) &&
                ty == std::floor(ty) && std::fabs(tx) < 1e9 && std::fabs(ty) < 1e9) {
                // A 1:1 copy: no transform, so pixman's unscaled paths apply.
                source.hasTransform = false;
                srcX = int(tx);
                srcY = int(ty);
            } else if (!setSourceTransform(source, map, r.x0, r.y0, r.width(), r.height())) {
                KMWarn("KMSurfaceDrawTexturedQuad", QStringLiteral("texture coordinates out of range; nothing drawn"));
                return;
            }
        }
        compositeRect(op, source, target, srcX, srcY, r);
        return;
    }

    // Any other shape: an antialiased coverage mask of its triangles.
    const IntRect box = boundingBox(q, corners, target.width, target.height);
    if (box.empty())
        return;
    // The transform is anchored at the box's top-left, matching the source origin (0, 0) of the
    // composites below.
    if (!source.solid() && !setSourceTransform(source, map, box.x0, box.y0, box.width(), box.height())) {
        KMWarn("KMSurfaceDrawPrimitive", QStringLiteral("texture coordinates out of range; nothing drawn"));
        return;
    }
    // pixman allocates the mask's pixels itself, box-sized.
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, int(box.width()), int(box.height()), nullptr, 0);
    pixman_image_t* src = source.makeImage();
    pixman_image_t* dst = target.makeImage();
    if (mask && src && dst) {
        pixman_triangle_t triangles[2];
        // Fan split along the diagonal 0–2. With corners == 3 only the first triangle is
        // rasterised, and q[3] is just a copy the caller passes to fill the array.
        const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int t = 0; t < 2; ++t) {
            pixman_point_fixed_t* p[3] = {&triangles[t].p1, &triangles[t].p2, &triangles[t].p3};
            for (int k = 0; k < 3; ++k) {
                // Vertices move into mask-local coordinates, matching the box-sized mask.
                p[k]->x = pixman_double_to_fixed(q[order[t][k]].x - double(box.x0));
                p[k]->y = pixman_double_to_fixed(q[order[t][k]].y - double(box.y0));
            }
        }
        pixman_add_triangles(mask, 0, 0, corners == 4 ? 2 : 1, triangles);
        // A masked SRC cannot blend edge coverage, so the destination is first scaled by (1 −
        // coverage) with OUT_REVERSE of opaque white, and the source is then added, weighted by
        // coverage.
        if (replace) {
            // dst × (1 − coverage) + src × coverage
            pixman_color_t white = {0xffff, 0xffff, 0xffff, 0xffff};
            pixman_image_t* clear = pixman_image_create_solid_fill(&white);
            pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, clear, mask, dst, 0, 0, 0, 0, int(box.x0), int(box.y0),
                                     int(box.width()), int(box.height()));
            pixman_image_unref(clear);
            pixman_image_composite32(PIXMAN_OP_ADD, src, mask, dst, 0, 0, 0, 0, int(box.x0), int(box.y0),
                                     int(box.width()), int(box.height()));
        } else {
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, int(box.x0), int(box.y0),
                                     int(box.width()), int(box.height()));
        }
    }
    if (mask)
        pixman_image_unref(mask);
    if (src)
        pixman_image_unref(src);
    if (dst)
        pixman_image_unref(dst);
}

// Draws a source with texture coordinates: one affine map when the quad's two triangles agree, else
// each triangle with its own.
void drawMappedQuad(const Target& target, const Point2 q[4], const Point2 uv[4], const Source& source, bool replace)
{
    // Solid colours need no texture mapping, so the coordinates are ignored.
    if (source.solid()) {
        drawQuad(target, q, source, Affine{}, replace);
        return;
    }
    Point2 texel[4];
    for (int i = 0; i < 4; ++i)
        texel[i] = Point2{uv[i].x * source.width, uv[i].y * source.height};
    const Point2 d1[3] = {q[0], q[1], q[2]}, s1[3] = {texel[0], texel[1], texel[2]};
    const Point2 d2[3] = {q[0], q[2], q[3]}, s2[3] = {texel[0], texel[2], texel[3]};
    Affine first{}, second{};
    const bool ok1 = solveAffine(d1, s1, &first);
    const bool ok2 = solveAffine(d2, s2, &second);
    // When both triangles agree, the mapping is one affine map over the whole quad, so it draws as
    // one shape and can take the rectangle path.
    if (ok1 && ok2 && sameAffine(first, second)) {
        drawQuad(target, q, source, first, replace);
        return;
    }
    // Each triangle with its own map.
    if (ok1) {
        const Point2 t[4] = {q[0], q[1], q[2], q[2]};
        drawQuad(target, t, source, first, replace, 3);
    }
    if (ok2) {
        const Point2 t[4] = {q[0], q[2], q[3], q[3]};
        drawQuad(target, t, source, second, replace, 3);
    }
}

// The whole draw of one quad with a context: the sources the context names, combined by its shader.
void drawContextQuad(_KMSurface* surface, const Point2 q[4], const Point2 uv[4], _KMDrawContext* context,
                     const char* function)
{
    // Replace mode unless either blend-over flag is set.
    const bool replace = (context->flags & (kKMDrawFlag_BlendOverPremultiplied | kKMDrawFlag_BlendOver)) == 0;
    const _KMShader* shader = context->shader;
    // Surface memory is read as 32-bit pixels, rowBytes apart.
    const Target target{reinterpret_cast<uint32_t*>(surface->data), int(surface->width), int(surface->height),
                        int(surface->rowBytes)};

    // A solid-colour shader takes precedence over any textures in the context.
    if (shader && shader->program == _KMShader::Program::SolidColor) {
        drawQuad(target, q, solidSource(shader->color), Affine{}, replace);
        return;
    }
    const size_t textureCount = context->textures ? context->textures->entries.size() : 0;
    // Every texture must be readable, even ones the shader will not use, or nothing is drawn.
    std::vector<Source> sources(textureCount);
    for (size_t i = 0; i < textureCount; ++i) {
        if (!textureSource(context->textures->entries[i], &sources[i])) {
            KMWarn(function, ZWFormat("texture %ld cannot be read", long(i)));
            return;
        }
    }
    if (sources.empty()) {
        KMWarn(function, QStringLiteral("the draw context has neither a colour shader nor a texture"));
        return;
    }
    // Only the composite or mask shader with at least two textures combines; every other case
    // draws texture 0 alone.
    const bool combine = shader && sources.size() > 1 &&
                         (shader->program == _KMShader::Program::CompositeOver ||
                          shader->program == _KMShader::Program::Mask);
    if (shader && shader->program == _KMShader::Program::Mask && sources.size() < 2)
        KMWarn(function, QStringLiteral("the mask shader needs two textures; drawing texture 0 alone"));
    if (!combine) {
        drawMappedQuad(target, q, uv, sources[0], replace);
        return;
    }

    // Combine in device space over the quad's box: each texture drawn alone, then composited.
    const IntRect box = boundingBox(q, 4, target.width, target.height);
    if (box.empty())
        return;
    Point2 local[4];
    // Quad corners are shifted into layer-local coordinates.
    for (int i = 0; i < 4; ++i)
        local[i] = Point2{q[i].x - box.x0, q[i].y - box.y0};
    // Layers are tightly packed: four bytes per pixel, no row padding.
    const int boxStride = int(box.width()) * 4;
    std::vector<std::vector<uint32_t>> layers(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        layers[i].assign(size_t(box.width()) * size_t(box.height()), 0u);
        const Target layer{layers[i].data(), int(box.width()), int(box.height()), boxStride};
        // Each layer is drawn in replace mode into a zero buffer, so pixels outside the quad stay
        // transparent and edge pixels carry their coverage in alpha.
        drawMappedQuad(layer, local, uv, sources[i], true);
    }
    // This image wraps layers[0], so combining writes the result in place into layer 0.
    pixman_image_t* result =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, int(box.width()), int(box.height()), layers[0].data(), boxStride);
    for (size_t i = 1; i < layers.size() && result; ++i) {
        pixman_image_t* layer =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, int(box.width()), int(box.height()), layers[i].data(), boxStride);
        if (!layer)
            continue;
        // Composite shader: each later layer goes OVER the running result. Under the mask shader,
        // only layer 1 is applied, and any further layer is released unused.
        if (shader->program == _KMShader::Program::CompositeOver)
            pixman_image_composite32(PIXMAN_OP_OVER, layer, nullptr, result, 0, 0, 0, 0, 0, 0, int(box.width()),
                                     int(box.height()));
        else if (i == 1) // mask: texture 0 scaled by texture 1's alpha, kept premultiplied
            pixman_image_composite32(PIXMAN_OP_IN_REVERSE, layer, nullptr, result, 0, 0, 0, 0, 0, 0,
                                     int(box.width()), int(box.height()));
        pixman_image_unref(layer);
    }
    // Releases only the pixman wrapper; the vector still owns the combined pixels in layers[0].
    if (result)
        pixman_image_unref(result);

    // The combined layer carries the quad's coverage already: lay it 1:1 onto the surface.
    Source combined;
    // The combined layer is read with no repeat and nearest sampling, as a pixel-for-pixel copy.
    combined.bits = layers[0].data();
    combined.width = int(box.width());
    combined.height = int(box.height());
    combined.stride = boxStride;
    combined.repeat = PIXMAN_REPEAT_NONE;
    combined.filter = PIXMAN_FILTER_NEAREST;
    // Maps device (x, y) to layer (x − x0, y − y0); scale 1 and integer offsets let drawQuad's 1:1
    // test pass.
    const Affine toLayer{1, 0, -double(box.x0), 0, 1, -double(box.y0)};
    if (isAxisAlignedRectangle(q)) {
        // An axis-aligned quad composites straight with pixel-centre edges.
        drawQuad(target, q, combined, toLayer, replace);
    } else {
        // Otherwise the whole box is drawn, since the layer's alpha already holds the antialiased
        // coverage; drawing the quad's shape again would apply that coverage twice.
        const Point2 boxCorners[4] = {{double(box.x0), double(box.y0)},
                                      {double(box.x1), double(box.y0)},
                                      {double(box.x1), double(box.y1)},
                                      {double(box.x0), double(box.y1)}};
        if (replace) // clear under the quad, then add the layer (already weighted by its coverage)
            drawQuad(target, q, solidSource(KMRGBA{0, 0, 0, 0}), Affine{}, true);
        drawQuad(target, boxCorners, combined, toLayer, false);
    }
}

void drawLines(_KMSurface* surface, const std::vector<Point2>& points, bool closed, _KMDrawContext* context,
               const char* function)
{
    // Fewer than two points make no segment.
    if (points.size() < 2)
        return;
    if (!context->shader || context->shader->program != _KMShader::Program::SolidColor) {
        KMWarn(function, QStringLiteral("lines need the solid-colour shader"));
        return;
    }
    // Cairo draws through a wrapper on the surface's memory; the wrapper is flushed and destroyed
    // at the end.
    cairo_surface_t* target = KMSurfaceWrapIntoCairoSurface(surface);
    if (!target)
        return;
    cairo_t* cr = cairo_create(target);
    const KMRGBA c = context->shader->color;
    // Cairo takes the colour straight and premultiplies it itself.
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    const bool replace = (context->flags & (kKMDrawFlag_BlendOverPremultiplied | kKMDrawFlag_BlendOver)) == 0;
    // Same replace-or-blend rule as quads, mapped to cairo's operators.
    cairo_set_operator(cr, replace ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    // Width is in device pixels, because the points are already transformed.
    cairo_set_line_width(cr, 1.0);
    // Square caps extend each end by half the width, so endpoint pixels are filled too.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Vertices at whole coordinates fall on pixel centres, so straight lines stay one pixel wide.
    cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
    if (closed)
        cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // Flushing ensures cairo's writes reach the surface memory before the wrapper goes.
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

// Checks all four doubles of a vertex, including u and v, or z and w.
bool finite4(const double* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
}

} // namespace

void KMSurfaceDrawTexturedQuad(KMSurfaceRef surface, const double* vertices, KMDrawContextRef context)
{
    // Each missing argument is warned about; a non-finite vertex value drops the quad silently.
    if (!surface || !vertices || !context) {
        KMWarn("KMSurfaceDrawTexturedQuad", QStringLiteral("missing surface, vertices or draw context"));
        return;
    }
    Point2 q[4], uv[4];
    for (int i = 0; i < 4; ++i) {
        const double* v = vertices + 4 * i;
        if (!finite4(v))
            return;
        // Each vertex enters the transform as (x, y, 0, 1); u and v stay normalised until
        // drawMappedQuad scales them.
        q[i] = toDevice(context->modelView, v[0], v[1], 0, 1);
        uv[i] = Point2{v[2], v[3]};
    }
    drawContextQuad(surface, q, uv, context, "KMSurfaceDrawTexturedQuad");
}

void KMSurfaceDrawPrimitive(KMSurfaceRef surface, uint32_t kind, const double* vertices, uint32_t count,
                            int32_t vertexFlag, KMDrawContextRef context)
{
    static const char* const function = "KMSurfaceDrawPrimitive";
    if (!surface || !vertices || !context) {
        KMWarn(function, QStringLiteral("missing surface, vertices or draw context"));
        return;
    }
    // Coordinates are read as (u, v) only when there are textures and the shader is not solid
    // colour; otherwise the last two doubles are ignored.
    const bool textured = context->textures && !context->textures->entries.empty() &&
                          !(context->shader && context->shader->program == _KMShader::Program::SolidColor);
    switch (kind) {
    case kKMPrimitive_Quad: {
        // `count` must be a positive multiple of four: 8 draws two quads, and 6 is refused whole.
        if (count == 0 || count % 4 != 0) {
            KMWarn(function, ZWFormat("a quad needs four vertices, not %ld", long(count)));
            return;
        }
        for (uint32_t first = 0; first < count; first += 4) {
            Point2 q[4], uv[4];
            bool finite = true;
            for (int i = 0; i < 4; ++i) {
                const double* v = vertices + 4 * (first + uint32_t(i));
                finite = finite && finite4(v);
                q[i] = toDevice(context->modelView, v[0], v[1], 0, 1);
                uv[i] = textured ? Point2{v[2], v[3]} : Point2{0, 0};
            }
            // A quad with any non-finite value is skipped; the other quads are still drawn.
            if (finite)
                drawContextQuad(surface, q, uv, context, function);
        }
        return;
    }
    case kKMPrimitive_LineStrip:
    case kKMPrimitive_LineLoop: {
        std::vector<Point2> points;
        // Unlike quads, a single non-finite vertex drops the whole polyline.
        points.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const double* v = vertices + 4 * i;
            if (!finite4(v))
                return;
            points.push_back(toDevice(context->modelView, v[0], v[1], 0, 1));
        }
        // LineLoop closes the path back to the first point; LineStrip leaves it open.
        drawLines(surface, points, kind == kKMPrimitive_LineLoop, context, function);
        return;
    }
    default:
        // Any other kind is refused with a warning and draws nothing.
        KMWarn(function, ZWFormat("unsupported primitive kind 0x%lx", (unsigned long)kind));
        return;
    }
}
