/*
 * Keeps a gradient's colour stops sorted by clamped position and turns them into cairo patterns,
 * Qt fills and a coder form. Every stop enters through insertStop, from the constructor,
 * gradientByAddingColorStop and decoding, so the sort holds everywhere. Qt fills build a linear or
 * radial gradient from the filled path's bounds. Each stop is coded as a map of colour space,
 * components and position. Decoding re-sorts the stops and keeps any whose colour cannot be read
 * as an invalid colour.
 */
#include "ZWGradient.h"

#include "ZWCoder.h"
#include "ZWColorHelpers.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRectF>
#include <algorithm>
#include <cairo.h>
#include <cmath>

ZW_DEFINE_CLASS(ZWGradient, ZWObject)

namespace {
const QString kTypeKey = QStringLiteral("ZWGradient::type");
const QString kStopsKey = QStringLiteral("ZWGradient::stops");
const QString kStopPosition = QStringLiteral("position");
const QString kStopSpace = QStringLiteral("space");
const QString kStopComponents = QStringLiteral("components");

double clampedPosition(double position)
{
    // NaN and both infinities become 0, not the nearer end; finite values clamp, so 1.5 gives 1
    // and −0.2 gives 0.
    return std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
}

QVariantMap colorPlist(const ZWColor& color)
{
    // An invalid colour codes as an empty map, so its stop entry carries only the position.
    if (!color.isValid())
        return {};
    QVariantList components;
    // Grey colours store two components (white, alpha); all others store four (red, green, blue,
    // alpha).
    if (color.isGrey())
        components = {color.whiteComponent(), color.alpha()};
    else
        components = {color.red(), color.green(), color.blue(), color.alpha()};
    return {{kStopSpace, static_cast<int>(color.space())}, {kStopComponents, components}};
}

ZWColor colorFromPlist(const QVariantMap& map)
{
    const QVariantList c = map.value(kStopComponents).toList();
    bool ok = false;
    const int space = map.value(kStopSpace).toInt(&ok);
    // The accepted range relies on the enumerators from SRGB to DeviceWhite having consecutive
    // values.
    if (!ok || space < int(ZWColor::Space::SRGB) || space > int(ZWColor::Space::DeviceWhite))
        return ZWColor();
    const auto s = static_cast<ZWColor::Space>(space);
    const bool grey = s == ZWColor::Space::CalibratedWhite || s == ZWColor::Space::DeviceWhite;
    // The component count must match the space's kind; a mismatch yields an invalid colour rather
    // than a failure.
    if (grey && c.size() == 2)
        return ZWColor::colorWithWhite(c[0].toDouble(), c[1].toDouble(), s);
    if (!grey && c.size() == 4)
        return ZWColor::colorWithRGBA(c[0].toDouble(), c[1].toDouble(), c[2].toDouble(), c[3].toDouble(), s);
    return ZWColor();
}
} // namespace

ZWGradient::ZWGradient(const QList<ZWColor>& colors, const QList<double>& positions, qint64 type) : m_type(type)
{
    // Unpaired colours or positions are ignored.
    const qint64 count = std::min(colors.size(), positions.size());
    for (qint64 i = 0; i < count; ++i)
        insertStop(colors.at(i), positions.at(i));
}

void ZWGradient::insertStop(const ZWColor& color, double position)
{
    const double p = clampedPosition(position);
    // upper_bound places the new stop after every stop with an equal position. Example: inserting
    // 0.5 into 0, 0.5, 0.5, 1 puts it at index 3.
    auto it = std::upper_bound(m_stops.begin(), m_stops.end(), p,
                               [](double value, const Stop& stop) { return value < stop.position; });
    m_stops.insert(it, Stop{color, p});
}

ZWGradientPtr ZWGradient::gradientWithBeginningColor(const ZWColor& begin, const ZWColor& end)
{
    return std::make_shared<ZWGradient>(QList<ZWColor>{begin, end}, QList<double>{0.0, 1.0}, Linear);
}

ZWGradientPtr ZWGradient::gradientByAddingColorStop(const ZWColor& color, double position) const
{
    // The stop is added to a copy, so this gradient is unchanged.
    auto gradient = std::make_shared<ZWGradient>(*this);
    gradient->insertStop(color, position);
    return gradient;
}

ZWColor ZWGradient::colorStopAtIndex(qint64 index) const
{
    if (index < 0 || index >= m_stops.size()) {
        ZWLog(QStringLiteral("** %@: index out of bounds (%ld, %ld)"), ZW_METHOD_NAME, index, numberOfColorStops());
        return ZWColor();
    }
    return m_stops.at(index).color;
}

double ZWGradient::positionOfColorStopAtIndex(qint64 index) const
{
    if (index < 0 || index >= m_stops.size()) {
        ZWLog(QStringLiteral("** %@: index out of bounds (%ld, %ld)"), ZW_METHOD_NAME, index, numberOfColorStops());
        return 0;
    }
    return m_stops.at(index).position;
}

void ZWGradient::addStopsToPattern(cairo_pattern_t* pattern) const
{
    for (const Stop& stop : m_stops) {
        // Colours are converted to sRGB components and passed in stored, ascending order.
        const auto c = stop.color.rgba_sRGB();
        cairo_pattern_add_color_stop_rgba(pattern, stop.position, c[0], c[1], c[2], c[3]);
    }
}

cairo_pattern_t* ZWGradient::createLinearCairoPatternFromPoint(const QPointF& from, const QPointF& to) const
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(from.x(), from.y(), to.x(), to.y());
    addStopsToPattern(pattern);
    return pattern;
}

cairo_pattern_t* ZWGradient::createRadialCairoPatternFromPoint(const QPointF& from, const QPointF& to, double radius1,
                                                              double radius2) const
{
    cairo_pattern_t* pattern = cairo_pattern_create_radial(from.x(), from.y(), radius1, to.x(), to.y(), radius2);
    addStopsToPattern(pattern);
    return pattern;
}

namespace {
// Shared by QLinearGradient and QRadialGradient, which both take their stops through setStops.
template <class G> void addStops(G& gradient, const QList<std::pair<double, QColor>>& stops)
{
    QGradientStops qstops;
    for (const auto& [position, color] : stops)
        qstops.append({position, color});
    gradient.setStops(qstops);
}
} // namespace

void ZWGradient::fillRect(QPainter& painter, const QRectF& rect, double angle) const
{
    QPainterPath path;
    path.addRect(rect);
    // A rectangle fills as a one-rectangle path, so both fills share the geometry below.
    fillBezierPath(painter, path, angle);
}

void ZWGradient::fillBezierPath(QPainter& painter, const QPainterPath& path, double angle) const
{
    const QRectF bounds = path.boundingRect();
    QList<std::pair<double, QColor>> stops;
    for (const Stop& stop : m_stops)
        stops.append({stop.position, ZWQColorFromColor(stop.color)});
    const QPointF centre = bounds.center();
    if (m_type == Radial) {
        // The radius is half the diagonal, reaching each corner: a 200 × 100 box gives hypot(100,
        // 50), about 111.8.
        QRadialGradient gradient(centre, std::hypot(bounds.width() / 2, bounds.height() / 2));
        addStops(gradient, stops);
        painter.fillPath(path, QBrush(gradient));
        return;
    }
    // A non-finite angle counts as 0. Any type other than Radial is drawn linear.
    const double radians = (std::isfinite(angle) ? angle : 0.0) * M_PI / 180.0;
    // Screen y grows downward, so a positive angle turns the direction upward.
    const QPointF direction(std::cos(radians), -std::sin(radians));
    // reach is the half-extent of the bounds along the direction, so the stops span corner to
    // corner. At 0° it is width / 2; at 45° on 200 × 100 it is about 106.1.
    const double reach = std::abs(bounds.width() / 2 * direction.x()) + std::abs(bounds.height() / 2 * direction.y());
    QLinearGradient gradient(centre - direction * reach, centre + direction * reach);
    addStops(gradient, stops);
    painter.fillPath(path, QBrush(gradient));
}

QString ZWGradient::description() const
{
    QStringList stops;
    for (const Stop& stop : m_stops)
        stops.append(ZWFormat(QStringLiteral("%@ at %@"), stop.color.description(), ZWDescriptionOfDouble(stop.position)));
    return ZWFormat(QStringLiteral("<%@: %p, %@, stops: %@>"), className(), static_cast<const void*>(this),
                    m_type == Radial ? QStringLiteral("radial") : QStringLiteral("linear"),
                    stops.join(QStringLiteral("; ")));
}

bool ZWGradient::isEqual(const ZWObject& other) const
{
    const auto* o = dynamic_cast<const ZWGradient*>(&other);
    // Compares type, stop count, then each stop's exact position and colour in order.
    if (!o || o->m_type != m_type || o->m_stops.size() != m_stops.size())
        return false;
    for (qint64 i = 0; i < m_stops.size(); ++i) {
        if (o->m_stops[i].position != m_stops[i].position || o->m_stops[i].color != m_stops[i].color)
            return false;
    }
    return true;
}

void ZWGradient::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeInt64(m_type, kTypeKey);
    QVariantList stops;
    for (const Stop& stop : m_stops) {
        QVariantMap entry = colorPlist(stop.color);
        entry.insert(kStopPosition, stop.position);
        stops.append(entry);
    }
    coder.encodeValue(stops, kStopsKey);
}

bool ZWGradient::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_type = coder.decodeInt64(kTypeKey);
    m_stops.clear();
    // Stops are cleared and re-inserted, so a decoded list is sorted again; an entry without a
    // position lands at 0.
    const QVariantList stops = coder.decodeList(kStopsKey);
    for (const QVariant& entry : stops) {
        const QVariantMap map = entry.toMap();
        insertStop(colorFromPlist(map), map.value(kStopPosition).toDouble());
    }
    return true;
}
