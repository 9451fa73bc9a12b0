// The messages Qt gives while the program's QApplication starts.
//
// Qt aborts when none of its platform plugins reaches a display (no
// DISPLAY or WAYLAND_DISPLAY, or one that nobody serves). While a
// StartMessages lives, Qt's messages are held back: on that failure the
// program says so in one line and exits with code 1; otherwise they go out,
// when it ends, as they would have.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <mutex>
#include <vector>

namespace vcl::qt {

class StartMessages {
 public:
  StartMessages();
  ~StartMessages();
  StartMessages(const StartMessages&) = delete;
  StartMessages& operator=(const StartMessages&) = delete;

 private:
  struct Held {
    QtMsgType type;
    QByteArray category;
    QString text;
  };

  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

  // Qt's handler is a plain function, called from any thread: it finds the
  // one living StartMessages here.
  static inline std::mutex mutex_;
  static inline StartMessages* instance_ = nullptr;
  QtMessageHandler previous_ = nullptr;
  std::vector<Held> held_;
};

}  // namespace vcl::qt
