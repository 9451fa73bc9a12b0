// Ownership of a peer's Qt widget.
//
// A child widget has two owners that may go in either order: its peer, and
// its Qt parent, which deletes its children with itself. The form's control
// objects are destroyed after the form's own peer, so a child peer often
// finds its widget already gone. NativeWidget deletes the widget only if it
// is still alive.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace vcl::qt {

template <class T>
class NativeWidget {
 public:
  // Takes the new widget; with a parent, the parent shares its ownership.
  NativeWidget(std::unique_ptr<T> widget, QWidget* parent) {
    if (parent != nullptr) widget->setParent(parent);
    widget_ = widget.release();
  }
  ~NativeWidget() { std::unique_ptr<T> stillAlive(widget_.data()); }
  NativeWidget(const NativeWidget&) = delete;
  NativeWidget& operator=(const NativeWidget&) = delete;

  // Null once the widget has been deleted by its Qt parent.
  T* get() const { return widget_.data(); }
  T* operator->() const { return widget_.data(); }
  explicit operator bool() const { return !widget_.isNull(); }

 private:
  QPointer<T> widget_;
};

}  // namespace vcl::qt
