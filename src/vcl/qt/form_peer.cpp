#include "vcl/qt/form_peer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <algorithm>
#include <memory>

#include "vcl/form_keys.h"
#include "vcl/qt/appearance.h"
#include "vcl/qt/qt_text.h"
#include "vcl/qt/qt_widget_set.h"

namespace vcl::qt {
namespace {

class FormWindow final : public QWidget {
 public:
  explicit FormWindow(FormPeer& peer) : peer_(peer) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    peer_.CloseRequested();
    event->accept();
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    peer_.GeometryChanged();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    peer_.GeometryChanged();
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    peer_.GeometryChanged();
  }
  // A key the focused control left reaches its window here, as Qt hands an
  // ignored key press on to the parent.
  void keyPressEvent(QKeyEvent* event) override {
    if (peer_.KeyPressed(*event)) {
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  FormPeer& peer_;
};

// Screen readers meet the form as a window: the role of Qt's own main
// windows ("frame" through AT-SPI), where a plain top-level widget would be
// a "filler". Its name stays the window title.
class FormAccessible final : public QAccessibleWidget {
 public:
  explicit FormAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
  ~FormAccessible() override = default;
  FormAccessible(const FormAccessible&) = delete;
  FormAccessible& operator=(const FormAccessible&) = delete;
};

QAccessibleInterface* MakeFormAccessible(const QString& /*className*/, QObject* object) {
  auto* window = dynamic_cast<FormWindow*>(object);
  if (window == nullptr) return nullptr;
  // Qt's accessibility cache takes the interface and deletes it with the
  // window.
  return std::make_unique<FormAccessible>(window).release();
}

// The factory goes in before the first form window exists: Qt keeps the
// interface it makes for a widget for the widget's life.
std::unique_ptr<QWidget> NewFormWindow(FormPeer& peer) {
  static const bool installed = [] {
    QAccessible::installFactory(&MakeFormAccessible);
    return true;
  }();
  static_cast<void>(installed);
  return std::make_unique<FormWindow>(peer);
}

// The key's virtual-key number, for the keys the form's key handling knows
// (the function keys); 0 for any other.
TKeyCode ToKeyCode(int key) {
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<TKeyCode>(vkF1 + (key - Qt::Key_F1));
  return 0;
}

TShiftState ToShiftState(Qt::KeyboardModifiers modifiers) {
  return {.Shift = modifiers.testFlag(Qt::ShiftModifier),
          .Ctrl = modifiers.testFlag(Qt::ControlModifier),
          .Alt = modifiers.testFlag(Qt::AltModifier)};
}

Qt::WindowFlags WindowFlagsFor(const TBorderIcons& icons) {
  // Only the buttons the form asks for: without the customize hint the
  // window manager adds minimise and maximise buttons of its own.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (icons.SystemMenu) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons.Minimize) flags |= Qt::WindowMinimizeButtonHint;
    if (icons.Maximize) flags |= Qt::WindowMaximizeButtonHint;
    if (icons.Help) flags |= Qt::WindowContextHelpButtonHint;
  }
  return flags;
}

}  // namespace

FormPeer::FormPeer(TForm& form, QtWidgetSet& widgetSet)
    : form_(form), widgetSet_(widgetSet), window_(NewFormWindow(*this), nullptr) {
  QWidget& window = *window_.get();
  window.setWindowFlags(WindowFlagsFor(form.BorderIcons));
  window.setWindowIcon(widgetSet.ApplicationIcon());
  window.setFont(ToQFont(form.FormFont));
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, ToQColor(form.Color, palette));
  palette.setColor(QPalette::WindowText, ToQColor(form.FormFont.Color, palette));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.setWindowTitle(ToQString(form.Caption()));
}

void FormPeer::BoundsChanged() {
  if (applyingUserChange_ || !window_) return;
  const QSize clientSize(form_.ClientWidth(), form_.ClientHeight());
  if (window_->size() != clientSize) window_->resize(clientSize);
  // A top-level widget's position is its frame's, as the form's Left and Top are.
  const QPoint topLeft(form_.Left(), form_.Top());
  if (window_->pos() != topLeft) window_->move(topLeft);
}

void FormPeer::CaptionChanged() {
  if (window_) window_->setWindowTitle(ToQString(form_.Caption()));
}

QMargins FormPeer::ReportedFrameMargins() const {
  if (!window_ || !window_->isVisible()) return {};
  const QRect frame = window_->frameGeometry();
  const QRect client = window_->geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

TSize FormPeer::FrameSize() {
  // Under X the frame belongs to the window manager and is unknown until the
  // window has been framed once; until then, the frame of a window framed
  // earlier, or none.
  QMargins margins = ReportedFrameMargins();
  if (margins.isNull()) margins = widgetSet_.KnownFrameMargins();
  placementMargins_ = margins;
  return {form_.ClientWidth() + margins.left() + margins.right(),
          form_.ClientHeight() + margins.top() + margins.bottom()};
}

void FormPeer::Show() {
  if (!window_) return;
  awaitingFrame_ = !window_->isVisible();
  if (initialFocus_) initialFocus_->setFocus(Qt::OtherFocusReason);
  window_->show();
}

void FormPeer::CloseRequested() {
  DispatchUserEvent(form_, [this] { form_.Close(); });
}

bool FormPeer::KeyPressed(const QKeyEvent& event) {
  return FormKeyDown(form_, ToKeyCode(event.key()), ToShiftState(event.modifiers()));
}

void FormPeer::GeometryChanged() {
  if (!window_ || !window_->isVisible()) return;
  CorrectPlacement();

  // The user or the window manager moved or resized the window: the model
  // follows, and what that triggers must not act on the window again.
  const QSize clientSize = window_->size();
  const QRect frame = window_->frameGeometry();
  applyingUserChange_ = true;
  form_.SetClientSize(clientSize.width(), clientSize.height());
  form_.SetBounds(frame.x(), frame.y(), frame.width(), frame.height());
  applyingUserChange_ = false;
}

void FormPeer::CorrectPlacement() {
  if (!awaitingFrame_) return;
  const QMargins margins = ReportedFrameMargins();
  if (margins.isNull()) return;
  awaitingFrame_ = false;
  widgetSet_.RememberFrameMargins(margins);
  if (margins == placementMargins_) return;

  // The form was placed for a frame of another size: shift it by half the
  // difference, so a centred window stays centred, but never past the
  // desktop's left and top.
  const int extraWidth =
      (margins.left() + margins.right()) - (placementMargins_.left() + placementMargins_.right());
  const int extraHeight =
      (margins.top() + margins.bottom()) - (placementMargins_.top() + placementMargins_.bottom());
  const TRect desktop = widgetSet_.DesktopRect();
  const QPoint corrected(std::max(desktop.Left, window_->pos().x() - extraWidth / 2),
                         std::max(desktop.Top, window_->pos().y() - extraHeight / 2));
  if (corrected != window_->pos()) window_->move(corrected);
}

}  // namespace vcl::qt
