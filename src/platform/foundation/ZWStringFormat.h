#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <type_traits>

class ZWObject;

// One argument of an NSString-style format: an object (for "%@"), a string, a C string, an integer,
// a floating-point number, a pointer or a plain value.
class ZWFormatArg {
public:
    enum class Kind { Null, Object, String, CString, Signed, Unsigned, Double, Pointer, Variant };

    ZWFormatArg() = default;
    ZWFormatArg(std::nullptr_t) {}
    ZWFormatArg(const ZWObject* object);
    template <class T, class = std::enable_if_t<std::is_base_of_v<ZWObject, T>>>
    ZWFormatArg(const std::shared_ptr<T>& object) : ZWFormatArg(static_cast<const ZWObject*>(object.get()))
    {
        m_hold = object;
    }
    ZWFormatArg(const QString& s) : m_kind(Kind::String), m_string(s) {}
    ZWFormatArg(const char* s);
    ZWFormatArg(const QByteArray& utf8) : m_kind(Kind::String), m_string(QString::fromUtf8(utf8)) {}
    ZWFormatArg(bool v) : m_kind(Kind::Signed), m_signed(v ? 1 : 0) {}
    ZWFormatArg(char v) : m_kind(Kind::Signed), m_signed(v) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    ZWFormatArg(T v) : m_kind(Kind::Signed), m_signed(static_cast<qint64>(v))
    {
    }
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
    ZWFormatArg(T v) : m_kind(Kind::Unsigned), m_unsigned(static_cast<quint64>(v))
    {
    }
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    ZWFormatArg(T v) : m_kind(Kind::Double), m_double(static_cast<double>(v))
    {
    }
    ZWFormatArg(const void* p) : m_kind(Kind::Pointer), m_pointer(p) {}
    ZWFormatArg(const QVariant& v);

    Kind kind() const { return m_kind; }
    QString objectDescription() const; // what "%@" prints; "(null)" for nothing
    QString stringValue() const;       // what "%s" prints
    qint64 signedValue() const;
    quint64 unsignedValue() const;
    double doubleValue() const;
    quintptr pointerValue() const;

private:
    Kind m_kind = Kind::Null;
    QString m_string;
    const ZWObject* m_object = nullptr;
    std::shared_ptr<const ZWObject> m_hold;
    qint64 m_signed = 0;
    quint64 m_unsigned = 0;
    double m_double = 0;
    const void* m_pointer = nullptr;
    QVariant m_variant;
};

// Formats like the platform's string formatting: %@ %d %i %u %x %X %o %f %.Nf %e %g %s %c %p %% with
// flags (-, +, space, 0, #), width and precision (also "*"), and positional arguments ("%2$@").
// Integer conversions take the platform's argument sizes: a plain %d, %u or %x an int of 32 bits
// ("%u" of -1 is "4294967295"), "hh" a char, "h" a short, and "l", "ll", "q", "z", "t" and "j" 64
// bits. "%@" of a number prints its description (ZWDescriptionOfVariant). Locale-independent: the
// decimal point is always ".". A missing object prints "(null)"; a missing argument prints as
// nothing or 0. Digit runs, widths and precisions are cut at sane bounds.
QString ZWStringWithFormat(const QString& format, const QList<ZWFormatArg>& args);

template <class... A> QString ZWFormat(const QString& format, const A&... args)
{
    return ZWStringWithFormat(format, QList<ZWFormatArg>{ZWFormatArg(args)...});
}

// The description a value gets through "%@": strings as they are, numbers as the platform's number
// objects print them, lists and maps in the platform's property-list-like form.
QString ZWDescriptionOfVariant(const QVariant& value);

// A double as a 64-bit integer: truncated, saturated at the ends of the range, 0 for NaN.
qint64 ZWSaturatedInt64(double value);

// Formats a double the way the platform's number objects describe themselves: the shortest digits
// that read back exactly, in plain notation unless the decimal exponent is below -4 or at least 17
// ("1", "0.5", "100000", "0.0001", "120000000", "1e+20", "1e-05").
QString ZWDescriptionOfDouble(double value);
// The same text written at `out` (room for kZWDescriptionOfDoubleMaxLength characters, no terminator
// added); answers the end of what was written.
constexpr int kZWDescriptionOfDoubleMaxLength = 32;
char* ZWWriteDescriptionOfDouble(char* out, double value);
