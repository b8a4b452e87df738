#pragma once
// Gradient fills: colour stops plus an angle (linear) or a fill-to rectangle (rectangular).
// Fills hold them through shared pointers and clone them when they are copied.
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/ExcelColor.h"
#include "Core/Objects.h"

namespace tabulor {

struct TGradientStop {
    double Position = 0;  // 0 to 1
    TExcelColor Color;

    // Raises core error 5 ("Position", value, 0, 1) for a position outside 0..1 or NaN.
    static TGradientStop Create(const TExcelColor& color, double position);
    void SetPosition(double value);
    // By position, then by colour.
    int CompareTo(const TGradientStop& o) const;
    std::size_t GetHashCode() const;
    friend bool operator==(const TGradientStop& a, const TGradientStop& b) {
        return a.Position == b.Position && a.Color == b.Color;
    }
};

enum class TGradientType : std::int32_t { Linear = 0, Rectangular = 1 };

class TExcelGradient;
using IExcelGradient = std::shared_ptr<TExcelGradient>;

class TExcelGradient : public TRefCountObject {
public:
    TGradientType GetGradientType() const { return type_; }
    const std::vector<TGradientStop>& GetStops() const { return stops_; }
    void SetStops(std::vector<TGradientStop> stops) { stops_ = std::move(stops); }
    // New entries are zero: position 0 and an all-zero automatic colour.
    void SetStopCount(std::size_t n) { stops_.resize(n); }
    // A new gradient of the same class with its own copy of the stops.
    IExcelGradient Clone() const { return CreateCopy(); }

    bool Equals(const TVevaRuzObject* other) const override;
    virtual std::size_t GetHashCode() const;

protected:
    explicit TExcelGradient(TGradientType type) : type_(type) {}
    virtual IExcelGradient CreateCopy() const = 0;
    bool BaseEquals(const TExcelGradient& o) const;

private:
    TGradientType type_;
    std::vector<TGradientStop> stops_;
};

class TExcelLinearGradient : public TExcelGradient {
public:
    TExcelLinearGradient() : TExcelGradient(TGradientType::Linear) {}
    double GetAngle() const { return angle_; }
    void SetAngle(double degrees) { angle_ = degrees; }
    bool Equals(const TVevaRuzObject* other) const override;
    std::size_t GetHashCode() const override;

protected:
    IExcelGradient CreateCopy() const override { return std::make_shared<TExcelLinearGradient>(*this); }

private:
    double angle_ = 0;
};

class TExcelRectangularGradient : public TExcelGradient {
public:
    TExcelRectangularGradient() : TExcelGradient(TGradientType::Rectangular) {}
    double GetTop() const { return top_; }
    double GetLeft() const { return left_; }
    double GetBottom() const { return bottom_; }
    double GetRight() const { return right_; }
    // Each raises core error 5 with the edge name for a value outside 0..1 and keeps the old one.
    void SetTop(double v);
    void SetLeft(double v);
    void SetBottom(double v);
    void SetRight(double v);
    bool Equals(const TVevaRuzObject* other) const override;
    std::size_t GetHashCode() const override;

protected:
    IExcelGradient CreateCopy() const override { return std::make_shared<TExcelRectangularGradient>(*this); }

private:
    double top_ = 0, left_ = 0, bottom_ = 0, right_ = 0;
};

IExcelGradient NewLinearGradient();
IExcelGradient MakeLinearGradient(const std::vector<TGradientStop>& stops, double angle);
IExcelGradient NewRectangularGradient();
// The edges are set in the order top, left, bottom, right; an invalid one raises after the
// earlier ones were set.
IExcelGradient MakeRectangularGradient(const std::vector<TGradientStop>& stops, double top, double left,
                                       double bottom, double right);
// Both empty, or equal by TExcelGradient::Equals.
bool GradientsEqual(const IExcelGradient& a, const IExcelGradient& b);

}  // namespace tabulor
