/*
 * Collects Qt's messages from construction to destruction, then replays them in order through the
 * handler installed before. A fatal message ends the process at once, and those held until then
 * are lost.
 */
#include "vcl/qt/start_messages.h"

#include <cstdio>
#include <cstdlib>

namespace vcl::qt {

StartMessages::StartMessages() {
  const std::lock_guard lock(mutex_);
  instance_ = this;
  previous_ = qInstallMessageHandler(&Handle);
}

StartMessages::~StartMessages() {
  {
    // Once instance_ is cleared under the lock, Handle can add nothing more to held_, so the
    // replay below walks it without the lock.
    const std::lock_guard lock(mutex_);
    qInstallMessageHandler(previous_);
    instance_ = nullptr;
  }
  for (const Held& held : held_) {
    const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
    previous_(held.type, context, held.text);
  }
}

void StartMessages::Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (x11.isEmpty() && wayland.isEmpty()) {
      std::fputs("proclist: no display: neither DISPLAY (X11) nor WAYLAND_DISPLAY is set\n",
                 stderr);
    } else {
      std::fprintf(stderr, "proclist: cannot open the display (DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                   x11.constData(), wayland.constData());
    }
    // Out at once: the QApplication is half made, nothing may run after it.
    std::_Exit(1);
  }
  const std::lock_guard lock(mutex_);
  if (instance_ != nullptr) {
    // Category and text are copied because the context's pointers need not outlive this call.
    instance_->held_.push_back({type, QByteArray(context.category), text});
  }
}

}  // namespace vcl::qt
