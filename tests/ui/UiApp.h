#pragma once
// The one QApplication of the window tests, shared by every test file of the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace tabulor::testing {

inline QApplication*& AppInstance()
{
    static QApplication* app = nullptr;
    return app;
}

// The application goes when the last test has run, before the process exits: at exit it would
// outlive the input devices that the key clicks of QTest create, and left alone it keeps the font
// caches it took from the system, which the leak checker of the sanitizer build reports.
class TAppTearDown : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete AppInstance();
        AppInstance() = nullptr;
    }
};

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (!AppInstance()) {
        AppInstance() = new QApplication(argc, argv);
        ::testing::AddGlobalTestEnvironment(new TAppTearDown);
    }
    return *AppInstance();
}

// How long a test waits for a window to become active: generous, so that a loaded machine only
// makes the wait longer, never the verdict different; a window that is ready returns at once.
constexpr int kWindowWaitMs = 60000;

// The centre of `field` in the coordinates of the window that holds it: where a user points.
inline QPoint CentreInWindow(QWidget* field)
{
    QWindow* window = field->window()->windowHandle();
    return window->mapFromGlobal(field->mapToGlobal(field->rect().center()));
}

// A click at the control's centre, through its window as the display system delivers it: an open
// popup takes it where it covers the point, and, like a user's click, it gives the control the
// focus.
inline void ClickInWindow(QWidget* control)
{
    QTest::mouseClick(control->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      CentreInWindow(control));
}

// One notch of the mouse wheel (a negative `delta` turns it towards the user) over the centre of
// `field`, which need not have the focus, delivered as the window system delivers it: to the
// window, marked as coming from the system, so that the window finds the widget under the point
// and the application gives the focus by the widgets' policies before anything else sees it (an
// event sent straight to a widget skips both). True when the wheel reached `field` or a widget
// inside it.
inline bool WheelInWindow(QWidget* field, int delta = -120)
{
    QWidget* top = field->window();
    const QPoint at = CentreInWindow(field);
    QWidget* under = top->childAt(top->mapFromGlobal(field->mapToGlobal(field->rect().center())));
    const QPoint global = field->mapToGlobal(field->rect().center());
    QWheelEvent wheel(QPointF(at), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() would clear the mark; the window system's road reaches notify() with it kept.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QCoreApplication::instance()->notify(top->windowHandle(), &wheel);
    QCoreApplication::processEvents();
    return under && (under == field || field->isAncestorOf(under));
}

}  // namespace tabulor::testing
