#include "wizard/ui/WheelGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QTabBar>
#include <QWidget>

namespace tabulor {

namespace {

const char* const kGuardName = "tabulorWheelGuard";

// Qt moves the focus for a wheel before any event filter sees it, so the focus policy itself
// must not ask for it.
void NoFocusFromWheel(QWidget* w)
{
    if (w->focusPolicy() == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

// The field whose value a wheel over `w` would step: `w` or what holds it (the line edit inside a
// spin box or an editable combo box leaves the wheel to its box), within one window.
QWidget* SteppedByWheel(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTabBar*>(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool HasFocusWithin(const QWidget* field)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == field || field->isAncestorOf(focus));
}

class TWheelGuard : public QObject {
public:
    explicit TWheelGuard(QObject* parent) : QObject(parent) { setObjectName(kGuardName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Polish && type != QEvent::Wheel) || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::Polish) {
            NoFocusFromWheel(w);
            return false;
        }
        QWidget* field = SteppedByWheel(w);
        if (field && !HasFocusWithin(field)) {
            // Ignored, the wheel goes on to the field's parents, as from a widget that has no use
            // for it.
            event->ignore();
            return true;
        }
        return false;
    }
};

}  // namespace

void GuardPassingWheels()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->findChild<QObject*>(kGuardName, Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new TWheelGuard(app));
    // Widgets polished before now never pass the filter's polish step.
    for (QWidget* w : QApplication::allWidgets())
        NoFocusFromWheel(w);
}

}  // namespace tabulor
