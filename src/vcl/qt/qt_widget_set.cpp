#include "vcl/qt/qt_widget_set.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform_hooks.h"
#include "utf.h"
#include "vcl/embedded_forms.h"
#include "vcl/forms.h"
#include "vcl/qt/appearance.h"
#include "vcl/qt/button_peer.h"
#include "vcl/qt/form_peer.h"
#include "vcl/qt/label_peer.h"
#include "vcl/qt/list_view_peer.h"
#include "vcl/qt/panel_peer.h"
#include "vcl/qt/qt_text.h"
#include "vcl/qt/start_messages.h"

using namespace Qt::StringLiterals;

namespace vcl::qt {
namespace {

constexpr char kIconDirectory[] = ":/proclist/icons";

std::unique_ptr<TControlPeer> CreatePeer(TControl& control, QWidget* parent) {
  if (auto* listView = dynamic_cast<TListView*>(&control)) {
    return std::make_unique<ListViewPeer>(*listView, parent);
  }
  if (auto* panel = dynamic_cast<TPanel*>(&control)) {
    return std::make_unique<PanelPeer>(*panel, parent);
  }
  if (auto* button = dynamic_cast<TButton*>(&control)) {
    return std::make_unique<ButtonPeer>(*button, parent);
  }
  if (auto* label = dynamic_cast<TLabel*>(&control)) {
    return std::make_unique<LabelPeer>(*label, parent);
  }
  throw Exception(u"No native control for class " +
                  proclist::Utf8ToUtf16(std::string(control.ClassName())));
}

// Children first get their peers, then their bounds: a label that sizes
// itself does so as its peer is attached.
void CreateChildPeers(TWinControl& parent, QWidget* parentWidget) {
  for (TControl* control : parent.Controls()) {
    control->SetPeer(CreatePeer(*control, parentWidget));
    control->Peer()->BoundsChanged();
    QWidget* widget = WidgetOf(*control);
    if (!control->Visible) widget->hide();
    if (auto* container = dynamic_cast<TWinControl*>(control)) {
      CreateChildPeers(*container, widget);
    }
  }
}

// The widgets the Tab key visits, in the form's tab order: each control,
// then the controls inside it.
void CollectTabChain(const TWinControl& parent, std::vector<QWidget*>& chain) {
  for (TControl* control : parent.TabOrderedControls()) {
    QWidget* widget = WidgetOf(*control);
    if (widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0) {
      chain.push_back(widget);
    }
    if (auto* container = dynamic_cast<TWinControl*>(control)) {
      CollectTabChain(*container, chain);
    }
  }
}

// Takes down the native windows of a control and of everything inside it,
// innermost first.
void ReleasePeers(TControl& control) {
  if (auto* container = dynamic_cast<TWinControl*>(&control)) {
    for (TControl* child : container->Controls()) ReleasePeers(*child);
  }
  control.SetPeer(nullptr);
}

}  // namespace

QtWidgetSet::QtWidgetSet() = default;

QtWidgetSet::~QtWidgetSet() = default;

void QtWidgetSet::Initialize(TApplication& /*application*/) {
  FormatSettings().ThousandSeparator = proclist::ReadUserThousandSeparator();
  if (QCoreApplication::instance() == nullptr) {
    // The form's metrics are pixels (it is not scaled): one design pixel is
    // one pixel on the screen, whatever the screen's resolution.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    const StartMessages startMessages;
    ownApplication_ = std::make_unique<QApplication>(argc_, argv_);
  }
  // The message loop ends when the main form closes, and only then; a
  // message box closing last must not end it.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setDesktopFileName(u"proclist"_s);
  QApplication::setWindowIcon(ApplicationIcon());
  InstallFontSubstitutions();
}

String QtWidgetSet::ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return u"proclist";
  return proclist::Utf8ToUtf16(path.string());
}

std::string QtWidgetSet::LoadFormResource(std::string_view name) {
  const std::string_view text = FindEmbeddedForm(name);
  if (text.empty()) {
    throw Exception(u"Resource " + proclist::Utf8ToUtf16(name) + u" not found");
  }
  return std::string(text);
}

void QtWidgetSet::CreatePeers(TForm& form) {
  form.SetPeer(std::make_unique<FormPeer>(form, *this));
  auto& formPeer = static_cast<FormPeer&>(*form.Peer());
  CreateChildPeers(form, formPeer.Widget());

  std::vector<QWidget*> tabChain;
  CollectTabChain(form, tabChain);
  for (std::size_t i = 1; i < tabChain.size(); ++i) {
    QWidget::setTabOrder(tabChain[i - 1], tabChain[i]);
  }
  if (!tabChain.empty()) formPeer.SetInitialFocus(tabChain.front());
  formPeer.BoundsChanged();
}

TRect QtWidgetSet::DesktopRect() {
  // Forms are centred by the screen's width and height, as the class
  // library's main-form placement does.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect geometry = screen->geometry();
  return {geometry.left(), geometry.top(), geometry.left() + geometry.width(),
          geometry.top() + geometry.height()};
}

void QtWidgetSet::RunMessageLoop(TApplication& application) {
  if (!application.Terminated()) {
    QEventLoop loop;
    runningLoop_ = &loop;
    loop.exec();
    runningLoop_ = nullptr;
  }
}

void QtWidgetSet::Finalize(TApplication& application) {
  // The windows go before the QApplication they belong to. Over a
  // QApplication of someone else's (a test's), the windows end with their
  // forms, and the QApplication stays.
  if (ownApplication_ == nullptr) return;
  for (const auto& component : application.Components()) {
    if (auto* form = dynamic_cast<TForm*>(component.get())) ReleasePeers(*form);
  }
  applicationIcon_ = QIcon();
  ownApplication_.reset();
}

void QtWidgetSet::QuitMessageLoop() {
  if (runningLoop_ != nullptr) runningLoop_->quit();
}

void QtWidgetSet::ShowErrorMessage(const String& title, const String& text) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    // Before Qt has started (or after it has ended) no window can show: the
    // report is one line on the standard error.
    const std::string line =
        proclist::Utf16ToUtf8(title) + ": " + proclist::Utf16ToUtf8(text) + '\n';
    std::fputs(line.c_str(), stderr);
    return;
  }
  QMessageBox box(QMessageBox::Critical, ToQString(title), ToQString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  // An error's message is text, never markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  if (messageBoxInterceptor_) {
    messageBoxInterceptor_(box);
    return;
  }
  box.exec();
}

void QtWidgetSet::SetMessageBoxInterceptor(MessageBoxInterceptor interceptor) {
  messageBoxInterceptor_ = std::move(interceptor);
}

QIcon QtWidgetSet::ApplicationIcon() {
  if (!applicationIcon_.isNull()) return applicationIcon_;
  const QDir directory(QString::fromLatin1(kIconDirectory));
  for (const QString& file : directory.entryList({u"proclist-*.png"_s}, QDir::Files)) {
    // Named as PNG, the file goes straight to Qt's own PNG reader: a reader
    // left to find the format loads every image format plugin first (the
    // GIF, ICO and JPEG ones and libjpeg), a good part of the time before
    // the first frame.
    QImageReader reader(directory.filePath(file), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (!image.isNull()) applicationIcon_.addPixmap(QPixmap::fromImage(image));
  }
  return applicationIcon_;
}

}  // namespace vcl::qt
