// The form's peer: a top-level QWidget whose geometry is the form's client
// area, framed by the window manager.
#pragma once

#include <QKeyEvent>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "vcl/forms.h"
#include "vcl/qt/native_widget.h"
#include "vcl/qt/widget_peer.h"

namespace vcl::qt {

class QtWidgetSet;

class FormPeer final : public TFormPeer, public WidgetPeer {
 public:
  FormPeer(TForm& form, QtWidgetSet& widgetSet);
  void BoundsChanged() override;
  void CaptionChanged() override;
  TSize FrameSize() override;
  void Show() override;
  QWidget* Widget() const override { return window_.get(); }

  // The control that has the focus when the window is first shown.
  void SetInitialFocus(QWidget* widget) { initialFocus_ = widget; }

  // From the window: the user asked to close it.
  void CloseRequested();
  // From the window: it was moved, resized or framed by the window manager.
  void GeometryChanged();
  // From the window: a key press that no control took; true when the form
  // takes it (vcl/form_keys.h).
  bool KeyPressed(const QKeyEvent& event);

 private:
  // The frame around the client area as the window manager reports it; zero
  // until the window has been shown and framed.
  QMargins ReportedFrameMargins() const;
  // Once the real frame is known after the first show, corrects a placement
  // that was made with a guessed frame.
  void CorrectPlacement();

  TForm& form_;
  QtWidgetSet& widgetSet_;
  NativeWidget<QWidget> window_;
  QPointer<QWidget> initialFocus_;
  bool applyingUserChange_ = false;
  QMargins placementMargins_;  // the frame FrameSize() assumed
  bool awaitingFrame_ = false;
};

}  // namespace vcl::qt
