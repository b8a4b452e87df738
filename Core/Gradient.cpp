/*
 * Validates, compares and hashes gradient fills. Stop positions and rectangle edges go through
 * CheckUnit, which raises core error ValueNotInRange for anything outside 0..1. Each Equals casts
 * the other object to its own class, checks the gradient type and the stop list through
 * BaseEquals, and then compares its own fields. Each GetHashCode folds the same fields with Mix in
 * a fixed order. The factories return new gradients behind the shared-pointer alias
 * IExcelGradient.
 */
#include "Core/Gradient.h"

#include <functional>

#include "Core/Messages.h"

namespace tabulor {

namespace {
void CheckUnit(const char16_t* name, double v) {
    // Written as a negated range test so NaN fails too, since every comparison with NaN is false;
    // 1.5 raises with (name, 1.5, 0, 1).
    if (!(v >= 0 && v <= 1)) RaiseCoreError(CoreErr::ValueNotInRange, name, v, 0, 1);
}
// size_t arithmetic wraps on overflow; Mix(0, 7) = 7, and then Mix(7, 3) = 220.
std::size_t Mix(std::size_t h, std::size_t v) { return h * 31 + v; }
std::size_t HashDouble(double d) { return std::hash<double>{}(d); }
}  // namespace

TGradientStop TGradientStop::Create(const TExcelColor& color, double position) {
    TGradientStop s;
    s.Color = color;
    // Goes through SetPosition so an invalid position raises before any stop is returned.
    s.SetPosition(position);
    return s;
}

void TGradientStop::SetPosition(double value) {
    CheckUnit(u"Position", value);
    // Assigned only after the check, so a raise leaves the old position in place.
    Position = value;
}

int TGradientStop::CompareTo(const TGradientStop& o) const {
    // Position decides first: a stop at 0.2 sorts before one at 0.5 whatever their colours.
    if (Position != o.Position) return Position < o.Position ? -1 : 1;
    return Color.CompareTo(o.Color);
}

std::size_t TGradientStop::GetHashCode() const { return Mix(HashDouble(Position), Color.GetHashCode()); }

bool TExcelGradient::BaseEquals(const TExcelGradient& o) const {
    // Stops compare element by element in order, so the same stops listed in a different order are
    // unequal.
    return type_ == o.type_ && stops_ == o.stops_;
}

bool TExcelGradient::Equals(const TVevaRuzObject* other) const {
    const auto* o = dynamic_cast<const TExcelGradient*>(other);
    // A null pointer or an object of another class fails the cast, and Equals then returns false.
    return o && BaseEquals(*o);
}

std::size_t TExcelGradient::GetHashCode() const {
    std::size_t stops = 0;
    // Folds from 0 in list order; stop hashes 5 then 2 give Mix(Mix(0, 5), 2) = 157, whereas 2
    // then 5 give 67.
    for (const auto& s : stops_) stops = Mix(stops, s.GetHashCode());
    return Mix(static_cast<std::size_t>(type_), stops);
}

bool TExcelLinearGradient::Equals(const TVevaRuzObject* other) const {
    const auto* o = dynamic_cast<const TExcelLinearGradient*>(other);
    // The angle is compared exactly, and SetAngle does not range-check it.
    return o && BaseEquals(*o) && angle_ == o->angle_;
}

std::size_t TExcelLinearGradient::GetHashCode() const { return Mix(TExcelGradient::GetHashCode(), HashDouble(angle_)); }

void TExcelRectangularGradient::SetTop(double v) { CheckUnit(u"Top", v); top_ = v; }
void TExcelRectangularGradient::SetLeft(double v) { CheckUnit(u"Left", v); left_ = v; }
void TExcelRectangularGradient::SetBottom(double v) { CheckUnit(u"Bottom", v); bottom_ = v; }
void TExcelRectangularGradient::SetRight(double v) { CheckUnit(u"Right", v); right_ = v; }

bool TExcelRectangularGradient::Equals(const TVevaRuzObject* other) const {
    const auto* o = dynamic_cast<const TExcelRectangularGradient*>(other);
    return o && BaseEquals(*o) && top_ == o->top_ && left_ == o->left_ && bottom_ == o->bottom_ && right_ == o->right_;
}

std::size_t TExcelRectangularGradient::GetHashCode() const {
    std::size_t h = TExcelGradient::GetHashCode();
    // The edges are folded in the fixed order top, left, bottom, right, matching the order Equals
    // compares them.
    for (double d : {top_, left_, bottom_, right_}) h = Mix(h, HashDouble(d));
    return h;
}

// A default linear gradient: no stops and angle 0. NewRectangularGradient likewise gives no stops
// and all four edges at 0.
IExcelGradient NewLinearGradient() { return std::make_shared<TExcelLinearGradient>(); }

IExcelGradient MakeLinearGradient(const std::vector<TGradientStop>& stops, double angle) {
    auto g = std::make_shared<TExcelLinearGradient>();
    // SetStops takes the vector as given; the positions are not checked again here.
    g->SetStops(stops);
    g->SetAngle(angle);
    return g;
}

IExcelGradient NewRectangularGradient() { return std::make_shared<TExcelRectangularGradient>(); }

IExcelGradient MakeRectangularGradient(const std::vector<TGradientStop>& stops, double top, double left,
                                       double bottom, double right) {
    auto g = std::make_shared<TExcelRectangularGradient>();
    g->SetStops(stops);
    // g is a local, so if a later edge raises, the partly set gradient is dropped along with it.
    g->SetTop(top);
    g->SetLeft(left);
    g->SetBottom(bottom);
    g->SetRight(right);
    return g;
}

bool GradientsEqual(const IExcelGradient& a, const IExcelGradient& b) {
    // Two empty pointers are equal; exactly one empty pointer is unequal.
    if (!a || !b) return !a && !b;
    // Dispatches on a's class, so a linear gradient never equals a rectangular one.
    return a->Equals(b.get());
}

}  // namespace tabulor
