#pragma once
// Lengths of the report engine. Layouts give positions in millimetres or inches (the income
// statement's run flow moves columns in inches); inside, the engine works in "dots" of a fixed
// 1200 dpi grid so that a page is laid out once, independently of the device that shows it.

namespace platform::report {

inline constexpr double kDotsPerInch = 1200.0;
inline constexpr double kMmPerInch = 25.4;

constexpr double mmToDots(double mm) { return mm * kDotsPerInch / kMmPerInch; }
constexpr double dotsToMm(double dots) { return dots * kMmPerInch / kDotsPerInch; }
constexpr double pointsToDots(double pt) { return pt * kDotsPerInch / 72.0; }

// A length that remembers nothing of the unit it was given in: Length{} is 0 mm.
class Length {
public:
    constexpr Length() = default;
    static constexpr Length fromMm(double v) { return Length(v); }
    static constexpr Length fromInches(double v) { return Length(v * kMmPerInch); }
    static constexpr Length fromDots(double v) { return Length(dotsToMm(v)); }
    constexpr double mm() const { return m_mm; }
    constexpr double inches() const { return m_mm / kMmPerInch; }
    constexpr double dots() const { return mmToDots(m_mm); }
    constexpr Length operator+(Length o) const { return Length(m_mm + o.m_mm); }
    constexpr Length operator-(Length o) const { return Length(m_mm - o.m_mm); }
    constexpr bool operator==(const Length &) const = default;

private:
    constexpr explicit Length(double mm) : m_mm(mm) {}
    double m_mm = 0.0;
};

constexpr Length mm(double v) { return Length::fromMm(v); }
constexpr Length inch(double v) { return Length::fromInches(v); }

namespace literals {
constexpr Length operator""_mm(long double v) { return mm(double(v)); }
constexpr Length operator""_mm(unsigned long long v) { return mm(double(v)); }
constexpr Length operator""_in(long double v) { return inch(double(v)); }
constexpr Length operator""_in(unsigned long long v) { return inch(double(v)); }
} // namespace literals

} // namespace platform::report
