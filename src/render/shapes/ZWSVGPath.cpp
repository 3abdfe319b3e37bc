/*
 * Builds paths out of move, line, quadratic, cubic and close elements. Arcs become cubic pieces
 * and rects and ellipses become lines and cubics, so callers only ever see those element types.
 * fromPathData reads SVG path data with a number scanner. It tracks the current point, the start
 * of the subpath and the last control point, so that relative, repeated and smooth commands
 * resolve to absolute points. bounds covers every stored point, control points included.
 */
#include "ZWSVGPath.h"

#include "ZWSVGValueReader.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// Handle length of a quarter ellipse, as a fraction of its radius.
constexpr double kQuarterHandle = 0.5522847498;

// Points a type does not use stay at (0,0); bounds reads only as many points as each type uses.
ZWSVGPathElement element(ZWSVGPathElement::Type type, const QPointF& a = {}, const QPointF& b = {},
                         const QPointF& c = {})
{
    ZWSVGPathElement e;
    e.type = type;
    e.points[0] = a;
    e.points[1] = b;
    e.points[2] = c;
    return e;
}

// The angle from vector u to vector v, signed.
double vectorAngle(double ux, double uy, double vx, double vy)
{
    // atan2 of the cross and dot products gives a signed angle in (−π, π]; for u=(1,0), v=(0,1)
    // the cross is 1 and the dot is 0, so the angle is π/2.
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

} // namespace

void ZWSVGPath::moveTo(const QPointF& p)
{
    m_elements.append(element(ZWSVGPathElement::MoveTo, p));
}

void ZWSVGPath::lineTo(const QPointF& p)
{
    m_elements.append(element(ZWSVGPathElement::LineTo, p));
}

void ZWSVGPath::quadTo(const QPointF& c, const QPointF& p)
{
    m_elements.append(element(ZWSVGPathElement::QuadTo, c, p));
}

void ZWSVGPath::cubicTo(const QPointF& c1, const QPointF& c2, const QPointF& p)
{
    m_elements.append(element(ZWSVGPathElement::CubicTo, c1, c2, p));
}

void ZWSVGPath::close()
{
    m_elements.append(element(ZWSVGPathElement::Close));
}

void ZWSVGPath::arcTo(const QPointF& from, double rx, double ry, double xAxisRotationDegrees, bool largeArc, bool sweep,
                      const QPointF& to)
{
    if (from == to)
        return; // SVG omits an arc whose ends coincide
    // Negative radii count as their size, and a zero radius turns the arc into a straight line.
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        lineTo(to);
        return;
    }
    // From end points to centre (SVG's implementation notes).
    const double phi = qDegreesToRadians(std::fmod(xAxisRotationDegrees, 360.0));
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    // Half the chord, rotated into the ellipse's own axes (x1', y1'), drives the whole
    // end-point-to-centre conversion.
    const double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
    const double x1p = cosPhi * dx + sinPhi * dy;
    const double y1p = -sinPhi * dx + cosPhi * dy;
    // When lambda exceeds 1 the radii cannot span the ends, so they are scaled up until it equals
    // 1. For example, from (0,0) to (10,0) with rx=ry=1: x1'=−5, lambda=25, the radii become 5,
    // num is 0, and the centre lands on the midpoint (5,0).
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1) {
        const double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // Clamping to 0 absorbs slightly negative rounding once the radii have been scaled to fit
    // exactly.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    // Two ellipses pass through both ends, and the flags choose the centre on one side of the
    // chord or the other.
    if (largeArc == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (from.x() + to.x()) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (from.y() + to.y()) / 2;
    // theta1 is the start angle and delta the angle swept to the end, both measured on the unit
    // circle after scaling by the radii.
    const double theta1 = vectorAngle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double delta = vectorAngle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    // The sweep flag fixes the direction: 0 needs a negative delta and 1 a positive one, so a full
    // turn is added or removed as needed.
    if (!sweep && delta > 0)
        delta -= 2 * M_PI;
    else if (sweep && delta < 0)
        delta += 2 * M_PI;
    if (!std::isfinite(theta1) || !std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy) ||
        !std::isfinite(rx) || !std::isfinite(ry)) {
        lineTo(to); // numbers beyond the range of doubles once squared: no arc can be placed
        return;
    }

    // point and derivative are the rotated ellipse and its tangent at parameter t; the cubic
    // handles follow the tangent.
    auto point = [&](double t) {
        return QPointF(cx + rx * cosPhi * std::cos(t) - ry * sinPhi * std::sin(t),
                       cy + rx * sinPhi * std::cos(t) + ry * cosPhi * std::sin(t));
    };
    auto derivative = [&](double t) {
        return QPointF(-rx * cosPhi * std::sin(t) - ry * sinPhi * std::cos(t),
                       -rx * sinPhi * std::sin(t) + ry * cosPhi * std::cos(t));
    };
    // Each piece spans at most a quarter turn. The 1e-9 keeps an exact π/2 at one piece instead of
    // two, while delta=π gives two pieces and delta=1.6 gives two.
    const int pieces = std::max(1, int(std::ceil(std::fabs(delta) / (M_PI / 2) - 1e-9)));
    const double step = delta / pieces;
    // A handle length of 4/3·tan(step/4) approximates a circular arc of that step. For a quarter
    // turn it is 4/3·tan(π/8) ≈ 0.5523, the same factor as kQuarterHandle.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double t = theta1;
    for (int i = 0; i < pieces; ++i) {
        const double t2 = t + step;
        // The last piece ends on `to` itself, so rounding in point() cannot leave a gap before the
        // next element.
        const QPointF end = i == pieces - 1 ? to : point(t2);
        cubicTo(point(t) + k * derivative(t), point(t2) - k * derivative(t2), end);
        t = t2;
    }
}

// The box covers control points as well as end points, so it can be larger than the drawn curve.
// It is a null QRectF when the path has no points.
QRectF ZWSVGPath::bounds() const
{
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const ZWSVGPathElement& e : m_elements) {
        const int count = e.type == ZWSVGPathElement::Close     ? 0
                          : e.type == ZWSVGPathElement::QuadTo  ? 2
                          : e.type == ZWSVGPathElement::CubicTo ? 3
                                                                : 1;
        for (int i = 0; i < count; ++i) {
            const QPointF& p = e.points[i];
            // The first point seeds all four extremes, so the origin is never included unless a
            // point lies there.
            if (!any) {
                minX = maxX = p.x();
                minY = maxY = p.y();
                any = true;
            }
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    return any ? QRectF(QPointF(minX, minY), QPointF(maxX, maxY)) : QRectF();
}

// On malformed data or when maxElements is reached, reading stops and *complete becomes false. The
// elements built so far are still returned.
ZWSVGPath ZWSVGPath::fromPathData(QStringView data, bool* complete, qint64 maxElements)
{
    ZWSVGPath path;
    ZWSVGNumberScanner s(data);
    QPointF current, subpathStart, lastControl;
    QChar command, previous;
    bool ok = true;
    bool closedSubpath = false; // a drawing command after a close starts again at the subpath's start

    auto isCommand = [](QChar c) { return QStringLiteral("MmLlHhVvCcSsQqTtAaZz").contains(c); };
    // Relative points add to `current`, which changes only after a whole command. All points of
    // one relative C or Q are therefore offsets from the same start point.
    auto point = [&](bool relative) -> std::optional<QPointF> {
        const auto x = s.nextNumber();
        if (!x)
            return std::nullopt;
        const auto y = s.nextNumber();
        if (!y)
            return std::nullopt;
        return relative ? current + QPointF(*x, *y) : QPointF(*x, *y);
    };
    // After a close, the next drawing command first moves back to the subpath's start, so every
    // subpath begins with its own move-to.
    auto beginDrawing = [&]() {
        if (closedSubpath) {
            path.moveTo(subpathStart);
            closedSubpath = false;
        }
    };

    while (!s.atEnd()) {
        if (path.m_elements.size() >= maxElements) {
            ok = false;
            break;
        }
        // A character that is not a command letter means the previous command repeats with new
        // numbers; this is not allowed after Z or before any command.
        const QChar c = s.peek();
        if (isCommand(c)) {
            command = s.take();
        } else if (command.isNull() || command == QLatin1Char('Z') || command == QLatin1Char('z')) {
            ok = false; // numbers without a command
            break;
        } // else: the previous command repeats
        const bool rel = command.isLower();
        const QChar cmd = command.toUpper();
        // current starts at (0,0), so a leading relative m is taken as absolute.
        if (path.isEmpty() && cmd != QLatin1Char('M')) {
            ok = false; // path data must begin with a move-to
            break;
        }
        bool done = true;
        if (cmd == QLatin1Char('M')) {
            const auto p = point(rel);
            if (!p) {
                done = false;
            } else {
                path.moveTo(*p);
                current = subpathStart = *p;
                closedSubpath = false;
                command = rel ? QLatin1Char('l') : QLatin1Char('L'); // further pairs are line-tos
            }
        } else if (cmd == QLatin1Char('L')) {
            const auto p = point(rel);
            if (!p) {
                done = false;
            } else {
                beginDrawing();
                path.lineTo(*p);
                current = *p;
            }
        } else if (cmd == QLatin1Char('H') || cmd == QLatin1Char('V')) {
            const auto v = s.nextNumber();
            if (!v) {
                done = false;
            } else {
                beginDrawing();
                QPointF p = current;
                if (cmd == QLatin1Char('H'))
                    p.setX(rel ? current.x() + *v : *v);
                else
                    p.setY(rel ? current.y() + *v : *v);
                path.lineTo(p);
                current = p;
            }
        } else if (cmd == QLatin1Char('C') || cmd == QLatin1Char('S')) {
            std::optional<QPointF> c1;
            if (cmd == QLatin1Char('C')) {
                c1 = point(rel);
            } else {
                // S reflects the previous C or S second control point through the current point.
                // With current (10,10) and lastControl (8,6), c1 is (12,14); after any other
                // command, c1 is the current point.
                const bool reflect = previous == QLatin1Char('C') || previous == QLatin1Char('S');
                c1 = reflect ? 2 * current - lastControl : current;
            }
            // Each read runs only if the one before succeeded, so the first missing number ends
            // the command and the parse.
            const auto c2 = c1 ? point(rel) : std::nullopt;
            const auto p = c2 ? point(rel) : std::nullopt;
            if (!p) {
                done = false;
            } else {
                beginDrawing();
                path.cubicTo(*c1, *c2, *p);
                lastControl = *c2;
                current = *p;
            }
        } else if (cmd == QLatin1Char('Q') || cmd == QLatin1Char('T')) {
            std::optional<QPointF> c1;
            if (cmd == QLatin1Char('Q')) {
                c1 = point(rel);
            } else {
                const bool reflect = previous == QLatin1Char('Q') || previous == QLatin1Char('T');
                c1 = reflect ? 2 * current - lastControl : current;
            }
            const auto p = c1 ? point(rel) : std::nullopt;
            if (!p) {
                done = false;
            } else {
                beginDrawing();
                path.quadTo(*c1, *p);
                lastControl = *c1;
                current = *p;
            }
        } else if (cmd == QLatin1Char('A')) {
            const auto rx = s.nextNumber();
            const auto ry = rx ? s.nextNumber() : std::nullopt;
            const auto rotation = ry ? s.nextNumber() : std::nullopt;
            const auto large = rotation ? s.nextFlag() : std::nullopt;
            const auto sweep = large ? s.nextFlag() : std::nullopt;
            const auto p = sweep ? point(rel) : std::nullopt;
            if (!p) {
                done = false;
            } else {
                beginDrawing();
                // arcTo receives the current point from before this arc, which serves as its
                // start.
                path.arcTo(current, *rx, *ry, *rotation, *large, *sweep, *p);
                current = *p;
            }
        } else if (cmd == QLatin1Char('Z')) {
            // Z moves the current point back to the subpath's start for any following relative
            // coordinates.
            path.close();
            current = subpathStart;
            closedSubpath = true;
        }
        if (!done) {
            ok = false;
            break;
        }
        // previous holds the upper-case letter, so the smooth-command checks treat relative and
        // absolute forms alike. After Z or M nothing is reflected.
        previous = cmd;
    }
    // complete may be null when the caller does not need to know whether the parse was complete.
    if (complete)
        *complete = ok;
    return path;
}

// The negated comparisons also reject NaN sizes, giving an empty path. Radii are clamped to half
// the sides, and a zero radius on either axis gives a plain four-corner outline.
ZWSVGPath ZWSVGPath::fromRect(double x, double y, double width, double height, double rx, double ry)
{
    ZWSVGPath path;
    if (!(width > 0) || !(height > 0))
        return path;
    rx = std::clamp(rx, 0.0, width / 2);
    ry = std::clamp(ry, 0.0, height / 2);
    if (rx == 0 || ry == 0) {
        path.moveTo({x, y});
        path.lineTo({x + width, y});
        path.lineTo({x + width, y + height});
        path.lineTo({x, y + height});
        path.close();
        return path;
    }
    // The outline runs from the end of the top-left corner along the top, then down the right,
    // along the bottom and up the left. Each corner is a quarter-ellipse cubic whose handles are
    // kQuarterHandle of its radius.
    const double kx = kQuarterHandle * rx, ky = kQuarterHandle * ry;
    const double r = x + width, b = y + height;
    path.moveTo({x + rx, y});
    path.lineTo({r - rx, y});
    path.cubicTo({r - rx + kx, y}, {r, y + ry - ky}, {r, y + ry});
    path.lineTo({r, b - ry});
    path.cubicTo({r, b - ry + ky}, {r - rx + kx, b}, {r - rx, b});
    path.lineTo({x + rx, b});
    path.cubicTo({x + rx - kx, b}, {x, b - ry + ky}, {x, b - ry});
    path.lineTo({x, y + ry});
    path.cubicTo({x, y + ry - ky}, {x + rx - kx, y}, {x + rx, y});
    path.close();
    return path;
}

// The ellipse is drawn as four quarter cubics from the rightmost point toward +y first. Radii that
// are not positive, NaN included, give an empty path.
ZWSVGPath ZWSVGPath::fromEllipse(double cx, double cy, double rx, double ry)
{
    ZWSVGPath path;
    if (!(rx > 0) || !(ry > 0))
        return path;
    const double kx = kQuarterHandle * rx, ky = kQuarterHandle * ry;
    path.moveTo({cx + rx, cy});
    path.cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    path.cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    path.cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    path.cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    path.close();
    return path;
}

// A move and a line are always added, even when both points are the same.
ZWSVGPath ZWSVGPath::fromLine(const QPointF& from, const QPointF& to)
{
    ZWSVGPath path;
    path.moveTo(from);
    path.lineTo(to);
    return path;
}

// Coordinates are read in pairs, so a trailing odd coordinate is ignored. A single pair gives a
// lone move-to, and an empty list stays empty even when closed is set.
ZWSVGPath ZWSVGPath::fromPoints(const QList<double>& coordinates, bool closed)
{
    ZWSVGPath path;
    for (qsizetype i = 0; i + 1 < coordinates.size(); i += 2) {
        const QPointF p(coordinates[i], coordinates[i + 1]);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    if (closed && !path.isEmpty())
        path.close();
    return path;
}
